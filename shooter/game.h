// The game loop: runs one game from set-up to the end of the game.
#ifndef RUVO_GAME_H
#define RUVO_GAME_H

extern int GamePaused;  // non-zero while the game is paused; every periodic task honours it

#endif
