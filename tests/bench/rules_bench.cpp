// The rules task on a busy field: its pair loop is quadratic in the listed
// particles, so a crowded level shows what a 20 ms step costs.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "asteroid.h"
#include "bench_headless.h"
#include "game.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "rules.h"
#include "star.h"

namespace {

BITMAP *disc(int d)
{
    BITMAP *b = create_bitmap(d, d);
    clear_to_color(b, bitmap_mask_color(b));
    circlefill(b, d / 2, d / 2, d / 2 - 1, makecol(150, 120, 90));
    return b;
}

void drop_made_by_the_run()
{
    for (int i = NumParticles - 1; i >= 0; i--) {
        const int t = Particle[i]->type;
        if (t == PTYPE_EXHAUST || t == PTYPE_HEALTH)
            destroy_particle(Particle[i]);
    }
}

// Level 12 split once: 24 medium asteroids in a grid, two ships and 40
// bullets in the gaps, and 300 dust and debris particles. Nothing touches, so
// every run tests the same pairs.
void BM_PlayGameBusyField(benchmark::State &state)
{
    if (!start_headless(state))
        return;
    BITMAP *rock = disc(30), *hull = disc(20), *shot = disc(4), *speck = disc(2);
    Game = GAME{};
    Game.title_timer = Game.game_over_timer = Game.level_complete_timer = TIMER_OFF;
    Game.level = 12;
    Game.asteroids = static_cast<ASTEROID **>(std::malloc(sizeof(ASTEROID *) * 24));
    for (int k = 0; k < 24; k++) {
        ASTEROID *a = create_asteroid(k % 3, 1);
        add_particle_bitmap(a->particle, rock);
        set_particle_coord(a->particle, 40.0f + (k % 6) * 100, 60.0f + (k / 6) * 110);
        Game.asteroids[Game.num_asteroids++] = a;
    }
    for (int slot = 0; slot < 2; slot++) {
        PLAYER *p = create_player();
        set_player_bitmap(p, hull);
        set_player_coord(p, 90.0f + slot * 300, 115);
        set_player_hp(p, 5, 10);
        set_player_property(p, PLAYER_ALIVE);
        Game.players[slot] = p;
    }
    for (int k = 0; k < 40; k++) {
        PARTICLE *b = create_particle();
        add_particle_bitmap(b, shot);
        set_particle_coord(b, 90.0f + (k % 6) * 100, 10.0f + (k / 6) * 55);
        set_particle_property(b, PARTICLE_COLLIDE);
        set_particle_type(b, PTYPE_BULLET);
    }
    for (int k = 0; k < 300; k++) {
        PARTICLE *d = create_particle();
        add_particle_bitmap(d, speck);
        set_particle_coord(d, (float)(k * 37 % 640), (float)(k * 53 % 480));
        set_particle_property(d, PARTICLE_LIFE | PARTICLE_ADDITIVE);
        set_particle_type(d, k % 2 ? PTYPE_DUST : PTYPE_DEBRIS);
    }
    std::srand(1);
    for (auto _ : state) {
        play_game(0);
        state.PauseTiming();
        drop_made_by_the_run();
        state.ResumeTiming();
    }
    state.counters["particles"] = NumParticles;
    ClearGameField();
    Game = GAME{};
    for (BITMAP *b : {rock, hull, shot, speck})
        destroy_bitmap(b);
}
BENCHMARK(BM_PlayGameBusyField);

}  // namespace
