// The rules task run through the game clock: the pause, the timers, engine
// sound and exhaust, warp rays and Health power-ups by their draws, the pair
// loop's choice of responses and its bookkeeping, game over, the end of a
// level and the start of the next.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "rules_fixture.h"

namespace {

class RulesTest : public RulesFixture {
protected:
    // An asteroid far from everything, so that the level is not cleared.
    ASTEROID *far_rock() { return asteroid(600, 440, 0, itofix(10)); }
    // A seed whose first run, with `resting` ships at rest, makes no exhaust,
    // no warp ray and no Health power-up.
    static unsigned quiet_seed(int resting)
    {
        for (unsigned seed = 1;; seed++) {
            const std::vector<int> r = draws(seed, resting + 2);
            bool quiet = r[resting] % 200 > 4 && r[resting + 1] % 2000 > 2;
            for (int k = 0; k < resting; k++)
                quiet = quiet && r[k] % 5 <= 1;
            if (quiet)
                return seed;
        }
    }
    static void drop_type(int type)
    {
        for (int i = NumParticles - 1; i >= 0; i--)
            if (Particle[i]->type == type)
                destroy_particle(Particle[i]);
    }
};

TEST_F(RulesTest, PausedRunChangesNothingAndDrawsNoNumber)
{
    PLAYER *p = ship(0, 100, 100);
    set_particle_velocity(p->particle, 3, 0);
    far_rock();
    Game.title_timer = 600;
    Game.game_over_timer = 1000;
    Game.level_complete_timer = 400;
    GamePaused = 1;
    const int particles = NumParticles;
    const std::vector<int> r = draws(11, 1);
    std::srand(11);

    runs(50);

    EXPECT_EQ(std::rand(), r[0]);
    EXPECT_EQ(Game.title_timer, 600);
    EXPECT_EQ(Game.game_over_timer, 1000);
    EXPECT_EQ(Game.level_complete_timer, 400);
    EXPECT_EQ(Game.message_changed, 0);
    EXPECT_EQ(NumParticles, particles);
    EXPECT_EQ(NumRays, 0);
    EXPECT_TRUE(engine_adjusts.empty());
    EXPECT_TRUE(played_sounds.empty());
}

TEST_F(RulesTest, TitleTimerRunsOutAfter75Runs)
{
    far_rock();
    Game.title_timer = 1500;
    runs(74);
    EXPECT_EQ(Game.title_timer, 20);
    EXPECT_EQ(Game.message_changed, 0);
    runs(1);
    EXPECT_EQ(Game.title_timer, TIMER_OFF);
    EXPECT_EQ(Game.message_changed, 1);

    Game.message_changed = 0;
    runs(1);
    EXPECT_EQ(Game.title_timer, TIMER_OFF);
    EXPECT_EQ(Game.message_changed, 0) << "a hidden title is not announced again";
}

TEST_F(RulesTest, GameOverTimerHeldWhileAShipLivesThenRunsDown)
{
    PLAYER *p = ship(0, 100, 100);
    ship(1, 300, 100);
    unset_player_property(Game.players[1], PLAYER_ALIVE);
    far_rock();
    runs(10);
    EXPECT_EQ(Game.game_over_timer, 3000);

    unset_player_property(p, PLAYER_ALIVE);
    runs(1);
    EXPECT_EQ(Game.game_over_timer, 2980);
    runs(148);
    EXPECT_EQ(Game.game_over_timer, 20);
    runs(1);
    EXPECT_EQ(Game.game_over_timer, 0);
    runs(1);
    EXPECT_EQ(Game.game_over_timer, 0) << "it stops at 0 for the game loop to see";
}

// A slow ship (below 10 px/s) gets the engine adjustment and exhaust only on
// runs whose draw gives r % 5 > 1, 3 in 5; from 10 px/s on every run.
TEST_F(RulesTest, ExhaustOnThreeRunsInFiveBelowTenPixelsPerSecond)
{
    struct Case {
        float vx, vy;
        double low, high;
        int volume;
    } cases[] = {
        {9, 0, 0.55, 0.65, 7},
        {6, 6.9f, 0.55, 0.65, 7},  // 9.14 px/s truncates to 9
        {10, 0, 1, 1, 8},
        {0, -300, 1, 1, 255},
    };
    far_rock();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vy);
        PLAYER *p = ship(0, 320, 240);
        set_particle_velocity(p->particle, c.vx, c.vy);
        engine_adjusts.clear();
        std::srand(3);
        int made = 0;
        const int n = 1000;
        for (int k = 0; k < n; k++) {
            set_player_coord(p, 320, 240);
            runs(1);
            made += count(PTYPE_EXHAUST);
            drop_type(PTYPE_EXHAUST);
            drop_type(PTYPE_HEALTH);
        }
        EXPECT_GE(made, c.low * n);
        EXPECT_LE(made, c.high * n);
        ASSERT_EQ((int)engine_adjusts.size(), made);
        for (const Adjust &a : engine_adjusts) {
            EXPECT_EQ(a.vol, c.volume);
            EXPECT_EQ(a.pan, 128);
            EXPECT_EQ(a.freq, 1000);
            EXPECT_EQ(a.loop, 1);
        }
        Game.players[0] = nullptr;
        destroy_player(p);
    }
}

