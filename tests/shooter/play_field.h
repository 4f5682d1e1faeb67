// A small running game, headless, that the tests and the fuzz targets play a
// weapon or a power-up bank in: a screen stand-in with the updater started,
// images and silent samples for everything the rules draw and play, two ships
// and a ring of asteroids. Each tick runs what the game clock runs every
// 10 ms (particles, players; the rules every second tick) and draws the scene
// as the game loop does, so every value a file gives reaches its users.
#ifndef RUVO_TESTS_PLAY_FIELD_H
#define RUVO_TESTS_PLAY_FIELD_H

#include <allegro.h>

#include "player.h"
#include "weapon.h"

// Sets the field up in the given colour depth, with a screen stand-in of the
// given size (drawing outside it is clipped); play_field_stop undoes it all.
void play_field_start(int depth, int screen_w = 640, int screen_h = 480);
void play_field_stop();

// Player `slot` (0 or 1) of the field: its ship sits among the asteroids.
PLAYER *play_field_player(int slot);

// Gives player `slot` the weapon, selected, with a fresh slot.
void play_field_arm(int slot, WEAPON *weapon);

// A Health power-up made from the named bank as the rules make one, at (x, y)
// drifting at (vx, vy); NULL when no bank has the name.
PARTICLE *play_field_powerup(const char *bank, float x, float y, float vx, float vy);

// n ticks of 10 ms: particles and players move, the rules run every second
// tick, the living players fire every fifth tick (as the input task does
// every 50 ms) when `fire` is set and their slot allows, and the scene is
// drawn and copied to the screen stand-in.
void play_field_ticks(int n, bool fire = true);

#endif
