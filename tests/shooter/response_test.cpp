// The collision responses, driven one by one on a small field: a ship hit by
// an asteroid (damage, the laser ladder down, death with its wreckage), the
// power-up pick-ups (Health bonus, RapidFire, the laser ladder up) and the
// bullet hit (push and spin, dust, destruction, the split with its drops).
#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace {

// Each test builds its ship, asteroid, bullet or power-up with the RulesFixture helpers, calls
// ship_hit, pick_up or bullet_hit directly, and checks the return value and the shared lists of
// particles, effects and sounds. Where the outcome is random, the test first takes the coming
// numbers from draws(), seeds std::rand again with the same seed and works out the expected result
// from them. One number more than needed is taken, so comparing it with the next std::rand() shows
// how many draws the response used. SetUp runs once per test, so a loop over cases has to clear
// what the previous case left behind.
class ResponseTest : public RulesFixture {
protected:
    // The weapons of p's slots in order, and the selected one, by name.
    std::string loadout(PLAYER *p)
    {
        std::string s;
        for (int i = 0; i < p->num_weapons; i++) {
            s += name(p->weapons[i]->weapon);
            // Each slot ends in a blank, the last one too, so expected strings need it as well: a
            // gun and a selected laser read "N L1* ".
            s += i == p->selected_weapon ? "* " : " ";
        }
        return s;
    }
    // Compares pointers with the fixture's guns; whatever is none of the first four comes out as
    // "L3".
    const char *name(WEAPON *w)
    {
        return w == NormalGun ? "N" : w == RapidFireGun ? "R" : w == LaserGun ? "L1" : w == Laser2Gun ? "L2" : "L3";
    }
    // An asteroid resting on p's ship, ready to hit it.
    ASTEROID *rock_on(PLAYER *p) { return asteroid(p->particle->x, p->particle->y, 0, itofix(10)); }
};

// ---- ship hit ----

TEST_F(ResponseTest, ShipHitCostsOneHitPointGivesFivePointsAndInvincibilityWithDust)
{
    PLAYER *p = ship(0, 100, 100);
    ASTEROID *a = rock_on(p);
    // Kept from before the hit, to show below that the asteroid's course is left alone.
    const float avx = a->particle->vx;

    ASSERT_EQ(ship_hit(p, nullptr, a, nullptr), 1);
    EXPECT_EQ(get_player_hp(p), 4);
    EXPECT_EQ(get_player_score(p), 5);
    EXPECT_TRUE(get_player_property(p, PLAYER_INVINCIBLE));
    EXPECT_EQ(p->invincibility, PLAYER_INVINCIBILITY_TICKS);
    EXPECT_EQ(count(PTYPE_DUST), 20);
    EXPECT_EQ(played_sounds, (std::vector<Sound>{{Boom, 1000}}));
    EXPECT_EQ(a->hp, itofix(10)) << "the asteroid is never changed by hitting a ship";
    EXPECT_EQ(a->particle->vx, avx);
}