TEST_F(RulesTest, ExhaustLeavesTheTailBackwards)
{
    far_rock();
    PLAYER *p = ship(0, 320, 240);
    set_particle_velocity(p->particle, 40, -30);  // 50 px/s
    set_particle_angle(p->particle, AL_PI / 2);  // nose to the right
    const std::vector<int> r = draws(21, 2);
    std::srand(21);
    runs(1);

    ASSERT_EQ(count(PTYPE_EXHAUST), 1);
    PARTICLE *e = nullptr;
    for (int i = 0; i < NumParticles; i++)
        if (Particle[i]->type == PTYPE_EXHAUST)
            e = Particle[i];
    const float a = get_player_angle(p);
    EXPECT_NEAR(e->x, 320 - 10, 1e-3);
    EXPECT_NEAR(e->y, 240, 1e-3);
    EXPECT_NEAR(e->vx, 40 - std::sin(a) * (r[1] % 100 + 150), 1e-3);
    EXPECT_NEAR(e->vy, -30 + std::cos(a) * (r[0] % 100 + 150), 1e-3);
    EXPECT_EQ(e->life, 50 / 10 + 5);
    EXPECT_EQ(e->property, PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_FADE | PARTICLE_ADDITIVE);
    EXPECT_EQ(e->bitmaps[0], Smoke);
    EXPECT_EQ(e->alpha, 255);
    EXPECT_EQ(e->alpha_speed, 0);
}

TEST_F(RulesTest, DeadShipSetsTheEngineButMakesNoExhaustAndTheLaterSlotStands)
{
    far_rock();
    PLAYER *dead = ship(0, 100, 100);
    unset_player_property(dead, PLAYER_ALIVE);
    set_particle_velocity(dead->particle, 60, 0);
    PLAYER *live = ship(1, 400, 100);
    set_particle_velocity(live->particle, 0, 120);
    runs(1);
    EXPECT_EQ(count(PTYPE_EXHAUST), 1);
    ASSERT_EQ(engine_adjusts.size(), 2u);
    EXPECT_EQ(engine_adjusts[0].vol, 60 * 255 / 300);
    EXPECT_EQ(engine_adjusts[1].vol, 120 * 255 / 300);
}

// One run with no ship draws the warp-ray chance (and a ray's three draws),
// then the Health chance (and the power-up's five draws when a bank gives
// one). Seeds are scanned until both have happened.
TEST_F(RulesTest, WarpRaysAndHealthPowerUpsComeByTheirDraws)
{
    far_rock();
    int rays = 0, healths = 0;
    for (unsigned seed = 1; seed < 40000 && healths < 3; seed++) {
        const std::vector<int> r = draws(seed, 12);
        size_t k = 0;
        const bool ray = r[k++] % 200 <= 4;
        if (ray)
            k += 3;
        const bool health = r[k++] % 2000 <= 2;
        std::srand(seed);
        runs(1);
        ASSERT_EQ(NumRays, ray ? 1 : 0) << seed;
        ASSERT_EQ(count(PTYPE_HEALTH), health ? 1 : 0) << seed;
        rays += ray;
        if (health) {
            healths++;
            PARTICLE *u = Particle[NumParticles - 1];
            EXPECT_EQ(u->type, PTYPE_HEALTH);
            EXPECT_EQ(u->property & 0x23, 0x23);
            EXPECT_FLOAT_EQ(u->x, (float)(r[k + 1] % 640));
            EXPECT_FLOAT_EQ(u->y, (float)(r[k] % 480));
            EXPECT_FLOAT_EQ(u->vx, (float)(r[k + 3] % 20));
            EXPECT_FLOAT_EQ(u->vy, (float)(r[k + 2] % 20));
            EXPECT_EQ(u->rotation_speed, r[k + 4] % 3277 - 1638);
            EXPECT_EQ(u->life, 1000);
            EXPECT_EQ(u->alpha, 255);
            k += 5;
        }
        EXPECT_EQ(std::rand(), r[k]) << seed;
        drop_type(PTYPE_HEALTH);
        clear_stars();
    }
    EXPECT_GT(rays, 0);
    EXPECT_EQ(healths, 3);
}

