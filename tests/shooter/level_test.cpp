// Levels, dust and the collision test: InitLevel's draws, keep-away and
// timers against scripted rand() sequences, the dust burst's draws, and
// Collide on the wrapping field with small solid and see-through sprites.
#include "level.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc_fault.h"
#include "asteroid.h"
#include "data.h"
#include "game.h"
#include "particle.h"
#include "player.h"
#include "rand_script.h"
#include "sfx_log.h"

namespace {

struct Place {
    float x, y;
};

double apart(Place a, Place b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}

// InitLevel(1) draws the type, then seven values for the asteroid (y at 1, x
// at 2), then a (y, x) pair for every move away from a ship.
Place start_place(const std::vector<int> &r)
{
    return {static_cast<float>(r[2] % 640), static_cast<float>(r[1] % 480)};
}

Place move_place(const std::vector<int> &r, int move)
{
    return {static_cast<float>(r[9 + 2 * move] % 640), static_cast<float>(r[8 + 2 * move] % 480)};
}

Place place_of(const PARTICLE *p)
{
    return {p->x, p->y};
}

// An empty game with frames for every asteroid image and the dust; the
// asteroids, players and particles a test makes are destroyed afterwards.
class LevelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_particles();
        clear_players();
        GamePaused = 0;
        std::memset(&Game, 0, sizeof Game);
        for (int i = 0; i < 9; i++)
            Ast[i] = art(10 + i, 10, 1);
        Dust = art(3, 3, 1);
    }

    void TearDown() override
    {
        allow_allocations();
        ClearGameField();
        std::memset(&Game, 0, sizeof Game);
        for (BITMAP *&b : Ast)
            b = nullptr;
        Dust = nullptr;
        for (BITMAP *b : art_)
            destroy_bitmap(b);
    }

    // A w x h bitmap in the current depth filled with colour c (0 is the
    // 8-bit mask colour); freed after the test.
    BITMAP *art(int w, int h, int c)
    {
        BITMAP *b = create_bitmap(w, h);
        EXPECT_NE(b, nullptr);
        clear_to_color(b, c);
        art_.push_back(b);
        return b;
    }

    static PLAYER *ship(int slot, Place at, bool alive)
    {
        PLAYER *p = create_player();
        EXPECT_NE(p, nullptr);
        set_player_coord(p, at.x, at.y);
        if (alive)
            set_player_property(p, PLAYER_ALIVE);
        Game.players[slot] = p;
        return p;
    }

    static ASTEROID *only_asteroid()
    {
        EXPECT_EQ(Game.num_asteroids, 1);
        return Game.num_asteroids == 1 ? Game.asteroids[0] : nullptr;
    }

private:
    std::vector<BITMAP *> art_;
};

TEST_F(LevelTest, StartsTheLevelWithItsAsteroidsImagesAndTimers)
{
    Game.title_timer = TIMER_OFF;
    Game.message_changed = 1;
    Game.game_over_timer = 3000;
    Game.level_complete_timer = 777;
    SAMPLE *saved_boom = Boom;
    int boom_stand_in = 0;
    Boom = reinterpret_cast<SAMPLE *>(&boom_stand_in);
    SfxLog sounds;
    const std::vector<int> r = script_rand(5, 25);
    InitLevel(3);
    // The explosion at double pitch.
    EXPECT_EQ(sounds.calls, (std::vector<SFX_CALL>{{SFX_PLAY, Boom, 255, 128, 2000, 0}}));
    Boom = saved_boom;

    ASSERT_EQ(Game.num_asteroids, 3);
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        const ASTEROID *a = Game.asteroids[k];
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->type, r[8 * k] % 3);
        EXPECT_EQ(a->size, 0);
        EXPECT_EQ(find_particle(a->particle), -1);
        ASSERT_EQ(a->particle->num_bitmaps, 1);
        EXPECT_EQ(a->particle->bitmaps[0], Ast[a->type * 3]);
    }
    // No ship: nothing is moved, so no draws beyond eight per asteroid.
    EXPECT_EQ(std::rand(), r[24]);
    EXPECT_EQ(Game.level, 3);
    EXPECT_EQ(Game.title_timer, 1500);
    EXPECT_EQ(Game.message_changed, 0);
    EXPECT_EQ(Game.game_over_timer, TIMER_OFF);
    EXPECT_EQ(Game.level_complete_timer, 777);
}

