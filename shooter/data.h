// Loading of the game's data and the 8-bit colour tables.
#ifndef RUVO_DATA_H
#define RUVO_DATA_H

#include <allegro.h>

// Additive drawing in 8-bit colour at alpha 63, 127, 191 and 255.
extern COLOR_MAP transmaparray[4];

#endif
