// Loading of the game's data and the 8-bit colour tables.
#include "data.h"

#include "anim.h"

DATAFILE *demodata = nullptr;
RGB *GamePal = nullptr;
BITMAP *Ast[9];
BITMAP *PlayerBitmap[2];
SAMPLE *Boom = nullptr, *Tick = nullptr, *Engine = nullptr, *PowerUp = nullptr;
FONT *DigitFont = nullptr;
BITMAP *Smoke = nullptr, *Bullet = nullptr, *Dust = nullptr;
WEAPON *NormalGun = nullptr, *RapidFireGun = nullptr, *LaserGun = nullptr, *Laser2Gun = nullptr,
       *Laser3Gun = nullptr;
RGB_MAP palette_map;
COLOR_MAP transmaparray[4];
