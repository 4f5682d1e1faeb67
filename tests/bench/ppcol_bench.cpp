// The pixel collision test against a plain getpixel double loop over the same
// overlap, in the two cases the game meets most: two 64 x 64 round sprites
// overlapping by half (a hit), and two 160 x 160 render squares that overlap
// only in their transparent corners (a miss that has to look at every pixel).
#include "ppcol.h"

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The straightforward test the fast one replaces.
int getpixel_collision(BITMAP *a, BITMAP *b, int x1, int y1, int x2, int y2)
{
    int left = MAX(x1, x2), right = MIN(x1 + a->w, x2 + b->w);
    int top = MAX(y1, y2), bottom = MIN(y1 + a->h, y2 + b->h);
    int mask = bitmap_mask_color(a);
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
            if (getpixel(a, x - x1, y - y1) != mask && getpixel(b, x - x2, y - y2) != mask)
                return 1;
    return 0;
}

// A size x size sprite holding a solid disc on the mask colour.
BITMAP *disc(int depth, int size)
{
    BITMAP *b = create_bitmap_ex(depth, size, size);
    clear_to_color(b, bitmap_mask_color(b));
    int solid = depth == 8 ? 37 : makecol_depth(depth, 200, 120, 40);
    circlefill(b, size / 2, size / 2, size / 2 - 1, solid);
    return b;
}

struct SCENE {
    int size;
    int offset; // sprite 2 sits this far right (and down, for the corner scene)
    bool diagonal;
    int expect;
};

const SCENE half_overlap = { 64, 32, false, 1 };
const SCENE corner_overlap = { 160, 120, true, 0 };

template <int (*TEST)(BITMAP *, BITMAP *, int, int, int, int)>
void run(benchmark::State &state, const SCENE &scene)
{
    // Memory bitmaps need the library started; headless unless already up.
    if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        state.SkipWithError("cannot start the library");
        return;
    }
    int depth = (int)state.range(0);
    BITMAP *a = disc(depth, scene.size);
    BITMAP *b = disc(depth, scene.size);
    int x2 = 100 + scene.offset, y2 = 50 + (scene.diagonal ? scene.offset : 0);
    if (TEST(a, b, 100, 50, x2, y2) != scene.expect)
        state.SkipWithError("unexpected result");
    for (auto _ : state)
        benchmark::DoNotOptimize(TEST(a, b, 100, 50, x2, y2));
    destroy_bitmap(a);
    destroy_bitmap(b);
}

void BM_PixelTestHalfOverlap(benchmark::State &state) { run<check_pp_collision_normal>(state, half_overlap); }
void BM_GetpixelHalfOverlap(benchmark::State &state) { run<getpixel_collision>(state, half_overlap); }
void BM_PixelTestCorners(benchmark::State &state) { run<check_pp_collision_normal>(state, corner_overlap); }
void BM_GetpixelCorners(benchmark::State &state) { run<getpixel_collision>(state, corner_overlap); }

} // namespace

BENCHMARK(BM_PixelTestHalfOverlap)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_GetpixelHalfOverlap)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_PixelTestCorners)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(BM_GetpixelCorners)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
