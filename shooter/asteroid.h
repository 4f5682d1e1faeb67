// Asteroids: the targets of the game. An asteroid pairs one particle of type
// PTYPE_ASTEROID with an art type, a size and hit points. The level set-up
// (InitLevel) makes a level's asteroids, the collision responses split and
// destroy them, and the game loop destroys what is left when a game ends. The
// running game keeps them in Game.asteroids (level.h); their particles sit in
// the particle list, which moves, wraps, spins and draws them.
//
// Main thread only.
#ifndef RUVO_ASTEROID_H
#define RUVO_ASTEROID_H

#include <allegro.h>

#include "particle.h"

struct ASTEROID {
    PARTICLE *particle;  // the sprite; owned, destroyed with the asteroid
    int type;            // art, 0..3; its image is Ast[type * 3 + size]
    int size;            // 0 largest, 1 medium, 2 smallest; 3 accepted, never made
    fixed hp;            // hit points left; a bullet takes its power off
    fixed start_hp;      // hit points at creation
};

// A new asteroid anywhere on the field with a random velocity, angle and spin,
// its particle listed but without a frame: the caller adds Ast[type * 3 + size].
// type and size are stored clamped to 0..3; a size argument of 0 or less gives
// 10 to 17 hit points, any other 1. Draws rand() seven times in a fixed order.
// NULL when the record or its particle can't be made.
ASTEROID *create_asteroid(int type, int size);
// Destroys the particle (if any) and frees the record; NULL is ignored. The
// caller removes the entry from Game.asteroids.
void destroy_asteroid(ASTEROID *asteroid);

#endif
