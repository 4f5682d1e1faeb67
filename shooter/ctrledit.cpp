// The controls editor: one player's five bindings shown as rows, stepped
// through the devices present, captured control by control and saved on Back.
#include "ctrledit.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "log.h"

namespace {

// Rows 2 to 6: label (12 characters) and control, in the menu's order. Turn
// Left stands before Turn Right, unlike the flag values.
struct CONTROL_ROW {
    const char *label;
    int control;
};

const CONTROL_ROW control_rows[] = {
    {"Accelerate: ", INPUT_UP},
    {"Slow Down:  ", INPUT_DOWN},
    {"Turn Left:  ", INPUT_LEFT},
    {"Turn Right: ", INPUT_RIGHT},
    {"Fire:       ", INPUT_FIRE},
};

// Width of the binding field after a label.
constexpr int NAME_FIELD = 14;

bool is_control_row(int row)
{
    return row >= CTRLEDIT_ROW_FIRST_CONTROL && row <= CTRLEDIT_ROW_LAST_CONTROL;
}

int row_control(int row)
{
    return control_rows[row - CTRLEDIT_ROW_FIRST_CONTROL].control;
}

// Replaces the edited input by a new one of the given type: the old one is
// destroyed only once the new one exists, so a failed allocation leaves the
// editor with its bindings. The new input is returned (NULL: nothing changed).
INPUT *replace_input(CTRLEDIT *e, int type)
{
    INPUT *fresh = create_input(type);
    if (!fresh)
        return nullptr;
    destroy_input(&e->input);
    e->input = fresh;
    return fresh;
}

// The joystick the library's state may be read for, or -1.
int present_joystick(int j)
{
    return j >= 0 && j < num_joysticks && j < MAX_JOYSTICKS ? j : -1;
}

}  // namespace

int CTRLEDIT_Init(CTRLEDIT *e)
{
    std::memset(e, 0, sizeof *e);
    e->block = static_cast<char *>(std::calloc(1, CTRLEDIT_BLOCK_SIZE));
    if (!e->block)
        return -1;
    e->prompt = static_cast<char *>(std::calloc(1, CTRLEDIT_PROMPT_SIZE));
    if (!e->prompt) {
        std::free(e->block);
        e->block = nullptr;
        return -1;
    }
    for (int r = 0; r < CTRLEDIT_ROWS; r++)
        e->rows[r] = e->block + r * CTRLEDIT_ROW_SIZE;
    return 0;
}

void CTRLEDIT_Free(CTRLEDIT *e)
{
    destroy_input(&e->input);
    std::free(e->block);
    std::free(e->prompt);
    std::memset(e, 0, sizeof *e);
}

int CTRLEDIT_Open(CTRLEDIT *e, int player)
{
    INPUT *input = load_player_input_config(player);
    if (!input)
        return -1;
    destroy_input(&e->input);
    e->player = player;
    e->input = input;
    CTRLEDIT_Refresh(e);
    return 0;
}

void CTRLEDIT_FormatRow(CTRLEDIT *e, int row)
{
    if (row < 0 || row >= CTRLEDIT_ROWS || !e->block)
        return;
    char *text = e->rows[row];
    if (row == 0) {
        std::snprintf(text, CTRLEDIT_ROW_SIZE, "Player %i Controls", e->player);
    } else if (row == CTRLEDIT_ROW_INPUT) {
        const char *type = get_input_type_full_name(e->input);
        std::snprintf(text, CTRLEDIT_ROW_SIZE, "Input:      %*s", NAME_FIELD, type ? type : "");
    } else if (is_control_row(row)) {
        char name[NAME_FIELD + 1];
        const char *binding = get_input_name(e->input, row_control(row), name, NAME_FIELD);
        std::snprintf(text, CTRLEDIT_ROW_SIZE, "%s%*s", control_rows[row - CTRLEDIT_ROW_FIRST_CONTROL].label,
                      NAME_FIELD, binding ? binding : "");
    } else {
        std::snprintf(text, CTRLEDIT_ROW_SIZE, "%s", row == CTRLEDIT_ROW_DEFAULT ? "Default" : "Back");
    }
}

void CTRLEDIT_Refresh(CTRLEDIT *e)
{
    for (int r = 0; r < CTRLEDIT_ROWS; r++)
        CTRLEDIT_FormatRow(e, r);
}

void CTRLEDIT_StepDevice(CTRLEDIT *e)
{
    int type = get_input_type(e->input);
    if (type == INPUT_TYPE_KEYBOARD) {
        if (num_joysticks <= 0)
            return;
        INPUT *input = replace_input(e, INPUT_TYPE_JOYSTICK);
        if (!input)
            return;
        // Joystick 0 with nothing bound: stick 0, axis code 0 and button 0.
        set_input(input, 0, "Joy0 0 0");
        get_default_player_config(e->player, input);
        return;
    }
    if (type == INPUT_TYPE_JOYSTICK) {
        int next = CTRLEDIT_CaptureJoystick(e) + 1;
        if (next < num_joysticks) {
            // Every control keeps its numbers; set_input refuses a joystick
            // whose first stick lacks them, and the input stays where it was.
            char text[32];
            std::snprintf(text, sizeof text, "Joy%i 0 0", next);
            set_input(e->input, 0, text);
            get_default_player_config(e->player, e->input);
            return;
        }
    }
    INPUT *input = replace_input(e, INPUT_TYPE_KEYBOARD);
    if (input)
        get_default_player_config(e->player, input);
}

