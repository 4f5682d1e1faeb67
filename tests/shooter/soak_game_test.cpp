// A long soak of whole games: half an hour of game time of two-player games
// played by scripted random input on the real generated data (power-ups from
// the real banks, the real weapons), headless, one game after another. After
// every run of the rules (each 10 ms frame of the clock) the engine's lists
// must hold no NULL and no duplicate, every asteroid of Game must have its
// particle in the particle list, every living ship too, and the lists must
// stay bounded. Meant for the sanitizer build as much as the plain one.
#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_set>

#include "data.h"
#include "drs.h"
#include "effect.h"
#include "game.h"
#include "game_fixture.h"
#include "gfx.h"
#include "gtime.h"
#include "hiscore.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "star.h"
#include "temp_dir.h"

namespace {

constexpr int SOAK_MS = 30 * 60 * 1000;
// Far above what a game makes (a few hundred particles at the busiest).
constexpr int MAX_PARTICLES = 20000, MAX_EFFECTS = 2000, MAX_STARS = 2000, MAX_RAYS = 2000,
              MAX_ASTEROIDS = 2000;

struct Soak {
    std::mt19937 rng{20261221};
    int next_time = 0;
    int played_ms = 0;
    int frames = 0;
    int most_particles = 0, most_asteroids = 0, highest_level = 0, games = 0, deaths = 0;
    bool was_alive[2] = {false, false};
    std::unordered_set<const PARTICLE *> power_ups_seen;
    std::string failure;  // the first broken rule, with the frame
};
Soak *soak = nullptr;

template <typename T>
bool listed_once(T **list, int count, const char *what, int bound)
{
    if (count < 0 || count > bound || (count > 0 && !list)) {
        soak->failure = std::string(what) + " list of " + std::to_string(count) + " entries";
        return false;
    }
    std::unordered_set<const void *> seen;
    for (int i = 0; i < count; i++) {
        if (!list[i] || !seen.insert(list[i]).second) {
            soak->failure = std::string(what) + " list holds " + (list[i] ? "a duplicate" : "NULL") + " at " +
                            std::to_string(i);
            return false;
        }
    }
    return true;
}

bool in_particle_list(PARTICLE *p)
{
    for (int i = 0; i < NumParticles; i++)
        if (Particle[i] == p)
            return true;
    return false;
}

bool lists_hold()
{
    if (!listed_once(Particle, NumParticles, "particle", MAX_PARTICLES) ||
        !listed_once(Effect, NumEffects, "effect", MAX_EFFECTS) || !listed_once(Star, NumStars, "star", MAX_STARS) ||
        !listed_once(Ray, NumRays, "ray", MAX_RAYS) ||
        !listed_once(Game.asteroids, Game.num_asteroids, "asteroid", MAX_ASTEROIDS))
        return false;
    for (int i = 0; i < Game.num_asteroids; i++) {
        if (!Game.asteroids[i]->particle || !in_particle_list(Game.asteroids[i]->particle)) {
            soak->failure = "asteroid " + std::to_string(i) + " has no listed particle";
            return false;
        }
    }
    if (Game.players[0] && Game.players[0] == Game.players[1]) {
        soak->failure = "one player in both slots";
        return false;
    }
    for (PLAYER *p : Game.players) {
        if (p && get_player_hp(p) > 0 && !in_particle_list(p->particle)) {
            soak->failure = "a living ship is not in the particle list";
            return false;
        }
    }
    return true;
}

// Random input: each control of each player flips now and then, so ships
// turn, thrust, brake and fire in runs; fire is held most of the time.
const int PLAYER_KEYS[2][5] = {
    {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL},
    {KEY_W, KEY_S, KEY_D, KEY_A, KEY_LCONTROL},
};

void script_input()
{
    std::uniform_int_distribution<int> flip(0, 99);
    for (const auto &keys : PLAYER_KEYS)
        for (int i = 0; i < 5; i++)
            if (flip(soak->rng) < 4)
                key[keys[i]] = (i == 4) ? (flip(soak->rng) < 85) : !key[keys[i]];
}

int frame_task(int)
{
    Soak &s = *soak;
    s.frames++;
    s.played_ms += 10;
    if (s.failure.empty() && !lists_hold())
        s.failure += " (frame " + std::to_string(s.frames) + ")";
    s.most_particles = std::max(s.most_particles, NumParticles);
    s.most_asteroids = std::max(s.most_asteroids, Game.num_asteroids);
    s.highest_level = std::max(s.highest_level, Game.level);
    for (int i = 0; i < NumParticles; i++) {
        int t = Particle[i]->type;
        if (t == PTYPE_HEALTH || t == PTYPE_RAPIDFIRE || t == PTYPE_LASERGUN)
            s.power_ups_seen.insert(Particle[i]);
    }
    for (int i = 0; i < 2; i++) {
        bool alive = Game.players[i] && get_player_hp(Game.players[i]) > 0;
        if (s.was_alive[i] && !alive)
            s.deaths++;
        s.was_alive[i] = alive;
    }
    script_input();
    // Ends the game at once when the soak is over or a rule broke.
    key[KEY_ESC] = (s.played_ms >= SOAK_MS || !s.failure.empty()) ? 1 : 0;
    s.next_time += 10;
    GameTime = s.next_time;
    return 0;
}

int skip_name_entry(DIALOG *, int)
{
    return 0;
}

TEST(Soak, HalfAnHourOfTwoPlayerGamesKeepsEveryListWhole)
{
    ScopedTempDir dir;
    std::string copy = std::string("cp -r '") + RUVO_BIN_DIR + "/data' .";
    ASSERT_EQ(std::system(copy.c_str()), 0);

    set_color_depth(32);
    FakeDisplay display(640, 480);
    BITMAP *stand_in = create_bitmap(640, 480);
    BITMAP *old_screen = screen;
    screen = stand_in;
    DRS_SEAM seam = {stand_in, nullptr, nullptr, 0};
    DRS_set_seam(&seam);
    ASSERT_EQ(DRS_init(2000, nullptr, 0), 0);
    BackBuffer = DRS_work;
    ASSERT_EQ(LoadData(), 0);
    install_particle();
    install_effects();
    install_star();
    install_player();
    HISCORE_set_dialog_runner(skip_name_entry);

    Soak s;
    soak = &s;
    GameTime = 0;
    s.next_time = 11;
    GTIME_AddFunction(frame_task, 10, 0, 0);
    GameTime = s.next_time;
    while (s.played_ms < SOAK_MS && s.failure.empty()) {
        reset_game_record();
        s.was_alive[0] = s.was_alive[1] = false;
        DoGame(2);
        s.games++;
        key[KEY_ESC] = 0;
        // Everything of the game is gone with it (its player slots are left
        // pointing at freed players, so they are not looked at here).
        ASSERT_EQ(NumParticles + NumEffects + NumStars + NumRays + Game.num_asteroids, 0)
            << "left over after game " << s.games;
    }
    GTIME_RemoveFunction(frame_task, 0);
    EXPECT_EQ(s.failure, "");
    std::printf("soak: %d ms of game time in %d games, %d frames, up to level %d, %d deaths, "
                "%zu power-ups, at most %d particles and %d asteroids\n",
                s.played_ms, s.games, s.frames, s.highest_level, s.deaths, s.power_ups_seen.size(), s.most_particles,
                s.most_asteroids);
    // The script must really have played: levels went by, power-ups came and ships died.
    EXPECT_GT(s.highest_level, 1);
    EXPECT_GT(s.deaths, 0);
    EXPECT_GT(s.power_ups_seen.size(), 0u);

    for (int k : {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL, KEY_W, KEY_S, KEY_D, KEY_A, KEY_LCONTROL})
        key[k] = 0;
    HISCORE_set_dialog_runner(nullptr);
    clear_effects();
    clear_players();
    clear_stars();
    clear_particles();
    UnloadData();
    DRS_exit();
    DRS_set_seam(nullptr);
    screen = old_screen;
    destroy_bitmap(stand_in);
    soak = nullptr;
}

}  // namespace