// Pairs that call for no response, even overlapping: same types, and the
// role combinations without a response.
TEST_F(RulesTest, PairsWithoutAResponseChangeNothing)
{
    struct Case {
        const char *what;
        int a, b;  // particle types laid on one spot
    } cases[] = {
        {"two asteroids", PTYPE_ASTEROID, PTYPE_ASTEROID},
        {"two bullets", PTYPE_BULLET, PTYPE_BULLET},
        {"two ships", PTYPE_PLAYER, PTYPE_PLAYER},
        {"ship and bullet", PTYPE_PLAYER, PTYPE_BULLET},
        {"two power-ups", PTYPE_HEALTH, PTYPE_LASERGUN},
        {"bullet and power-up", PTYPE_BULLET, PTYPE_RAPIDFIRE},
        {"asteroid and power-up", PTYPE_ASTEROID, PTYPE_HEALTH},
        {"ship and dust", PTYPE_PLAYER, PTYPE_DUST},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        far_rock();
        int slot = 0;
        for (int type : {c.a, c.b}) {
            if (type == PTYPE_PLAYER)
                ship(slot++, 200, 200);
            else if (type == PTYPE_ASTEROID)
                asteroid(200, 200, 0, itofix(1));
            else if (type == PTYPE_BULLET)
                bullet(200, 200, 100, 0, itofix(5), nullptr);
            else
                powerup(200, 200, type);
        }
        const int particles = NumParticles;
        std::srand(quiet_seed(slot));
        runs(1);
        EXPECT_EQ(NumParticles, particles);
        for (int i = 0; i < Game.num_asteroids; i++)
            EXPECT_EQ(Game.asteroids[i]->hp, i == 0 ? itofix(10) : itofix(1));
        for (PLAYER *p : Game.players)
            if (p) {
                EXPECT_EQ(get_player_hp(p), 5);
                EXPECT_EQ(get_player_score(p), 0);
            }
        TearDown();
        SetUp();
    }
}

TEST_F(RulesTest, ShipRunsIntoAnAsteroidOnceWhileInvincible)
{
    PLAYER *p = ship(0, 200, 200);
    asteroid(205, 200, 0, itofix(10));
    runs(1);
    EXPECT_EQ(get_player_hp(p), 4);
    runs(5);
    EXPECT_EQ(get_player_hp(p), 4) << "invincible after the hit";
    EXPECT_EQ(get_player_score(p), 5);
}

// Power-up U1 is the outer particle when it is picked up: U2, the list's last
// entry, moves into its slot and must be examined in the same run.
TEST_F(RulesTest, PickedUpOuterPowerUpLeavesItsSlotToBeExaminedAgain)
{
    far_rock();
    PARTICLE *u1 = powerup(200, 200, PTYPE_HEALTH);
    PLAYER *p = ship(0, 200, 200);
    PARTICLE *u2 = powerup(205, 200, PTYPE_HEALTH);
    ASSERT_EQ(Particle[1], u1);
    ASSERT_EQ(Particle[3], u2);
    std::srand(quiet_seed(1));
    runs(1);
    EXPECT_EQ(count(PTYPE_HEALTH), 0);
    EXPECT_EQ(get_player_hp(p), 7);
}

TEST_F(RulesTest, EveryBulletOnAnAsteroidHitsItInOneRun)
{
    PLAYER *p = ship(0, 20, 20);
    set_player_property(p, PLAYER_INVINCIBLE);
    bullet(300, 300, 0, -100, itofix(1), p->particle);
    ASTEROID *a = asteroid(300, 300, 0, itofix(10));
    bullet(305, 300, 0, -100, itofix(1), p->particle);
    far_rock();
    std::srand(1);
    runs(1);
    EXPECT_EQ(count(PTYPE_BULLET), 0);
    EXPECT_EQ(a->hp, itofix(8));
    EXPECT_EQ(get_player_score(p), 10);
}