TEST_F(LevelTest, NextLevelReplacesTheArray)
{
    std::srand(8);
    InitLevel(2);
    ASSERT_EQ(Game.num_asteroids, 2);
    Game.level_complete_timer = TIMER_OFF;
    while (Game.num_asteroids > 0)
        destroy_asteroid(Game.asteroids[--Game.num_asteroids]);
    InitLevel(5);
    EXPECT_EQ(Game.num_asteroids, 5);
    EXPECT_EQ(Game.level, 5);
    EXPECT_EQ(Game.level_complete_timer, TIMER_OFF);
}

// A ship exactly 80 pixels away leaves the asteroid in place; one a tenth
// closer sends it to the next random place.
TEST_F(LevelTest, KeepsAsteroidsEightyPixelsFromAShip)
{
    struct Case {
        float gap;
        bool moved;
    };
    for (const Case c : {Case{80.0f, false}, Case{79.9f, true}}) {
        SCOPED_TRACE(c.gap);
        const unsigned seed = seed_where(10, [](const std::vector<int> &r) {
            const Place s = start_place(r);
            return s.x >= 80 && apart({s.x - 80, s.y}, move_place(r, 0)) >= 80;
        });
        const std::vector<int> r = script_rand(seed, 11);
        const Place s = start_place(r);
        ship(0, {s.x - c.gap, s.y}, true);

        InitLevel(1);
        ASTEROID *a = only_asteroid();
        ASSERT_NE(a, nullptr);
        const Place want = c.moved ? move_place(r, 0) : s;
        EXPECT_EQ(a->particle->x, want.x);
        EXPECT_EQ(a->particle->y, want.y);
        EXPECT_EQ(std::rand(), r[c.moved ? 10 : 8]);

        destroy_asteroid(a);
        Game.num_asteroids = 0;
        clear_players();
        Game.players[0] = nullptr;
    }
}

// At x 5 and x 635 on one row the asteroid is 630 pixels from the ship for
// the set-up, although the wrap puts them 10 apart.
TEST_F(LevelTest, KeepAwayIgnoresTheWrap)
{
    const unsigned seed = seed_where(9, [](const std::vector<int> &r) { return start_place(r).x == 5; });
    const std::vector<int> r = script_rand(seed, 9);
    ship(0, {635, start_place(r).y}, true);
    InitLevel(1);
    ASTEROID *a = only_asteroid();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->particle->x, 5);
    EXPECT_EQ(a->particle->y, start_place(r).y);
    EXPECT_EQ(std::rand(), r[8]);
}

