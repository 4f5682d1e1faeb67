// The game loop.
#include "game.h"

int GamePaused = 0;
