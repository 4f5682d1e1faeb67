// The controls section of "ruvo.cfg": any file content read for both players.
// Once the program has saved a player's bindings, saving and loading them
// again must give the same bindings, so what the player sets is what the next
// start reads.
//
// Two kinds of damaged file are not held to that, both from the library's own
// reading and writing, and kept in findings/controls. A section line holding
// '=' comes back from the first save as a section of that name without it,
// so entries move into or out of "controls" once: the test starts after one
// save. Bytes of 0x80 and above are read as UTF-8 even in ASCII mode and come
// back as other characters, a line break among them, and a NUL cuts a line
// short, on every save, so the bindings can change from save to save: the test
// takes files of printable ASCII, tabs and line ends only.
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
    bool text = true;
    for (size_t i = 0; i < size; i++)
        text = text && ((data[i] >= 0x20 && data[i] < 0x7F) || data[i] == '\t' || data[i] == '\n' || data[i] == '\r');
    for (int player = 1; player <= 2; player++) {
        INPUT *first = load_player_input_config(player);
        if (!first)
            std::abort();
        if (save_player_config(player, first) == 0) {
            INPUT *saved = load_player_input_config(player);
            if (!saved)
                std::abort();
            if (text && save_player_config(player, saved) == 0) {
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
