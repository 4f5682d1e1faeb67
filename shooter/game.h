// The game loop: DoGame plays one game for one or two players, from the main
// menu's choice back to the menu. It sets up the players, the star field and
// level 1, registers the rules task play_game (20 ms) and the input task
// game_input (50 ms) after the engine's four 10 ms tasks, runs the frame loop
// until the game-over countdown runs out or Esc is held, then hands the scores
// to the high-score table and destroys everything the game made.
//
// It also owns the pause flag, which every periodic task of the engine and
// the game honours. Main thread only.
#ifndef RUVO_GAME_H
#define RUVO_GAME_H

#include <allegro.h>

#include "gamelink.h"

// GamePaused (declared for the engine in gamelink.h): only game_input changes
// it. It outlives a game: one left with Esc while paused starts the next one
// paused.

// Plays one game; players is 1 or 2, the number of filled slots of Game.
void DoGame(int players);

// Destroys what a game leaves on the field, in an order that frees nothing
// still in use: the rings, the asteroids (Game.asteroids freed and emptied),
// the players' weapon slots (the weapons stay), the players, the stars and the
// particles. DoGame ends with it; benchmarks that build a field by hand
// clear it the same way.
void ClearGameField();

// The 50 ms input task: polls the joystick, toggles GamePaused while F12 is
// down (at every run it stays down), then, unless paused, turns, thrusts,
// brakes and fires each living player's ship from its bindings. Returns 0.
int game_input(int user_data);

#endif