TEST_F(ResponseTest, ShipHitNeedsALivingVulnerableTouchingShip)
{
    // Each row breaks one condition only. In "apart" the centres are 100 px from each other, while
    // the 20 px ship and the 40 px asteroid touch only up to about 30 px.
    struct Case {
        const char *what;
        int set, unset;
        float dx;
    } cases[] = {
        {"invincible", PLAYER_INVINCIBLE, 0, 0},
        {"dead", 0, PLAYER_ALIVE, 0},
        {"apart", 0, 0, 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PLAYER *p = ship(0, 100, 100);
        set_player_property(p, c.set);
        unset_player_property(p, c.unset);
        ASTEROID *a = asteroid(100 + c.dx, 100, 0, itofix(10));
        // Counted once the ship and the asteroid exist, so an equal count afterwards means that no
        // dust was made.
        const int particles = NumParticles;
        EXPECT_EQ(ship_hit(p, nullptr, a, nullptr), 0);
        EXPECT_EQ(get_player_hp(p), 5);
        EXPECT_EQ(get_player_score(p), 0);
        EXPECT_EQ(NumParticles, particles);
        EXPECT_TRUE(played_sounds.empty());
    }
}

TEST_F(ResponseTest, LastHitPointDestroysTheShipWithExplosionsRingsAndDebris)
{
    PLAYER *p = ship(0, 300, 200);
    set_player_hp(p, 1, -1);
    // With a laser selected, the same hit has to take the weapon down and destroy the ship.
    add_player_weapon(p, LaserGun);
    select_player_weapon(p, LaserGun);
    ASTEROID *a = rock_on(p);

    const unsigned seed = 99;
    // Three draws for each of the two yellow rings, six for each of 100 pieces of debris and one
    // to compare at the end: 607 numbers.
    const std::vector<int> r = draws(seed, 6 + 6 * 100 + 1);
    // draws() has used up the sequence, so the seed is set again right before the call under test.
    std::srand(seed);
    ASSERT_EQ(ship_hit(p, nullptr, a, nullptr), 1);

    EXPECT_EQ(get_player_hp(p), 0);
    EXPECT_EQ(get_player_score(p), 5);
    EXPECT_EQ(loadout(p), "N* ") << "the laser goes down even on the fatal hit";
    EXPECT_FALSE(get_player_property(p, PLAYER_ALIVE));
    EXPECT_FALSE(get_player_property(p, PLAYER_INVINCIBLE));
    // The wreck is hidden but keeps its collision bit, so ship_hit must refuse it on other
    // grounds, as the last check of this test shows.
    EXPECT_TRUE(p->particle->property & PARTICLE_HIDDEN);
    EXPECT_TRUE(p->particle->property & PARTICLE_COLLIDE);
    // The first sound is the one a hit that is survived makes too; the other three come with the
    // loss of the ship.
    EXPECT_EQ(played_sounds, (std::vector<Sound>{{Boom, 1000}, {Boom, 1200}, {Boom, 900}, {Boom, 500}}));
    // A fatal hit throws debris in place of dust.
    EXPECT_EQ(count(PTYPE_DUST), 0);

    ASSERT_EQ(NumEffects, 3);
    for (int ring = 0; ring < 2; ring++) {
        SCOPED_TRACE(ring);
        // The draws are used in the order speed, y, x. With r2 = 57 the ring sits at 57 % 40 - 20
        // = -3, so x is 297; the offsets run from -20 to 19.
        const int k = r[3 * ring], r1 = r[3 * ring + 1], r2 = r[3 * ring + 2];
        EFFECT *e = Effect[ring];
        EXPECT_EQ(e->anchor, nullptr);
        EXPECT_FLOAT_EQ(e->x, 300.0f + r2 % 40 - 20);
        EXPECT_FLOAT_EQ(e->y, 200.0f + r1 % 40 - 20);
        EXPECT_EQ(e->speed, k % 6 + 2);
        EXPECT_EQ(e->radius, 200);
        EXPECT_EQ(e->start_colour, makecol(255, 255, 32));
        EXPECT_EQ(e->end_colour, makecol(0, 0, 0));
        EXPECT_EQ(e->shrink, 0);
    }
    // The third ring is red, sits exactly on the ship and uses no draw, which is why the debris
    // draws start at r[6].
    EXPECT_EQ(Effect[2]->start_colour, makecol(255, 32, 32));
    EXPECT_FLOAT_EQ(Effect[2]->x, 300);
    EXPECT_FLOAT_EQ(Effect[2]->y, 200);
    EXPECT_EQ(Effect[2]->speed, 8);

    ASSERT_EQ(count(PTYPE_DEBRIS), 100);
    int n = 0;
    for (int i = 0; i < NumParticles; i++) {
        PARTICLE *d = Particle[i];
        if (d->type != PTYPE_DEBRIS)
            continue;
        // n moves on only for debris, so piece number n reads r[6 + 6n] to r[11 + 6n] wherever it
        // stands in the particle list.
        const int *dr = &r[6 + 6 * n++];
        // Draw 0 is a heading in whole degrees. Draws 4 and 3 scale its cosine and sine
        // separately, so a piece need not fly along that heading.
        const float g = (float)(dr[0] % 360) * 3.1415f / 180.0f;
        // The division is between integers and cuts off the fraction: a remainder of 157 gives 57
        // / 10 = 5, so x is 305. The offsets run from -10 to 9.
        EXPECT_FLOAT_EQ(d->x, 300.0f + (dr[2] % 200 - 100) / 10);
        EXPECT_FLOAT_EQ(d->y, 200.0f + (dr[1] % 200 - 100) / 10);
        EXPECT_NEAR(d->vx, std::cos(g) * (float)(dr[4] % 60), 1e-3);
        EXPECT_NEAR(d->vy, std::sin(g) * (float)(dr[3] % 60), 1e-3);
        EXPECT_EQ(d->life, dr[5] % 150 + 150);
        EXPECT_EQ(d->property, PARTICLE_LIFE | PARTICLE_ADDITIVE);
        EXPECT_EQ(d->bitmaps[0], Dust);
    }
    EXPECT_EQ(std::rand(), r.back()) << "no draw beyond the rings and the debris";

    EXPECT_EQ(ship_hit(p, nullptr, a, nullptr), 0) << "a wreck takes no more hits";
}

// A ship hit throws dust, and a fatal one debris, only while fewer than
// DUST_PARTICLE_LIMIT particles are listed; the list is filled to `listed`
// before the hit.
TEST_F(ResponseTest, ShipHitDustAndDebrisStopAtTheListBound)
{
    // With five places left under the limit, five particles appear; at the limit, none. A ship
    // with 2 hit points survives and throws dust, one with 1 is lost and throws debris.
    struct Case {
        int hp;
        int listed;
        int dust, debris;
    } cases[] = {
        {2, DUST_PARTICLE_LIMIT - 5, 5, 0},
        {2, DUST_PARTICLE_LIMIT, 0, 0},
        {1, DUST_PARTICLE_LIMIT - 5, 0, 5},
        {1, DUST_PARTICLE_LIMIT, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "hp " << c.hp << " listed " << c.listed);
        PLAYER *p = ship(0, 300, 200);
        set_player_hp(p, c.hp, -1);
        ASTEROID *a = rock_on(p);
        // Filled up after the ship and the asteroid are made, as their particles count towards the
        // limit too.
        while (NumParticles < c.listed)
            create_particle();
        // The two yellow rings of a lost ship draw three each.
        const int rings = c.hp == 1 ? 6 : 0;
        const unsigned seed = 5;
        // For the fatal row with five places left this is 6 + 6 * 5 + 1 = 37 numbers. The rings
        // draw even when the list is full.
        const std::vector<int> r = draws(seed, rings + 6 * (c.dust + c.debris) + 1);
        std::srand(seed);
        ASSERT_EQ(ship_hit(p, nullptr, a, nullptr), 1);
        EXPECT_EQ(count(PTYPE_DUST), c.dust);
        EXPECT_EQ(count(PTYPE_DEBRIS), c.debris);
        EXPECT_EQ(get_player_property(p, PLAYER_ALIVE) != 0, c.hp > 1);
        EXPECT_EQ(std::rand(), r.back()) << "six draws for each particle made, none beyond";
        // The filler would count against the next row's limit, so the field is emptied; the slot
        // is then cleared so that it does not keep the old ship.
        ClearGameField();
        Game.players[0] = nullptr;
    }
}

// ---- the laser ladder ----

// Each row: the slots to start with (the last one selected), the events in
// order ('h' an asteroid hit, after which invincibility is lifted; 'l' a
// LaserGun pick-up; 'r' a RapidFire pick-up), and the slots at the end.
TEST_F(ResponseTest, LaserLadderUpByPickUpsDownByHitsWhileSelected)
{
    // A laser pick-up works on the laser in whichever slot it is: "N L1 R" with R selected ends as
    // "N R L2* ", the old slot gone and the better laser added last and selected. A hit on a
    // selected L1 removes its slot and selects the one before. RapidFire slots collapse into one,
    // as "N R R" shows.
    struct Case {
        std::vector<const char *> start;
        const char *events;
        const char *end;
    } cases[] = {
        {{"N"}, "l", "N L1* "},
        {{"N"}, "ll", "N L2* "},
        {{"N"}, "lll", "N L3* "},
        {{"N"}, "llll", "N L3* "},
        {{"N", "L3"}, "hhh", "N* "},
        {{"N", "R", "L3"}, "hhh", "N R* "},
        {{"N", "L3"}, "h", "N L2* "},
        {{"N", "L1"}, "h", "N* "},
        {{"N", "L2", "R"}, "h", "N L2 R* "},  // laser not selected: kept
        {{"N", "L1", "R"}, "l", "N R L2* "},
        {{"N", "R", "R"}, "r", "N R* "},
        {{"N", "L2"}, "r", "N L2 R* "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.events);
        PLAYER *p = ship(0, 100, 100);
        // The longest rows take three hits, so 9 hit points keep the ship alive throughout and its
        // loss plays no part.
        set_player_hp(p, 9, -1);
        // ship() has already given it a NormalGun, which would add a slot to those the row lists.
        remove_all_player_weapons(p);
        for (const char *w : c.start) {
            // The reverse of name(): text that is none of the first four becomes Laser3Gun.
            WEAPON *g = std::string(w) == "N"    ? NormalGun
                        : std::string(w) == "R"  ? RapidFireGun
                        : std::string(w) == "L1" ? LaserGun
                        : std::string(w) == "L2" ? Laser2Gun
                                                 : Laser3Gun;
            add_player_weapon(p, g);
            // Set directly after each gun, so the last slot of the row ends up selected.
            p->selected_weapon = p->num_weapons - 1;
        }
        // One asteroid serves for all hits of a row, as a ship hit does not change it.
        ASTEROID *a = rock_on(p);
        int score = 0;
        for (const char *e = c.events; *e; e++) {
            if (*e == 'h') {
                ASSERT_EQ(ship_hit(p, nullptr, a, nullptr), 1);
                // Without this the ship would still be invincible at the next 'h', and ship_hit
                // would return 0.
                unset_player_property(p, PLAYER_INVINCIBLE);
                score += 5;
            } else {
                // Made right on the ship, so it can be collected at once. Each weapon pick-up is
                // worth 125 points, also when the laser is already at L3.
                PARTICLE *u = powerup(100, 100, *e == 'l' ? PTYPE_LASERGUN : PTYPE_RAPIDFIRE);
                ASSERT_EQ(pick_up(p, nullptr, u, nullptr), 1);
                score += 125;
            }
        }
        EXPECT_EQ(loadout(p), c.end);
        EXPECT_EQ(get_player_score(p), score);
        // Rows that end on the NormalGun are left out, as the fixture gives that gun an ammo of
        // -1, not 50.
        if (get_player_weapon(p) != NormalGun) {
            EXPECT_EQ(p->weapons[p->selected_weapon]->ammo, 50) << "a new slot has full ammunition";
        }
        Game.players[0] = nullptr;
        destroy_player(p);
        for (int i = 0; i < Game.num_asteroids; i++)
            destroy_asteroid(Game.asteroids[i]);
        // The destroyed asteroids are still listed until the count is zero; the next asteroid()
        // then starts again at the first entry.
        Game.num_asteroids = 0;
    }
}

TEST_F(ResponseTest, WeaponPickUpsChimeAndGrowARedRingOnTheShip)
{
    for (int type : {PTYPE_RAPIDFIRE, PTYPE_LASERGUN}) {
        SCOPED_TRACE(type);
        played_sounds.clear();
        clear_effects();
        PLAYER *p = ship(0, 100, 100);
        ASSERT_EQ(pick_up(p, nullptr, powerup(100, 100, type), nullptr), 1);
        EXPECT_EQ(played_sounds, (std::vector<Sound>{{PowerUp, 1500}}));
        ASSERT_EQ(NumEffects, 1);
        EXPECT_EQ(Effect[0]->anchor, p->particle);
        EXPECT_EQ(Effect[0]->radius, 150);
        EXPECT_EQ(Effect[0]->start_colour, makecol(255, 32, 32));
        EXPECT_EQ(Effect[0]->shrink, 0);
        EXPECT_EQ(Effect[0]->speed, 8);
        // The ring is anchored to the ship's particle, so it goes before the ship does.
        clear_effects();
        Game.players[0] = nullptr;
        destroy_player(p);
    }
}

// ---- Health ----

TEST_F(ResponseTest, HealthGivesAHitPointAndABonusAboveHalfStrength)
{
    // The expected bonus equals 200 x hp_after / maxhp: 6 of 10 gives 120, 4 of 5 gives 160. It is
    // paid when the new hit points exceed maxhp / 2 in whole numbers, so 5 of 10 gets only the
    // basic 25.
    struct Case {
        int hp, maxhp;
        int hp_after, score;
        bool bonus;
    } cases[] = {
        {5, 10, 6, 25 + 120, true},
        {4, 10, 5, 25, false},
        {9, 10, 10, 25 + 200, true},
        {10, 10, 10, 25 + 200, true},  // at the maximum the hit point is lost, the points are not
        {0, 10, 1, 25, false},
        {3, 5, 4, 25 + 160, true},
        {2, 5, 3, 25 + 120, true},  // 3 > 5 / 2
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hp << " of " << c.maxhp);
        played_sounds.clear();
        clear_effects();
        PLAYER *p = ship(0, 100, 100);
        set_player_hp(p, c.hp, c.maxhp);
        // Off the ship's centre by 5 px each way but still touching it, so an exact match of
        // position is not needed.
        PARTICLE *u = powerup(105, 95, PTYPE_HEALTH);
        ASSERT_EQ(pick_up(p, nullptr, u, nullptr), 1);
        // In these tests find_particle gives 0 for a particle no longer listed and -1 for one that
        // is.
        EXPECT_EQ(find_particle(u), 0) << "the power-up is destroyed";
        EXPECT_EQ(get_player_hp(p), c.hp_after);
        EXPECT_EQ(get_player_score(p), c.score);
        // The first chime sounds for each Health pick-up; the bonus adds two more, one lower and
        // one higher, in this order.
        std::vector<Sound> expected{{PowerUp, 1000}};
        if (c.bonus)
            expected.insert(expected.end(), {{PowerUp, 900}, {PowerUp, 1100}});
        EXPECT_EQ(played_sounds, expected);
        // A bonus adds sounds and points but no second ring.
        ASSERT_EQ(NumEffects, 1);
        EXPECT_EQ(Effect[0]->anchor, p->particle);
        EXPECT_EQ(Effect[0]->start_colour, makecol(255, 255, 32));
        EXPECT_EQ(Effect[0]->shrink, 1);
        EXPECT_EQ(Effect[0]->speed, 10);
        clear_effects();
        Game.players[0] = nullptr;
        destroy_player(p);
    }
}

