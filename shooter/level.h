// The running game's state and the small services the rules are built from:
// the global record Game (the level's asteroids, the two player slots and the
// game's timers), InitLevel which fills the field with a level's asteroids,
// DustBlast, the pixel-exact Collide on the wrapping 640 x 480 field and the
// look-ups from a particle to its asteroid or player. The game loop sets Game
// up and starts level 1; the rules task changes it; the scene drawer reads it.
//
// Main thread only.
#ifndef RUVO_LEVEL_H
#define RUVO_LEVEL_H

#include <allegro.h>

#include "asteroid.h"
#include "particle.h"

struct PLAYER;

// A timer that is not running. Timers count milliseconds and fall by 20 per
// run of the 20 ms rules task while they are above 0 and not TIMER_OFF.
constexpr int TIMER_OFF = 0x7fffffff;

// The game's own pi (dust, debris, split pieces), not M_PI: seeded games and tests rely on it.
constexpr double GAME_PI = 3.1415;

struct GAME {
    ASTEROID **asteroids;      // the level's asteroids, owned; unordered (removal moves the last entry in)
    int num_asteroids;         // entries in asteroids; 0: the level is cleared
    PLAYER *players[2];        // slots 0 and 1, NULL when empty; the players belong to the player list
    int level;                 // level number, also the asteroids the level started with
    int title_timer;           // ms the "Level %02i" title still shows; TIMER_OFF when hidden
    int message_changed;       // 1: a centre message came or went and its area must still be marked
    int game_over_timer;       // held at 3000 while a ship lives, then counts down; TIMER_OFF when idle
    int level_complete_timer;  // ms to the next level after the last asteroid; TIMER_OFF when idle
};

extern GAME Game;

// Starts level n with n new asteroids of size 0, each kept 80 pixels from
// every ship (no wrap), makes the living ships invincible for 200 ticks and
// plays the explosion at double pitch. Asteroids that can't be made are left
// out of the count. When the array can't be allocated the level is left empty
// (num_asteroids 0) and nothing else changes. level_complete_timer is never
// touched here.
void InitLevel(int n);
// Dust and debris are made only while the particle list holds fewer entries
// than this, since nothing else bounds them: a top-power hit throws up to
// 1,205 dust, each level has one asteroid more, and every frame walks, moves
// and draws each one. The game's own weapons stay far below it (about 1,100
// particles at most with two ships firing the third laser without pause).
constexpr int DUST_PARTICLE_LIMIT = 3000;

// create_particle for dust or debris; NULL, with nothing made, while the list
// holds DUST_PARTICLE_LIMIT particles or more.
PARTICLE *create_dust_particle();
// Creates n fading dust particles around `at`, which must not be NULL
// (skipping those that can't be made, with no draws for them), and returns n.
int DustBlast(PARTICLE *at, int n);
// 1 when the two particles touch on the wrapping field, else 0. A NULL image
// stands for the particle's current collision image; 0 for a NULL particle
// or when an image is missing.
int Collide(PARTICLE *a, BITMAP *image_a, PARTICLE *b, BITMAP *image_b);
// The asteroid of Game.asteroids whose particle is p (first in index order),
// or NULL.
ASTEROID *find_asteroid_by_particle(PARTICLE *p);
// The player in slot 0, then slot 1, whose ship particle is p, or NULL.
PLAYER *find_player_by_particle(PARTICLE *p);

#endif
