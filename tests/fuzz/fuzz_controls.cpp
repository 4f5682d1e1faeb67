// The controls section of "ruvo.cfg": any file content read for both players.
// Once the program has saved a player's bindings, saving and loading them
// again must give the same bindings, so what the player sets is what the next
// start reads.
//
// The first save is not held to that: the library writes some damaged lines
// back changed (a section line holding '=' comes back as a section of that
// name without it; bytes of 0x80 and above are read as UTF-8 even in ASCII
// mode and can come back as other characters, a line break among them), so
// entries can move into or out of "controls" on the first save. Such files
// are kept in findings/controls.
#include <cstdlib>

#include "controls.h"
#include "fuzz_common.h"

namespace {

const int Controls[] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};

bool same(INPUT *a, INPUT *b)
{
    if (get_input_type(a) != get_input_type(b))
        return false;
    for (int c : Controls) {
        if (get_input_key(a, c) != get_input_key(b, c) || get_input_joy_stick(a, c) != get_input_joy_stick(b, c) ||
            get_input_joy_axis(a, c) != get_input_joy_axis(b, c) ||
            get_input_joy_button(a, c) != get_input_joy_button(b, c))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_file("ruvo.cfg", data, size);
    for (int player = 1; player <= 2; player++) {
        INPUT *first = load_player_input_config(player);
        if (!first)
            std::abort();
        if (save_player_config(player, first) == 0) {
            INPUT *saved = load_player_input_config(player);
            if (!saved)
                std::abort();
            if (save_player_config(player, saved) == 0) {
                INPUT *again = load_player_input_config(player);
                if (!again || !same(saved, again))
                    std::abort();
                destroy_input(&again);
            }
            destroy_input(&saved);
        }
        destroy_input(&first);
    }
    return 0;
}