int CTRLEDIT_CaptureJoystick(CTRLEDIT *e)
{
    // Naming the input with no control gives "Joy%i -1 -1": the only way the
    // input module shows its joystick.
    char text[INPUT_CONFIG_TEXT_LEN + 1];
    int j = 0;
    if (get_input_name(e->input, 0, text, INPUT_CONFIG_TEXT_LEN) && std::sscanf(text, "Joy%i", &j) == 1)
        return j;
    return 0;
}

void CTRLEDIT_StartCapture(CTRLEDIT *e, int row)
{
    if (!is_control_row(row))
        return;
    e->capture_control = row_control(row);
    e->capture_row = row;
    if (get_input_type(e->input) == INPUT_TYPE_JOYSTICK) {
        e->button = get_input_joy_button(e->input, e->capture_control);
        e->stick = get_input_joy_stick(e->input, e->capture_control);
        e->axis = get_input_joy_axis(e->input, e->capture_control);
        std::snprintf(e->prompt, CTRLEDIT_PROMPT_SIZE, "Press a button for %.11s", e->rows[row]);
        // Button 0 of the first joystick is one the dialog engine chooses
        // rows with: wait until it is let go, or it would be captured at once.
        if (num_joysticks > 0)
            while (joy[0].button[0].b)
                poll_joystick();
        return;
    }
    e->key = get_input_key(e->input, e->capture_control);
    std::snprintf(e->prompt, CTRLEDIT_PROMPT_SIZE, "Enter key for %.11s", e->rows[row]);
    // The key that chose the row would be captured at once: wait until every
    // key is up (the keyboard driver updates key[] on its own thread), then
    // drop what the buffer holds.
    for (;;) {
        bool down = false;
        for (int k = 0; k < KEY_MAX && !down; k++)
            down = key[k] != 0;
        if (!down)
            break;
    }
    while (keypressed())
        readkey();
    clear_keybuf();
}

int CTRLEDIT_CaptureTest(CTRLEDIT *e)
{
    if (get_input_type(e->input) != INPUT_TYPE_JOYSTICK) {
        for (int k = 1; k < KEY_MAX; k++) {
            if (key[k]) {
                e->key = k;
                return 1;
            }
        }
        return 0;
    }
    int j = present_joystick(CTRLEDIT_CaptureJoystick(e));
    if (j < 0)
        return 0;
    const JOYSTICK_INFO &info = joy[j];
    // A steering row listens to the sticks only and the fire row to the
    // buttons only: a button is no direction, and a stick no fire button.
    if (e->capture_control != INPUT_FIRE) {
        for (int s = 0; s < info.num_sticks && s < MAX_JOYSTICK_STICKS; s++) {
            const JOYSTICK_STICK_INFO &stick = info.stick[s];
            for (int a = 0; a < stick.num_axis && a < MAX_JOYSTICK_AXIS; a++) {
                if (stick.axis[a].d2 || stick.axis[a].d1) {
                    e->stick = s;
                    e->axis = stick.axis[a].d2 ? a : -1 - a;
                    return 1;
                }
            }
        }
        return 0;
    }
    for (int b = 0; b < info.num_buttons && b < MAX_JOYSTICK_BUTTONS; b++) {
        if (info.button[b].b) {
            e->button = b;
            return 1;
        }
    }
    return 0;
}

void CTRLEDIT_EndCapture(CTRLEDIT *e)
{
    if (get_input_type(e->input) == INPUT_TYPE_JOYSTICK) {
        char text[48];
        if (e->capture_control == INPUT_FIRE)
            std::snprintf(text, sizeof text, "Joy%i %i 0", CTRLEDIT_CaptureJoystick(e), e->button);
        else
            std::snprintf(text, sizeof text, "Joy%i %i %i", CTRLEDIT_CaptureJoystick(e), e->stick, e->axis);
        // Numbers outside the joystick are refused: the row keeps its binding.
        set_input(e->input, e->capture_control, text);
    } else {
        set_input_key(e->input, e->capture_control, e->key);
    }
    CTRLEDIT_FormatRow(e, e->capture_row);
}

CTRLEDIT_NEXT CTRLEDIT_Choose(CTRLEDIT *e, int row)
{
    if (row == CTRLEDIT_ROW_BACK) {
        if (save_player_config(e->player, e->input) != 0)
            Log("Could not save the controls of player %i to ruvo.cfg\n", e->player);
        destroy_input(&e->input);
        return CTRLEDIT_CLOSED;
    }
    if (row == CTRLEDIT_ROW_DEFAULT) {
        get_default_player_config(e->player, e->input);
        CTRLEDIT_Refresh(e);
        return CTRLEDIT_STAY;
    }
    if (row == CTRLEDIT_ROW_INPUT) {
        CTRLEDIT_StepDevice(e);
        CTRLEDIT_Refresh(e);
        return CTRLEDIT_STAY;
    }
    if (is_control_row(row)) {
        CTRLEDIT_StartCapture(e, row);
        return CTRLEDIT_CAPTURE;
    }
    return CTRLEDIT_STAY;
}
