// Asteroids: the seven random draws of create_asteroid in their order, the
// clamps of type and size, and destroy_asteroid's ownership of the particle.
#include "asteroid.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "particle.h"
#include "rand_script.h"

namespace {

class AsteroidTest : public ::testing::Test {
protected:
    void SetUp() override { clear_particles(); }
    void TearDown() override
    {
        for (ASTEROID *a : made_)
            destroy_asteroid(a);
        clear_particles();
    }

    ASTEROID *make(int type, int size)
    {
        ASTEROID *a = create_asteroid(type, size);
        EXPECT_NE(a, nullptr);
        made_.push_back(a);
        return a;
    }

private:
    std::vector<ASTEROID *> made_;
};

TEST_F(AsteroidTest, EachDrawSetsItsValueInOrder)
{
    for (unsigned seed : {1u, 7u, 12345u, 99991u}) {
        SCOPED_TRACE(seed);
        const std::vector<int> r = script_rand(seed, 8);
        ASTEROID *a = make(1, 0);
        ASSERT_NE(a, nullptr);
        PARTICLE *p = a->particle;
        ASSERT_NE(p, nullptr);

        EXPECT_EQ(p->y, static_cast<float>(r[0] % 480));
        EXPECT_EQ(p->x, static_cast<float>(r[1] % 640));
        EXPECT_EQ(p->vy, static_cast<float>((r[2] % 480 - 240) / 4.0));
        EXPECT_EQ(p->vx, static_cast<float>((r[3] % 640 - 320) / 4.0));
        // Whole degrees, held in the library's 256 units to a turn.
        EXPECT_NEAR(fixtof(p->angle), (r[4] % 360) * 256.0 / 360.0, 0.01);
        EXPECT_EQ(p->rotation_speed, itofix(r[5] % 100) - itofix(50));
        EXPECT_EQ(a->hp, itofix(r[6] % 8 + 10));
        EXPECT_EQ(a->start_hp, a->hp);
        // Exactly seven draws: the next value is the caller's.
        EXPECT_EQ(std::rand(), r[7]);
    }
}

TEST_F(AsteroidTest, ParticleIsAListedFramelessSpinningWrappingTarget)
{
    ASTEROID *a = make(2, 1);
    ASSERT_NE(a, nullptr);
    PARTICLE *p = a->particle;
    EXPECT_EQ(find_particle(p), -1);
    EXPECT_EQ(p->property, PARTICLE_WRAP | PARTICLE_ROTATE | PARTICLE_COLLIDE);
    EXPECT_EQ(p->type, PTYPE_ASTEROID);
    // The caller adds the image; until then it is neither drawn nor collided.
    EXPECT_EQ(p->num_bitmaps, 0);
    EXPECT_EQ(get_particle_current_frame(p), nullptr);
}

// The velocity range is -80..79.75 and -60..59.75: the largest draws never
// reach +80 or +60.
TEST_F(AsteroidTest, VelocityStopsShortOfThePositiveLimit)
{
    struct Case {
        const char *name;
        int draw, modulus, residue;  // the draw index and the residue it is searched for
        float PARTICLE::*field;
        float expected;
    };
    const Case cases[] = {
        {"largest vx", 3, 640, 639, &PARTICLE::vx, 79.75f},
        {"smallest vx", 3, 640, 0, &PARTICLE::vx, -80.0f},
        {"largest vy", 2, 480, 479, &PARTICLE::vy, 59.75f},
        {"smallest vy", 2, 480, 0, &PARTICLE::vy, -60.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned seed =
            seed_where(7, [&](const std::vector<int> &r) { return r[c.draw] % c.modulus == c.residue; });
        std::srand(seed);
        ASTEROID *a = make(0, 0);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->particle->*c.field, c.expected);
    }
}

// Type and size are stored clamped to 0..3; the hit points follow the size
// argument before clamping.
TEST_F(AsteroidTest, ClampsTypeAndSizeAndGivesHitPointsBySizeArgument)
{
    struct Case {
        int type, size;
        int stored_type, stored_size;
        bool largest;  // 10 to 17 hit points from the seventh draw, else exactly 1
    };
    const Case cases[] = {
        {0, 0, 0, 0, true},  {1, 1, 1, 1, false}, {2, 2, 2, 2, false}, {3, 3, 3, 3, false},
        {1, -1, 1, 0, true}, {1, 5, 1, 3, false}, {7, 0, 3, 0, true},  {-2, 2, 0, 2, false},
    };
    unsigned seed = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " size " << c.size);
        const std::vector<int> r = script_rand(seed++, 8);
        ASTEROID *a = make(c.type, c.size);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->type, c.stored_type);
        EXPECT_EQ(a->size, c.stored_size);
        const fixed hp = c.largest ? itofix(r[6] % 8 + 10) : itofix(1);
        EXPECT_EQ(a->hp, hp);
        EXPECT_EQ(a->start_hp, hp);
        EXPECT_EQ(std::rand(), r[7]) << "the seventh draw is made whatever the size";
        if (c.largest) {
            EXPECT_GE(a->hp, itofix(10));
            EXPECT_LE(a->hp, itofix(17));
        }
    }
}

TEST_F(AsteroidTest, LargestGetEveryHitPointCountFromTenToSeventeen)
{
    std::vector<bool> seen(18, false);
    std::srand(3);
    for (int i = 0; i < 200; i++) {
        ASTEROID *a = create_asteroid(0, 0);
        ASSERT_NE(a, nullptr);
        ASSERT_EQ(a->hp & 0xffff, 0) << "whole hit points";
        const int hp = fixtoi(a->hp);
        ASSERT_GE(hp, 10);
        ASSERT_LE(hp, 17);
        seen[hp] = true;
        destroy_asteroid(a);
    }
    for (int hp = 10; hp <= 17; hp++)
        EXPECT_TRUE(seen[hp]) << hp;
}

TEST_F(AsteroidTest, DestroyTakesTheParticleAlong)
{
    ASTEROID *keep = make(0, 0);
    ASTEROID *gone = create_asteroid(0, 0);
    ASSERT_NE(gone, nullptr);
    PARTICLE *p = gone->particle;
    ASSERT_EQ(NumParticles, 2);
    destroy_asteroid(gone);
    EXPECT_EQ(NumParticles, 1);
    EXPECT_EQ(Particle[0], keep->particle);
    EXPECT_EQ(find_particle(p), 0);

    destroy_asteroid(nullptr);

    // A record whose particle is already gone is simply freed.
    ASTEROID *bare = create_asteroid(0, 0);
    ASSERT_NE(bare, nullptr);
    destroy_particle(bare->particle);
    bare->particle = nullptr;
    destroy_asteroid(bare);
    EXPECT_EQ(NumParticles, 1);
}

}  // namespace
