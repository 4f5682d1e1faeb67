// The players' control configuration in "ruvo.cfg".
#include "controls.h"

#include "datcheck.h"
#include "safefile.h"

#include <allegro.h>

#include <cstdio>

namespace {

constexpr const char *CONFIG_FILE = "ruvo.cfg";
constexpr const char *SECTION = "controls";
constexpr int NUM_CONTROLS = 5;
constexpr int NUM_PLAYERS = 2;

// The five controls in the order they are always handled.
constexpr const char *control_name[NUM_CONTROLS] = {"Up", "Down", "Right", "Left", "Fire"};
// Runs parallel to control_name and to the columns of default_key: one index must mean the same
// control in all three. Index 4, for example, is "Fire", INPUT_FIRE and RControl or LControl.
constexpr int input_names[NUM_CONTROLS] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};
constexpr const char *default_key[NUM_PLAYERS][NUM_CONTROLS] = {
    {"Up", "Down", "Right", "Left", "RControl"},
    {"W", "S", "D", "A", "LControl"},
};

// Players count from 1 but default_key's rows from 0, so this check has to come before any
// default_key[player - 1].
bool valid_player(int player)
{
    return player >= 1 && player <= NUM_PLAYERS;
}

void type_key(char *buf, size_t size, int player)
{
    std::snprintf(buf, size, "Player%i_Type", player);
}

void control_key(char *buf, size_t size, int player, int control)
{
    std::snprintf(buf, size, "Player%i_%s", player, control_name[control]);
}

}  // namespace

INPUT *load_player_input_config(int player)
{
    if (!valid_player(player))
        return nullptr;
    datcheck_set_config_file(CONFIG_FILE);
    char name[32];
    type_key(name, sizeof name, player);
    const char *type_text = get_config_string(SECTION, name, "keyboard");
    // INPUT_TYPE_NONE survives only when the stored text is neither word, in any letter case; a
    // missing entry already reads as "keyboard" and takes the normal path below.
    int type = INPUT_TYPE_NONE;
    if (ustricmp(type_text, "keyboard") == 0)
        type = INPUT_TYPE_KEYBOARD;
    else if (ustricmp(type_text, "joystick") == 0)
        type = INPUT_TYPE_JOYSTICK;

    if (type == INPUT_TYPE_NONE) {
        INPUT *input = create_input(INPUT_TYPE_KEYBOARD);
        // Does nothing on a NULL input, so a failed create_input reaches the caller as NULL here
        // too.
        get_default_player_config(player, input);
        return input;
    }
    INPUT *input = create_input(type);
    if (!input)
        return nullptr;
    for (int i = 0; i < NUM_CONTROLS; i++) {
        control_key(name, sizeof name, player, i);
        // The default applies key by key, so a section holding only "Player1_Up" still gives
        // player 1 the default texts for the other four.
        set_input(input, input_names[i], get_config_string(SECTION, name, default_key[player - 1][i]));
    }
    return input;
}

int save_player_config(int player, INPUT *input)
{
    if (!valid_player(player) || !input)
        return -1;
    // The values hold pointers into these buffers, so each entry needs a row of its own that lasts
    // until the save call. Row 0 is the type and row 1 + i control i: player 2's Fire is row 5,
    // "Player2_Fire".
    char names[1 + NUM_CONTROLS][32];
    char texts[NUM_CONTROLS][INPUT_CONFIG_TEXT_LEN + 1];
    SAFEFILE_CONFIG_VALUE values[1 + NUM_CONTROLS];
    type_key(names[0], sizeof names[0], player);
    values[0] = {SECTION, names[0], get_input_type_name(input)};
    for (int i = 0; i < NUM_CONTROLS; i++) {
        control_key(names[1 + i], sizeof names[1 + i], player, i);
        // NULL (a type without bindings) removes the key.
        const char *text = get_input_name(input, input_names[i], texts[i], INPUT_CONFIG_TEXT_LEN);
        values[1 + i] = {SECTION, names[1 + i], text};
    }
    // Type and bindings go in one call, so the file never pairs a new type with old bindings.
    return SAFEFILE_set_config_strings(CONFIG_FILE, values, 1 + NUM_CONTROLS);
}

void get_default_player_config(int player, INPUT *input)
{
    if (!valid_player(player) || !input)
        return;
    for (int i = 0; i < NUM_CONTROLS; i++)
        set_input(input, input_names[i], default_key[player - 1][i]);
}
