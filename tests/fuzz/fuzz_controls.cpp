// The controls section of "ruvo.cfg": any file content read for both players,
// saved and read again; sanitizers watch every step.
//
// Known open fault, kept in findings/controls: a saved player's bindings do
// not always read back as saved. The library writes some damaged lines back
// changed (a section line holding '=' comes back as a section without it;
// bytes of 0x80 and above are read as UTF-8 even in ASCII mode and come back
// as other characters, a line break among them; a NUL cuts a line short), and
// keys new to a section can land outside it, so entries move into or out of
// "controls". No read-back test is made here until the saving proves what it
// wrote.
#include <cstdlib>

#include "controls.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_file("ruvo.cfg", data, size);
    for (int player = 1; player <= 2; player++) {
        INPUT *first = load_player_input_config(player);
        if (!first)
            std::abort();
        if (save_player_config(player, first) == 0) {
            INPUT *again = load_player_input_config(player);
            if (!again)
                std::abort();
            destroy_input(&again);
        }
        destroy_input(&first);
    }
    return 0;
}