// Slot 0 is served first, then slot 1, and an asteroid moved away from slot
// 1's ship is not tested against slot 0's again: it may land on it.
TEST_F(LevelTest, ShipsPushInSlotOrderWithoutLookingBack)
{
    struct Case {
        const char *name;
        int slot_at_start;  // the ship on the asteroid's first place
        int moves;          // places drawn before the asteroid settles
    };
    const Case cases[] = {
        {"slot 1 pushes it onto slot 0's ship", 1, 1},
        {"slot 0 pushes it onto slot 1's ship, which pushes again", 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned seed = seed_where(14, [](const std::vector<int> &r) {
            return apart(start_place(r), move_place(r, 0)) >= 80 && apart(move_place(r, 0), move_place(r, 1)) >= 80;
        });
        const std::vector<int> r = script_rand(seed, 14);
        ship(c.slot_at_start, start_place(r), true);
        ship(1 - c.slot_at_start, move_place(r, 0), true);

        InitLevel(1);
        ASTEROID *a = only_asteroid();
        ASSERT_NE(a, nullptr);
        const Place want = move_place(r, c.moves - 1);
        EXPECT_EQ(a->particle->x, want.x);
        EXPECT_EQ(a->particle->y, want.y);
        EXPECT_EQ(std::rand(), r[8 + 2 * c.moves]);
        if (c.slot_at_start == 1) {
            EXPECT_EQ(apart(place_of(a->particle), place_of(get_player_particle(Game.players[0]))), 0.0);
        }

        destroy_asteroid(a);
        Game.num_asteroids = 0;
        clear_players();
        Game.players[0] = Game.players[1] = nullptr;
    }
}

// A lost ship still keeps new asteroids away, but only living ships are made
// invincible for the start of the level.
TEST_F(LevelTest, DeadShipPushesButGetsNoInvincibility)
{
    const unsigned seed = seed_where(10, [](const std::vector<int> &r) {
        return apart(start_place(r), move_place(r, 0)) >= 80;
    });
    const std::vector<int> r = script_rand(seed, 10);
    const Place moved = move_place(r, 0);
    PLAYER *dead = ship(0, start_place(r), false);
    PLAYER *alive = ship(1, {std::fmod(moved.x + 320, 640.0f), std::fmod(moved.y + 240, 480.0f)}, true);

    InitLevel(1);
    ASTEROID *a = only_asteroid();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->particle->x, moved.x);
    EXPECT_EQ(a->particle->y, moved.y);

    EXPECT_EQ(dead->property, 0);
    EXPECT_EQ(dead->invincibility, 0);
    EXPECT_EQ(alive->property, PLAYER_ALIVE | PLAYER_INVINCIBLE);
    EXPECT_EQ(alive->invincibility, 200);
}

// Without an array the level is left cleared and nothing else changes, so
// the rules try the next level a second later.
TEST_F(LevelTest, NoArrayLeavesAnEmptyLevelAndAllElseAsItWas)
{
    std::srand(3);
    InitLevel(2);
    while (Game.num_asteroids > 0)
        destroy_asteroid(Game.asteroids[--Game.num_asteroids]);
    PLAYER *p = ship(0, {320, 240}, true);
    Game.title_timer = 40;
    Game.message_changed = 1;
    Game.game_over_timer = 3000;
    const int particles = NumParticles;
    const std::vector<int> r = script_rand(11, 1);

    refuse_allocations();
    InitLevel(3);
    EXPECT_EQ(Game.asteroids, nullptr);
    EXPECT_EQ(Game.num_asteroids, 0);
    EXPECT_EQ(Game.level, 2);
    EXPECT_EQ(Game.title_timer, 40);
    EXPECT_EQ(Game.message_changed, 1);
    EXPECT_EQ(Game.game_over_timer, 3000);
    EXPECT_EQ(p->property, PLAYER_ALIVE);
    EXPECT_EQ(NumParticles, particles);
    EXPECT_EQ(std::rand(), r[0]);
}

// The second of three asteroids can't be made: two are counted, with no
// empty entry that would keep the level from being cleared.
TEST_F(LevelTest, CountsOnlyTheAsteroidsMade)
{
    // InitLevel allocates its array, then per asteroid its record and its
    // frame array; the first asteroid's particle also grows the empty
    // particle list. Allocation 4 is the second asteroid's record.
    ASSERT_EQ(get_particle_capacity(), 0);
    fail_allocation(4);
    std::srand(17);
    InitLevel(3);
    ASSERT_EQ(Game.num_asteroids, 2);
    for (int k = 0; k < 2; k++) {
        ASSERT_NE(Game.asteroids[k], nullptr);
        EXPECT_EQ(find_particle(Game.asteroids[k]->particle), -1);
    }
    EXPECT_EQ(Game.level, 3);
    EXPECT_EQ(NumParticles, 2);
}

