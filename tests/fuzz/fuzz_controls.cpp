// The controls section of "ruvo.cfg": any file content read for both players,
// saved and read again; sanitizers watch every step. A save that reports
// success must leave a file that reads as the old one with the player's six
// entries changed, so the same bindings come back; a failed save must leave
// the old bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "controls.h"
#include "fuzz_common.h"
#include "input.h"

namespace {

const char *const CONTROL_NAME[] = {"Up", "Down", "Right", "Left", "Fire"};
const int CONTROL[] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};

// The text a control of `input` is saved as, or NULL when it has none.
const char *control_text(INPUT *input, int i, char (&buf)[INPUT_CONFIG_TEXT_LEN + 1])
{
    return get_input_name(input, CONTROL[i], buf, INPUT_CONFIG_TEXT_LEN);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_file("ruvo.cfg", data, size);
    for (int player = 1; player <= 2; player++) {
        INPUT *first = load_player_input_config(player);
        if (!first)
            std::abort();
        FUZZ_CONFIG want = fuzz_config_reading();
        const std::string old_bytes = fuzz_read_file("ruvo.cfg");
        char key[32];
        std::snprintf(key, sizeof key, "Player%i_Type", player);
        fuzz_config_set(&want, "controls", key, get_input_type_name(first));
        for (int i = 0; i < 5; i++) {
            char text[INPUT_CONFIG_TEXT_LEN + 1];
            std::snprintf(key, sizeof key, "Player%i_%s", player, CONTROL_NAME[i]);
            fuzz_config_set(&want, "controls", key, control_text(first, i, text));
        }

        if (save_player_config(player, first) != 0) {
            if (fuzz_read_file("ruvo.cfg") != old_bytes) {
                std::fprintf(stderr, "fuzz: a failed save changed ruvo.cfg\n");
                std::abort();
            }
            destroy_input(&first);
            continue;
        }
        set_config_data("", 0);  // read from the disk, as the next start does
        INPUT *again = load_player_input_config(player);
        if (!again)
            std::abort();
        fuzz_expect_reading(want, fuzz_config_reading(), "ruvo.cfg");
        for (int i = 0; i < 5; i++) {
            char a[INPUT_CONFIG_TEXT_LEN + 1], b[INPUT_CONFIG_TEXT_LEN + 1];
            const char *before = control_text(first, i, a);
            const char *after = control_text(again, i, b);
            if (get_input_type(first) != get_input_type(again) || !before != !after ||
                (before && std::strcmp(before, after) != 0)) {
                std::fprintf(stderr, "fuzz: player %i's %s comes back as %s, saved as %s\n", player,
                             CONTROL_NAME[i], after ? after : "(none)", before ? before : "(none)");
                std::abort();
            }
        }
        destroy_input(&again);
        destroy_input(&first);
    }
    return 0;
}
