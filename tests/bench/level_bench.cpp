// Collide on two 64 x 64 discs in the places the rules' pair loop meets: far
// apart (all nine placements refused on their rectangles), touching across
// the right edge (found at the third placement) and overlapping in place.
#include "level.h"

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "particle.h"

namespace {

PARTICLE *disc_particle(int depth, float x, float y)
{
    BITMAP *b = create_bitmap_ex(depth, 64, 64);
    clear_to_color(b, bitmap_mask_color(b));
    circlefill(b, 32, 32, 31, depth == 8 ? 37 : makecol_depth(depth, 200, 120, 40));
    PARTICLE *p = create_particle();
    add_particle_bitmap(p, b);
    set_particle_coord(p, x, y);
    return p;
}

void collide(benchmark::State &state, float ax, float bx, int expect)
{
    if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        state.SkipWithError("cannot start the library");
        return;
    }
    const int depth = static_cast<int>(state.range(0));
    PARTICLE *a = disc_particle(depth, ax, 240);
    PARTICLE *b = disc_particle(depth, bx, 240);
    if (Collide(a, nullptr, b, nullptr) != expect)
        state.SkipWithError("unexpected result");
    for (auto _ : state)
        benchmark::DoNotOptimize(Collide(a, nullptr, b, nullptr));
    for (PARTICLE *p : {a, b}) {
        destroy_bitmap(p->bitmaps[0]);
        destroy_particle(p);
    }
}

void BM_CollideApart(benchmark::State &state)
{
    collide(state, 200, 400, 0);
}

void BM_CollideAcrossTheEdge(benchmark::State &state)
{
    collide(state, 10, 630, 1);
}

void BM_CollideInPlace(benchmark::State &state)
{
    collide(state, 300, 332, 1);
}

}  // namespace

BENCHMARK(BM_CollideApart)->Arg(8)->Arg(32);
BENCHMARK(BM_CollideAcrossTheEdge)->Arg(8)->Arg(32);
BENCHMARK(BM_CollideInPlace)->Arg(8)->Arg(32);