TEST_F(ResponseTest, PickUpNeedsALivingTouchingShip)
{
    PLAYER *p = ship(0, 100, 100);
    // 100 px from the ship, well beyond the reach of the two images.
    PARTICLE *far = powerup(200, 100, PTYPE_HEALTH);
    EXPECT_EQ(pick_up(p, nullptr, far, nullptr), 0);
    EXPECT_EQ(find_particle(far), -1);

    PARTICLE *near = powerup(100, 100, PTYPE_HEALTH);
    // Invincibility is set while the ship is dead and stays on to the end, so the only thing that
    // changes between the two tries is PLAYER_ALIVE.
    set_player_property(p, PLAYER_INVINCIBLE);
    unset_player_property(p, PLAYER_ALIVE);
    EXPECT_EQ(pick_up(p, nullptr, near, nullptr), 0);
    EXPECT_EQ(find_particle(near), -1);
    EXPECT_EQ(get_player_hp(p), 5);
    EXPECT_EQ(get_player_score(p), 0);
    EXPECT_TRUE(played_sounds.empty());

    set_player_property(p, PLAYER_ALIVE);
    EXPECT_EQ(pick_up(p, nullptr, near, nullptr), 1) << "an invincible ship still collects";
}

// ---- bullet hit ----

// Push and spin for bullets arriving from each side of an asteroid at rest at
// (200, 200). A head-on hit pushes by 4 px/s without spin; a grazing one
// spins by acos(0) x 10 = 15.7 units/s, its direction set by the side.
TEST_F(ResponseTest, BulletPushesAwayAndSpinsBySide)
{
    // The spin for a right angle between the bullet's course and the line to the asteroid's
    // centre, as a fixed-point number.
    const fixed quarter_spin = ftofix(std::acos(0.0f) * 10);
    // The asteroid starts at rest, so dvx and dvy are its whole velocity afterwards. The rows fit
    // a push of 4 times the cosine between the bullet's course and the line to the centre, and a
    // spin of 10 times that angle. From behind the cosine is -1: the push turns round and the spin
    // is -31.4. A bullet at rest or at the centre has no such angle; it counts as cosine 0 and
    // spins the negative way.
    struct Case {
        const char *what;
        float bx, by, vx, vy;
        float dvx, dvy;
        fixed spin;
    } cases[] = {
        {"head-on from the left", 190, 200, 300, 0, 4, 0, 0},
        {"head-on from below", 200, 210, 0, -300, 0, -4, 0},
        {"from behind", 190, 200, -300, 0, -4, 0, ftofix(std::acos(-1.0f) * -10)},
        {"grazing over the top", 200, 190, 300, 0, 0, 0, quarter_spin},
        {"grazing under the bottom", 200, 210, 300, 0, 0, 0, -quarter_spin},
        {"at rest", 190, 200, 0, 0, 0, 0, -quarter_spin},
        {"at the centre", 200, 200, 300, 0, 0, 0, -quarter_spin},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASTEROID *a = asteroid(200, 200, 0, itofix(10));
        PARTICLE *b = bullet(c.bx, c.by, c.vx, c.vy, itofix(1), nullptr);
        ASSERT_EQ(bullet_hit(a, nullptr, b, nullptr), BULLET_DAMAGED);
        EXPECT_NEAR(a->particle->vx, c.dvx, 1e-4);
        EXPECT_NEAR(a->particle->vy, c.dvy, 1e-4);
        // Both sides are raw fixed-point integers, so the tolerance is 2/65536 of a unit.
        EXPECT_NEAR(a->particle->rotation_speed, c.spin, 2);
        EXPECT_EQ(a->hp, itofix(9));
        destroy_asteroid(a);
        // The next row must start with a fresh asteroid at rest, without push or spin from this
        // one.
        Game.num_asteroids = 0;
    }
    EXPECT_NEAR(fixtof(quarter_spin), 15.7, 0.01);
}

