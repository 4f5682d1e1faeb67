// Loading of the game's data and the 8-bit colour tables.
#include "data.h"

COLOR_MAP transmaparray[4];
