// Shared fixture of the rules and response tests: an empty game with solid
// square images for the asteroids, dust and exhaust, five small weapons in the
// weapon globals, power-up banks, and every sound the rules play recorded
// instead of played.
#ifndef RUVO_TESTS_RULES_FIXTURE_H
#define RUVO_TESTS_RULES_FIXTURE_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "anim.h"
#include "asteroid.h"
#include "data.h"
#include "effect.h"
#include "game.h"
#include "gtime.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "rules.h"
#include "sfx.h"
#include "star.h"
#include "weapon.h"

// One sound the rules started: the sample and its pitch.
struct Sound {
    const SAMPLE *sample;
    int freq;
    bool operator==(const Sound &o) const { return sample == o.sample && freq == o.freq; }
};

// One engine adjustment: volume, pan, pitch and loop flag.
struct Adjust {
    int vol, pan, freq, loop;
};

// What the rules played and adjusted since the fixture's set-up.
extern std::vector<Sound> played_sounds;
extern std::vector<Adjust> engine_adjusts;

class RulesFixture : public ::testing::Test {
protected:
    // The five weapons: unlimited NormalGun, the others with 50 shots.
    struct Guns {
        WEAPON normal{}, rapid{}, laser{}, laser2{}, laser3{};
    };

    void SetUp() override;
    void TearDown() override;

    // A living player in slot `slot` with a 20 x 20 solid ship at (x, y),
    // 5 of 10 hit points and the NormalGun selected.
    PLAYER *ship(int slot, float x, float y);
    // An asteroid of art type 0 and the given size and hit points, resting at
    // (x, y) with its image, appended to Game.asteroids. Draws rand() seven times.
    ASTEROID *asteroid(float x, float y, int size, fixed hp);
    // A colliding 4 x 4 bullet of the given power, fired by `owner`.
    PARTICLE *bullet(float x, float y, float vx, float vy, fixed power, PARTICLE *owner);
    // A colliding power-up particle of the given type with a 10 x 10 frame.
    PARTICLE *powerup(float x, float y, int type);

    // Listed particles of the given type.
    static int count(int type);
    // Runs play_game n times through the game clock, 20 ms apart.
    static void runs(int n);
    // The next n numbers rand() would give after srand(seed).
    static std::vector<int> draws(unsigned seed, int n);
    // A size x size image in one colour, freed after the test.
    BITMAP *square(int size, int colour);

    Guns guns_;

private:
    std::vector<BITMAP *> images_;
};

#endif