TEST_F(ResponseTest, BulletHitDustsCreditsItsShooterAndIsDestroyed)
{
    // Dust: fixtoi(power x 4 x (size + 1)) + 5, the size before any split,
    // made only while fewer than DUST_PARTICLE_LIMIT particles are listed;
    // `listed` fills the list to that many at the hit (0: nothing added).
    struct Case {
        // Size 2 with power 0.5 gives 0.5 x 4 x 3 = 6, plus 5 makes 11. With ten places left, the
        // top power makes 10 particles in place of 1205.
        int size;
        fixed power;
        int listed;
        int dust;
    } cases[] = {
        {0, itofix(1), 0, 9},
        {1, itofix(1), 0, 13},
        {2, ftofix(0.5), 0, 11},
        {0, ftofix(0.125), 0, 6},  // 0.5 rounds up
        {0, ftofix(0.12), 0, 5},   // 0.48 rounds down
        {2, itofix(100), 0, 1205},  // the top power: the most one hit throws
        {2, itofix(100), DUST_PARTICLE_LIMIT - 10, 10},
        {0, itofix(1), DUST_PARTICLE_LIMIT, 0},
    };
    // One shooter serves for all rows, so its score adds up by 5 per hit whatever the size and
    // power. It stands far from the asteroid.
    PLAYER *shooter = ship(1, 500, 400);
    // Above the top power of 100, so no row destroys or splits the asteroid and the dust is the
    // only thing that draws.
    const fixed hp = itofix(200);
    int score = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " power " << fixtof(c.power) << " listed "
                                        << c.listed);
        // Dust of the previous row would spoil the count. Going backwards, an entry that moves
        // into a freed place has been looked at already.
        for (int i = NumParticles - 1; i >= 0; i--)
            if (Particle[i]->type == PTYPE_DUST)
                destroy_particle(Particle[i]);
        played_sounds.clear();
        ASTEROID *a = asteroid(200, 200, c.size, hp);
        PARTICLE *b = bullet(195, 200, 300, 0, c.power, shooter->particle);
        // Made after the asteroid and the bullet, which fill places as well, and remembered so
        // that only these are removed again.
        std::vector<PARTICLE *> filler;
        while (NumParticles < c.listed)
            filler.push_back(create_particle());
        const unsigned seed = 7;
        const std::vector<int> r = draws(seed, 6 * c.dust + 1);
        std::srand(seed);
        ASSERT_EQ(bullet_hit(a, nullptr, b, nullptr), BULLET_DAMAGED);
        score += 5;
        EXPECT_EQ(count(PTYPE_DUST), c.dust);
        EXPECT_EQ(std::rand(), r.back()) << "six draws for each dust made, none for one skipped";
        EXPECT_EQ(count(PTYPE_BULLET), 0);
        EXPECT_EQ(get_player_score(shooter), score);
        EXPECT_EQ(a->hp, hp - c.power);
        EXPECT_EQ(played_sounds, (std::vector<Sound>{{Boom, 1000}}));
        for (PARTICLE *p : filler)
            destroy_particle(p);
        destroy_asteroid(a);
        Game.num_asteroids = 0;
    }

    // A bullet from no ship credits nobody.
    ASTEROID *a = asteroid(200, 200, 0, itofix(5));
    // The owner is the asteroid's own particle, which belongs to no ship.
    ASSERT_EQ(bullet_hit(a, nullptr, bullet(195, 200, 1, 0, itofix(1), a->particle), nullptr), BULLET_DAMAGED);
    EXPECT_EQ(get_player_score(shooter), score);
}

