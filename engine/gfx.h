// Graphics set-up and bitmap utilities: sets and ends the display mode, holds
// BackBuffer (the bitmap every screen of the game draws into), makes bitmaps
// for the particle engine's cached renderings and draws smoothly rotated
// sprites. Called by main, the particle engine and the game's screens.
#ifndef RUVO_GFX_H
#define RUVO_GFX_H

#include <allegro.h>

// Where all game and menu drawing goes: the updater's work bitmap, set by main
// after DRS_init; NULL before that and after GFX_Shutdown. Not owned here.
extern BITMAP *BackBuffer;

// The display modes GFX_Init hands to the library: each side from 1 to
// GFX_MAX_SIDE pixels and a depth of 8, 15, 16, 24 or 32 bits. X11 refuses a
// window side of 0 and keeps sides in 16 bits (a side of 65536 reads as 0),
// draws nothing past coordinate 32767, and the library counts an image's bytes
// in an int, so a 32768x32768 mode overflows it and corrupts the heap. Within
// 16384 a side even the largest mode's image (1 GiB at 32 bits) fits an int,
// and 16384 is the largest screen side common X drivers offer.
constexpr int GFX_MAX_SIDE = 16384;
bool GFX_ModeFits(int w, int h, int depth);

// Sets the colour depth and the display mode. A mode outside GFX_ModeFits is
// never handed to the library. On failure shows "Can't set graphics mode!" in
// the library's message box and returns -1.
int GFX_Init(int w, int h, int depth);
// Back to text mode; BackBuffer = NULL. Returns 0.
int GFX_Shutdown();

// A system bitmap where the driver accelerates system-to-video blits, else a
// memory bitmap; NULL when neither can be made.
BITMAP *GFX_CreateAccelBitmap(int w, int h);
// A memory bitmap for a masked rendering; NULL when it can't be made.
BITMAP *GFX_CreateAccelMaskedBitmap(int w, int h);

// Draws sprite into dest rotated by angle (256 to a turn, clockwise), placed
// as rotate_sprite places it: the unrotated top-left corner at (x, y), turned
// about its centre. It samples a twice-enlarged copy for smoother edges; when
// that copy can't be made it rotates the sprite directly instead. Mask-colour
// pixels are not drawn.
void GFX_HQ_RotateSprite(BITMAP *dest, BITMAP *sprite, int x, int y, fixed angle);

// Test seam: how GFX_HQ_RotateSprite makes its enlarged copy (called with the
// sprite's colour depth and the copy's size). NULL restores create_bitmap_ex.
typedef BITMAP *(*GFX_BITMAP_MAKER)(int color_depth, int w, int h);
void GFX_SetTempBitmapMaker(GFX_BITMAP_MAKER maker);

#endif
