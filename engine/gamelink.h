// The two globals of the game that the engine reads. The engine is built
// below the game and sees nothing else of it: the game defines both (in
// shooter/gamelink.cpp; its loop and its data loader write them), and a program
// that links the engine without the game defines them itself.
#ifndef RUVO_GAMELINK_H
#define RUVO_GAMELINK_H

#include <allegro.h>

// Non-zero while the game is paused; only the game's input task changes it.
// Every periodic task of the engine returns at once while it is set.
extern int GamePaused;

// Additive drawing in 8-bit colour at alpha 63, 127, 191 and 255 (table k is
// for alpha 64k + 63); filled by the game's data loader.
extern COLOR_MAP transmaparray[4];

#endif