TEST_F(ResponseTest, BulletThatMissesChangesNothing)
{
    ASTEROID *a = asteroid(200, 200, 0, itofix(1));
    // Its power of 5 would finish the asteroid's single hit point, so any effect despite the
    // distance would show.
    PARTICLE *b = bullet(300, 200, 300, 0, itofix(5), nullptr);
    const int particles = NumParticles;
    EXPECT_EQ(bullet_hit(a, nullptr, b, nullptr), BULLET_MISSED);
    EXPECT_EQ(a->hp, itofix(1));
    EXPECT_EQ(NumParticles, particles);
    EXPECT_EQ(find_particle(b), -1);
    EXPECT_TRUE(played_sounds.empty());
}

TEST_F(ResponseTest, SmallestAsteroidIsDestroyedAndRemovedWithoutDrops)
{
    ASTEROID *first = asteroid(100, 100, 0, itofix(10));
    // Size 2 is the last step, so losing its only hit point destroys it. It stands between two
    // others so that its removal leaves a gap to fill.
    ASTEROID *target = asteroid(200, 200, 2, itofix(1));
    ASTEROID *last = asteroid(300, 300, 0, itofix(10));
    PARTICLE *b = bullet(200, 200, 0, 300, itofix(1), nullptr);

    // 12 is 4 x (2 + 1), so this hit throws 12 + 5 = 17 particles of dust.
    const int dust = fixtoi(itofix(1) * 12) + 5;
    const std::vector<int> r = draws(5, 6 * dust + 1);
    std::srand(5);
    ASSERT_EQ(bullet_hit(target, nullptr, b, nullptr), BULLET_DESTROYED);
    EXPECT_EQ(std::rand(), r.back()) << "a destroyed asteroid draws nothing after its dust";
    ASSERT_EQ(Game.num_asteroids, 2);
    EXPECT_EQ(Game.asteroids[0], first);
    EXPECT_EQ(Game.asteroids[1], last) << "the last entry moves into the freed place";
    // The particle of the destroyed asteroid has to leave the particle list too, not just the
    // asteroid its own list.
    EXPECT_EQ(count(PTYPE_ASTEROID), 2);
    EXPECT_EQ(count(PTYPE_RAPIDFIRE) + count(PTYPE_LASERGUN), 0);
}