TEST_F(LevelTest, DustParticlesFromTheirSixDrawsEach)
{
    PARTICLE *at = create_particle();
    set_particle_coord(at, 100.5f, 200.25f);
    const std::vector<int> r = script_rand(21, 13);
    EXPECT_EQ(DustBlast(at, 2), 2);
    ASSERT_EQ(NumParticles, 3);
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k);
        const int *d = &r[6 * k];
        const PARTICLE *p = Particle[1 + k];
        const float g = static_cast<float>((d[0] % 360) * 3.1415 / 180);
        // Whole pixels, at most 10 from the centre.
        EXPECT_EQ(p->x, 100.5f + (d[2] % 200 - 100) / 10);
        EXPECT_EQ(p->y, 200.25f + (d[1] % 200 - 100) / 10);
        EXPECT_FLOAT_EQ(p->vx, std::cos(g) * static_cast<float>(d[4] % 80));
        EXPECT_FLOAT_EQ(p->vy, std::sin(g) * static_cast<float>(d[3] % 80));
        ASSERT_EQ(p->num_bitmaps, 1);
        EXPECT_EQ(p->bitmaps[0], Dust);
        EXPECT_EQ(p->property, PARTICLE_LIFE | PARTICLE_FADE | PARTICLE_ADDITIVE);
        EXPECT_EQ(p->life, d[5] % 120);
        EXPECT_EQ(p->alpha, 255);
        EXPECT_EQ(p->alpha_speed, -2);
        EXPECT_EQ(p->type, PTYPE_DUST);
    }
    EXPECT_EQ(std::rand(), r[12]);
}

TEST_F(LevelTest, DustWithNoLifeVanishesAtTheNextTick)
{
    PARTICLE *at = create_particle();
    set_particle_coord(at, 320, 240);
    const unsigned seed = seed_where(6, [](const std::vector<int> &r) { return r[5] % 120 == 0; });
    std::srand(seed);
    DustBlast(at, 1);
    ASSERT_EQ(NumParticles, 2);
    EXPECT_EQ(Particle[1]->life, 0);
    move_particles(0);
    ASSERT_EQ(NumParticles, 1);
    EXPECT_EQ(Particle[0], at);
}

TEST_F(LevelTest, FindsAsteroidsAndPlayersByTheirParticles)
{
    std::srand(2);
    InitLevel(3);
    ASSERT_EQ(Game.num_asteroids, 3);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(find_asteroid_by_particle(Game.asteroids[k]->particle), Game.asteroids[k]);

    PLAYER *second = ship(1, {10, 10}, true);
    PARTICLE *stray = create_particle();
    EXPECT_EQ(find_player_by_particle(get_player_particle(second)), second) << "slot 0 is empty";
    EXPECT_EQ(find_player_by_particle(stray), nullptr);
    EXPECT_EQ(find_asteroid_by_particle(stray), nullptr);
    EXPECT_EQ(find_asteroid_by_particle(get_player_particle(second)), nullptr);
    PLAYER *first = ship(0, {600, 10}, true);
    EXPECT_EQ(find_player_by_particle(get_player_particle(first)), first);
    EXPECT_EQ(find_player_by_particle(get_player_particle(second)), second);

    Game.num_asteroids = 0;
    EXPECT_EQ(find_asteroid_by_particle(Game.asteroids[0]->particle), nullptr) << "only counted entries";
    Game.num_asteroids = 3;
}

// 10 x 10 solid sprites (covering centre - 5 to centre + 4) on the wrapping
// field.
class CollideTest : public LevelTest {
protected:
    PARTICLE *solid(float x, float y)
    {
        PARTICLE *p = create_particle();
        add_particle_bitmap(p, art(10, 10, 1));
        set_particle_coord(p, x, y);
        return p;
    }
};

