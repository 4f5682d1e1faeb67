// Weapon files: any bytes, packed or plain, read by load_weapon and then
// played: both ships of a small running game fire the weapon for a second
// and its bullets move, draw (rotated, additive), fade, age and hit asteroids
// for two more, so every number the file gives reaches its users. Images and
// sounds may be named from a small datafile made at start-up ("w.dat" with a
// bitmap "B" and a sample "S"), so the names the file gives are followed into
// the checker and the library's loaders too. An odd-sized input plays in
// 8-bit colour, an even-sized one in 32-bit.
#include <cstdlib>
#include <cstring>

#include "data.h"
#include "datwriter.h"
#include "fuzz_common.h"
#include "play_field.h"
#include "weapon.h"

namespace {

PALETTE FuzzPal;

void make_object_file()
{
    BITMAP *b = create_bitmap_ex(8, 3, 2);
    clear_to_color(b, 5);
    SAMPLE *s = create_sample(8, 0, 11025, 4);
    std::memset(s->data, 128, 4);
    DatWriter w;
    w.add_bitmap("B", b);
    w.add_sample("S", s);
    if (!w.write("w.dat"))
        std::abort();
    destroy_bitmap(b);
    destroy_sample(s);
}

// The cannons fired per shot: enough for every kind of cannon to meet the
// others, few enough that a file of hundreds keeps each run short.
const int FIRED_CANNONS = 4;

}  // namespace

void fuzz_setup()
{
    for (int i = 0; i < PAL_SIZE; i++)
        FuzzPal[i].r = FuzzPal[i].g = FuzzPal[i].b = static_cast<unsigned char>(i / 4);
    GamePal = FuzzPal;
    make_object_file();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_write_file("fuzz.wpn", data, size);
    // The images are converted to the depth the game plays in.
    play_field_start(size % 2 ? 8 : 32, 160, 120);
    WEAPON *w = load_weapon("fuzz.wpn");
    if (w) {
        for (int i = 0; i < w->num_cannons; i++) {
            CANNON *c = w->cannons[i];
            if (!c || c->num_images < 0 || c->num_images > MAX_CANNON_IMAGES || (c->num_images > 0 && !c->images))
                std::abort();
        }
        const int cannons = w->num_cannons;
        if (w->num_cannons > FIRED_CANNONS)
            w->num_cannons = FIRED_CANNONS;
        play_field_arm(0, w);
        play_field_arm(1, w);
        play_field_ticks(100, true);
        play_field_ticks(200, false);
        w->num_cannons = cannons;
    }
    play_field_stop();
    destroy_weapon(w);
    return 0;
}
