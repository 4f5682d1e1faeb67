// The game's side of gamelink.h: the two globals the engine reads. They live
// in their own object, which every program linking the game gets whole, so
// that an engine module pulled in after the game's archive still finds them.
#include "gamelink.h"

// Only game_input changes it.
int GamePaused = 0;

// LoadData fills them (read from the cache or built from the palette).
COLOR_MAP transmaparray[4];
