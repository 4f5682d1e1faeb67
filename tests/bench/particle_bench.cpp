// Particle motion and drawing costs: a game frame moves a few hundred
// particles several times and draws each once.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_headless.h"
#include "particle.h"

namespace {

// n wrapping, fading, animated particles spread over the playfield, each
// showing one of four 32 x 32 frames.
void make_particles(int n, int flags, BITMAP *const frames[4])
{
    for (int i = 0; i < n; i++) {
        PARTICLE *p = create_particle();
        for (int f = 0; f < 4; f++)
            add_particle_bitmap(p, frames[f]);
        set_particle_coord(p, static_cast<float>((i * 37) % 640), static_cast<float>((i * 53) % 480));
        set_particle_velocity(p, static_cast<float>(i % 200 - 100), static_cast<float>(i % 150 - 75));
        set_particle_rotation_speed(p, itofix(i % 64));
        set_particle_frames(p, 0, 3);
        set_particle_anim_speed(p, 10);
        set_particle_property(p, flags);
        p->alpha_speed = 0;
    }
}

struct Frames {
    BITMAP *b[4];
    Frames()
    {
        for (int f = 0; f < 4; f++) {
            b[f] = create_bitmap(32, 32);
            clear_to_color(b[f], bitmap_mask_color(b[f]));
            circlefill(b[f], 16, 16, 8 + 2 * f, makecol(200, 120 + 30 * f, 40));
        }
    }
    ~Frames()
    {
        for (BITMAP *bmp : b)
            destroy_bitmap(bmp);
    }
};

void BM_MoveParticles(benchmark::State &state)
{
    if (!start_headless(state))
        return;
    Frames frames;
    make_particles(static_cast<int>(state.range(0)), PARTICLE_WRAP | PARTICLE_FADE | PARTICLE_COLLIDE, frames.b);
    for (auto _ : state)
        move_particles(0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    clear_particles();
}
BENCHMARK(BM_MoveParticles)->Arg(100)->Arg(1000);

// One frame of drawing after one tick of motion; range(1) selects rotating
// particles, which are rendered again whenever their angle moved.
void BM_DrawParticles(benchmark::State &state)
{
    if (!start_headless(state))
        return;
    Frames frames;
    BITMAP *dest = create_bitmap(640, 480);
    const int flags = PARTICLE_WRAP | (state.range(1) ? PARTICLE_ROTATE : 0);
    make_particles(static_cast<int>(state.range(0)), flags, frames.b);
    for (auto _ : state) {
        move_particles(0);
        draw_particles(dest);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    clear_particles();
    destroy_bitmap(dest);
}
BENCHMARK(BM_DrawParticles)->Args({200, 0})->Args({200, 1});

}  // namespace