// A split over many seeds: always two pieces of the next size with 1 hit
// point each and the same image, parting at 100 px/s to either side of the
// old course with opposite spins; the drops follow the last two decisions
// drawn, each with its own three draws.
TEST_F(ResponseTest, SplitLeavesTwoPiecesOfTheNextSizeAndDropsByTheDraws)
{
    // Count the splits with both drops and with none, to show at the end that the seeds reached
    // each extreme.
    int both = 0, none = 0;
    for (unsigned seed = 1; seed <= 64; seed++) {
        for (int size : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " size " << size);
            // Asteroids hold pointers into the particle list, so they are destroyed before that
            // list is emptied.
            for (int i = 0; i < Game.num_asteroids; i++)
                destroy_asteroid(Game.asteroids[i]);
            Game.num_asteroids = 0;
            clear_particles();

            ASTEROID *a = asteroid(320, 240, size, itofix(1));
            // A course that is not zero is needed to check that the pieces part at right angles to
            // it.
            set_particle_velocity(a->particle, 30, 40);
            a->particle->rotation_speed = itofix(12);
            // At rest, the bullet does not push, so the mean velocity of the pieces must stay (30,
            // 40). Its power exceeds the hit point left, and the pieces still get 1 each.
            PARTICLE *b = bullet(310, 240, 0, 0, itofix(2), nullptr);
            const int dust = fixtoi(itofix(2) * (4 * (size + 1))) + 5;
            // Six draws per dust, seven for the split itself, up to eight for the drops (two
            // decisions and three draws for each drop) and one to compare. Size 0 makes 13 dust,
            // so 94 numbers.
            const std::vector<int> r = draws(seed, 6 * dust + 7 + 8 + 1);
            std::srand(seed);
            ASSERT_EQ(bullet_hit(a, nullptr, b, nullptr), BULLET_SPLIT);

            ASSERT_EQ(Game.num_asteroids, 2);
            // The hit asteroid lives on as one piece; the other is new and comes last in the list.
            ASSERT_EQ(Game.asteroids[0], a);
            ASTEROID *n = Game.asteroids[1];
            for (ASTEROID *piece : {a, n}) {
                EXPECT_EQ(piece->size, size + 1);
                EXPECT_EQ(piece->hp, itofix(1));
                // The smaller image replaces the old one; a second entry would mean it was only
                // added.
                ASSERT_EQ(piece->particle->num_bitmaps, 1);
                EXPECT_EQ(piece->particle->bitmaps[0], Ast[size + 1]);
            }
            EXPECT_FLOAT_EQ(n->particle->x, a->particle->x);
            EXPECT_FLOAT_EQ(n->particle->y, a->particle->y);
            // The push of the bullet at rest is none; the pieces part across
            // the course (30, 40) by 200 px/s and keep its mean.
            const float px = a->particle->vx - n->particle->vx, py = a->particle->vy - n->particle->vy;
            EXPECT_NEAR(std::sqrt(px * px + py * py), 200, 0.01);
            // The dot product with the old course is zero when the pieces part at right angles to
            // it.
            EXPECT_NEAR(px * 30 + py * 40, 0, 0.5);
            EXPECT_NEAR((a->particle->vx + n->particle->vx) / 2, 30, 1e-3);
            EXPECT_NEAR((a->particle->vy + n->particle->vy) / 2, 40, 1e-3);
            EXPECT_EQ(n->particle->rotation_speed, -a->particle->rotation_speed);

            // Follows the sequence as the split uses it, starting behind the dust and the split's
            // own seven draws.
            size_t k = 6 * dust + 7;
            // A drop comes when the remainder is 0: a draw of 8 gives one, 9 does not. A RapidFire
            // drop takes three more numbers, so the LaserGun decision is the next number without
            // it and the fourth after with it.
            const bool rapid = r[k++] % 4 == 0;
            std::vector<int> rapid_draws, laser_draws;
            if (rapid) {
                rapid_draws.assign(r.begin() + k, r.begin() + k + 3);
                k += 3;
            }
            const bool laser = r[k++] % 4 == 0;
            if (laser) {
                laser_draws.assign(r.begin() + k, r.begin() + k + 3);
                k += 3;
            }
            // k now stands at the first unused number; with both drops that is the last one in r.
            EXPECT_EQ(std::rand(), r[k]);
            EXPECT_EQ(count(PTYPE_RAPIDFIRE), rapid ? 1 : 0);
            EXPECT_EQ(count(PTYPE_LASERGUN), laser ? 1 : 0);
            both += rapid && laser;
            none += !rapid && !laser;
            for (int i = 0; i < NumParticles; i++) {
                PARTICLE *u = Particle[i];
                if (u->type != PTYPE_RAPIDFIRE && u->type != PTYPE_LASERGUN)
                    continue;
                const std::vector<int> &d = u->type == PTYPE_RAPIDFIRE ? rapid_draws : laser_draws;
                // Only the bits of the mask have to be set; others are not checked.
                EXPECT_EQ(u->property & 0x23, 0x23);
                EXPECT_FLOAT_EQ(u->x, a->particle->x);
                EXPECT_FLOAT_EQ(u->y, a->particle->y);
                EXPECT_FLOAT_EQ(u->vx, (float)(d[1] % 40));
                // The drop's draws are used in the order y, x, spin. Both speeds run from 0 to 39,
                // so a drop does not move left or up.
                EXPECT_FLOAT_EQ(u->vy, (float)(d[0] % 40));
                // A raw fixed-point value from -1638 to 1638, about 0.025 of a unit either way.
                EXPECT_EQ(u->rotation_speed, d[2] % 3277 - 1638);
                EXPECT_EQ(u->life, 1000);
                EXPECT_EQ(u->alpha, 255);
            }
        }
    }
    // Without these two checks, the test could pass on seeds that never gave both drops or never
    // gave none.
    EXPECT_GT(both, 0);
    EXPECT_GT(none, 0);
}

}  // namespace
