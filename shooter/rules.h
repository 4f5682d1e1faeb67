// The game rules: the 20 ms task play_game, which runs the level title and
// game-over timers, sets the engine sound and puffs exhaust behind the ships,
// spawns warp rays and Health power-ups, pairs up colliding particles and
// applies the collision responses (response.cpp), and ends one level and
// starts the next. The game loop registers play_game for the length of a game;
// the responses are public so that tests can drive them one by one.
//
// Everything here changes Game (level.h), the players, the particle list and
// the ring effects. Main thread only, inside GTIME_Poll.
#ifndef RUVO_RULES_H
#define RUVO_RULES_H

#include <allegro.h>

#include "asteroid.h"
#include "particle.h"

struct PLAYER;

// The 20 ms task: one whole step of the game rules, nothing while GamePaused.
// Always returns 0, so the clock's catch-up is never cut short.
int play_game(int user_data);

// The three responses of the pair loop. Each first tests whether the pair
// applies (alive, not invincible, touching) and does nothing when it does not.

// A ship meets an asteroid: damage, score, the laser one level down, then
// invincibility with dust, or the ship's death with its explosions, rings and
// debris. Destroys no particle. 1 when it applied, else 0.
int ship_hit(PLAYER *p, BITMAP *ship_image, ASTEROID *a, BITMAP *asteroid_image);
// A ship meets a power-up: its reward by the power-up's type, then the
// power-up particle is destroyed. 1 when it applied (u is then gone), else 0.
int pick_up(PLAYER *p, BITMAP *ship_image, PARTICLE *u, BITMAP *powerup_image);

// What a bullet hit did to its asteroid.
constexpr int BULLET_MISSED = 0;     // not touching: nothing changed
constexpr int BULLET_DAMAGED = 1;    // the asteroid took the damage and lives on
constexpr int BULLET_SPLIT = 2;      // it split: its frames were replaced, a new piece was appended
constexpr int BULLET_DESTROYED = 3;  // it was destroyed and removed from Game.asteroids

// A bullet meets an asteroid: damage, push and spin, dust, then the asteroid
// is destroyed or split (with power-up drops); the bullet's shooter earns 5
// points and the bullet particle is destroyed. One of the BULLET_* results.
int bullet_hit(ASTEROID *a, BITMAP *asteroid_image, PARTICLE *b, BITMAP *bullet_image);

// Internal to the rules: a power-up is made in two steps around its placing.
// new_powerup makes a wrapping, collidable, mortal particle from the named
// bank (NULL when it can't); launch_powerup then gives it the spin, lifetime,
// full opacity and type every power-up shares.
PARTICLE *new_powerup(const char *bank);
void launch_powerup(PARTICLE *u, int type);

#endif
