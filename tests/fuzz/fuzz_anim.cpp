// The ANIM text of an animation bank: any bytes up to the first NUL, as the
// bank loader hands them over: nothing may be read past the text, and no
// number in it may overflow on the way into the bank's fixed-point fields.
// The bank is then played as the rules play a power-up bank: one power-up
// made from it is picked up by a ship at once, another drifts, animates and
// is drawn (additive when the text says so) and tested against the ships for
// three seconds of a small running game. An odd-sized input plays in 8-bit
// colour, an even-sized one in 32-bit.
#include <cstdlib>

#include "anim.h"
#include "fuzz_common.h"
#include "play_field.h"

namespace {

ANIM *Bank = nullptr;  // registered once; its values are replaced by every input
const int FRAMES = 3;

}  // namespace

void fuzz_setup()
{
    Bank = create_anim();
    if (!Bank)
        std::abort();
    add_anim(Bank, "Fuzz");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    char *text = fuzz_text(data, size);
    play_field_start(size % 2 ? 8 : 32, 160, 120);
    BITMAP *frames[FRAMES];
    for (int i = 0; i < FRAMES; i++) {
        frames[i] = create_bitmap(12, 12);
        clear_to_color(frames[i], makecol(80 * i, 200, 100));
    }
    *Bank = ANIM{};
    Bank->bitmaps = frames;
    Bank->num_bitmaps = FRAMES;
    parse_anim_properties(Bank, text);
    if (Bank->bitmaps != frames || Bank->num_bitmaps != FRAMES)
        std::abort();
    float sx, sy;
    get_player_coord(play_field_player(0), &sx, &sy);
    if (!play_field_powerup("Fuzz", sx, sy, 0, 0) || !play_field_powerup("Fuzz", 20, 20, 150, 90))
        std::abort();
    play_field_ticks(300, false);
    play_field_stop();
    *Bank = ANIM{};
    for (BITMAP *b : frames)
        destroy_bitmap(b);
    std::free(text);
    return 0;
}