// A destroyed asteroid ends its pair: whichever slot it or the bullet had,
// the second bullet on the same spot finds nothing left to hit.
TEST_F(RulesTest, DestroyedAsteroidTakesOnlyOneBullet)
{
    for (bool bullet_first : {false, true}) {
        SCOPED_TRACE(bullet_first ? "bullet, asteroid, bullet" : "asteroid, bullet, bullet");
        PLAYER *p = ship(0, 20, 20);
        set_player_property(p, PLAYER_INVINCIBLE);
        far_rock();
        if (bullet_first)
            bullet(300, 300, 0, -100, itofix(1), p->particle);
        asteroid(300, 300, 2, itofix(1));
        if (!bullet_first)
            bullet(300, 300, 0, -100, itofix(1), p->particle);
        bullet(302, 300, 0, -100, itofix(1), p->particle);
        std::srand(quiet_seed(1));
        runs(1);
        EXPECT_EQ(Game.num_asteroids, 1);
        EXPECT_EQ(count(PTYPE_BULLET), 1);
        EXPECT_EQ(get_player_score(p), 5);
        TearDown();
        SetUp();
    }
}

// After the first bullet splits the outer asteroid, the second is tested
// against the smaller piece's image: 15 px off the centre it misses the
// 20 px piece that the 40 px asteroid would have covered.
TEST_F(RulesTest, SplitOuterAsteroidIsTestedWithItsNewImage)
{
    ASTEROID *a = asteroid(300, 300, 0, itofix(1));
    bullet(300, 300, 0, -100, itofix(1), nullptr);
    PARTICLE *second = bullet(315, 300, 0, -100, itofix(1), nullptr);
    std::srand(quiet_seed(0));
    runs(1);
    EXPECT_EQ(a->size, 1);
    EXPECT_EQ(Game.num_asteroids, 2);
    EXPECT_EQ(find_particle(second), -1);
    EXPECT_EQ(count(PTYPE_BULLET), 1);
}

// The last asteroid falls: 20 x level to each living ship once, the level
// complete message, and 49 runs later the next level with one asteroid more.
TEST_F(RulesTest, ClearedFieldAwardsTheLevelBonusOnceAndStartsTheNextLevel)
{
    Game.level = 4;
    PLAYER *shooter = ship(0, 50, 50);
    PLAYER *dead = ship(1, 590, 50);
    unset_player_property(dead, PLAYER_ALIVE);
    asteroid(320, 240, 2, itofix(1));
    bullet(320, 240, 0, -300, itofix(1), shooter->particle);
    Game.title_timer = TIMER_OFF;

    std::srand(1);
    runs(1);
    EXPECT_EQ(Game.num_asteroids, 0);
    EXPECT_EQ(get_player_score(shooter), 5 + 20 * 4);
    EXPECT_EQ(get_player_score(dead), 0);
    EXPECT_EQ(Game.level_complete_timer, 980);
    EXPECT_EQ(Game.message_changed, 1);
    EXPECT_EQ(played_sounds.back(), (Sound{PowerUp, 500}));

    Game.message_changed = 0;
    runs(48);
    EXPECT_EQ(Game.level, 4);
    EXPECT_EQ(Game.level_complete_timer, 20);
    EXPECT_EQ(get_player_score(shooter), 5 + 20 * 4) << "the bonus is given once";
    EXPECT_EQ(Game.message_changed, 0);

    runs(1);
    EXPECT_EQ(Game.level, 5);
    EXPECT_EQ(Game.num_asteroids, 5);
    EXPECT_EQ(Game.level_complete_timer, TIMER_OFF);
    EXPECT_EQ(Game.title_timer, 1500);
    EXPECT_EQ(Game.message_changed, 1);
    EXPECT_EQ(Game.game_over_timer, TIMER_OFF) << "set by the new level after the run's own 3000";
    runs(1);
    EXPECT_EQ(Game.game_over_timer, 3000);
    EXPECT_EQ(get_player_score(shooter), 5 + 20 * 4);
}

// The last ship is lost, then a bullet still in flight clears the field
// before the countdown ends: the next level stops the countdown for good.
TEST_F(RulesTest, GameGoesOnWithoutShipsWhenTheLastAsteroidFallsAfterTheLastShip)
{
    PLAYER *p = ship(0, 50, 50);
    unset_player_property(p, PLAYER_ALIVE);
    Game.game_over_timer = 2000;
    asteroid(320, 240, 2, itofix(1));
    bullet(320, 240, 0, -300, itofix(1), p->particle);

    std::srand(1);
    runs(1);
    EXPECT_EQ(Game.game_over_timer, 1980);
    EXPECT_EQ(get_player_score(p), 5) << "a wreck's bullet earns its points but no level bonus";
    runs(49);
    EXPECT_EQ(Game.level, 2);
    EXPECT_EQ(Game.game_over_timer, TIMER_OFF);
    runs(200);
    EXPECT_EQ(Game.game_over_timer, TIMER_OFF);
}

}  // namespace
