// Pixel-exact collision test of two bitmaps, used by the game's `Collide`.
//
// It looks only at the rows of the two rectangles' overlap and reads them
// straight from the bitmaps each time: nothing is cached, so a render bitmap
// redrawn in place is always tested as it is now.
#ifndef PPCOL_H
#define PPCOL_H

#include <allegro.h>

// Non-zero exactly when some pixel position is covered by both sprites (top-left
// corners at (x1, y1) and (x2, y2)) and neither sprite's pixel there equals the
// mask colour; whole pixel values are compared in 8, 15, 16, 24 and 32 bits,
// with sprite 1's depth and mask colour. Rectangles that do not overlap give 0
// before any pixel is read. Should the depths differ, each sprite is read in its
// own depth and compared with its own mask colour (reading one at the other's
// width would run past its rows). A NULL sprite gives 0.
int check_pp_collision_normal(BITMAP *sprite1, BITMAP *sprite2, int x1, int y1, int x2, int y2);

#endif