TEST_F(CollideTest, TouchesOnTheFieldAndAcrossEveryEdgeAndCorner)
{
    struct Case {
        const char *name;
        float ax, ay, bx, by;
        int expected;
    };
    const Case cases[] = {
        {"overlapping", 100, 100, 105, 104, 1},
        {"side by side without overlap", 100, 100, 110, 100, 0},
        {"one pixel of overlap", 100, 100, 109, 109, 1},
        {"far apart", 100, 100, 300, 300, 0},
        {"a at the left edge, b at the right", 2, 240, 638, 240, 1},
        {"a at the right edge, b at the left", 638, 240, 2, 240, 1},
        {"a at the top, b at the bottom", 320, 2, 320, 478, 1},
        {"a at the bottom, b at the top", 320, 478, 320, 2, 1},
        {"top-left and bottom-right corners", 2, 2, 638, 478, 1},
        {"bottom-right and top-left corners", 638, 478, 2, 2, 1},
        {"top-right and bottom-left corners", 638, 2, 2, 478, 1},
        {"bottom-left and top-right corners", 2, 478, 638, 2, 1},
        {"left edge, too far in from the right", 2, 240, 620, 240, 0},
        {"left edge and right edge on other rows", 2, 100, 638, 300, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PARTICLE *a = solid(c.ax, c.ay);
        PARTICLE *b = solid(c.bx, c.by);
        EXPECT_EQ(Collide(a, nullptr, b, nullptr), c.expected);
        EXPECT_EQ(Collide(b, nullptr, a, nullptr), c.expected) << "either way round";
        destroy_particle(a);
        destroy_particle(b);
    }
}

TEST_F(CollideTest, MissingParticlesFramesOrImagesNeverCollide)
{
    PARTICLE *b = solid(320, 240);
    PARTICLE *frameless = create_particle();
    set_particle_coord(frameless, 320, 240);
    EXPECT_EQ(Collide(frameless, nullptr, b, nullptr), 0);
    EXPECT_EQ(Collide(b, nullptr, frameless, nullptr), 0);
    EXPECT_EQ(Collide(nullptr, nullptr, b, nullptr), 0);
    EXPECT_EQ(Collide(b, nullptr, nullptr, nullptr), 0);
}

// A NULL image is the particle's current frame, not frame 0; a given image
// is used in its place.
TEST_F(CollideTest, NullImageStandsForTheCurrentFrame)
{
    BITMAP *see_through = art(10, 10, 0);
    BITMAP *filled = art(10, 10, 1);
    PARTICLE *a = solid(320, 240);
    add_particle_bitmap(a, see_through);
    set_particle_frames(a, 0, 1);
    set_particle_frame(a, 1);
    PARTICLE *b = solid(322, 242);

    EXPECT_EQ(Collide(a, nullptr, b, nullptr), 0);
    EXPECT_EQ(Collide(b, nullptr, a, nullptr), 0);
    EXPECT_EQ(Collide(a, filled, b, nullptr), 1);
    EXPECT_EQ(Collide(b, nullptr, a, filled), 1);
    EXPECT_EQ(Collide(b, see_through, a, filled), 0);
    set_particle_frame(a, 0);
    EXPECT_EQ(Collide(a, nullptr, b, nullptr), 1);
}

// A drawn particle collides with its render bitmap, placed by that bitmap's
// size: a 20 x 20 rendering at x 100 covers 90 to 109.
TEST_F(CollideTest, RenderBitmapGivesTheImageAndItsPlace)
{
    PARTICLE *a = solid(100, 100);
    a->render_bitmap = create_bitmap(20, 20);
    clear_to_color(a->render_bitmap, 1);
    PARTICLE *touching = solid(114, 100);  // covers 109 to 118
    PARTICLE *clear = solid(115, 100);     // covers 110 to 119
    EXPECT_EQ(Collide(a, nullptr, touching, nullptr), 1);
    EXPECT_EQ(Collide(a, nullptr, clear, nullptr), 0);
    EXPECT_EQ(Collide(clear, nullptr, a, nullptr), 0);
}

}  // namespace
