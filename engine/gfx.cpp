// Graphics set-up and bitmap utilities.
#include "gfx.h"

// Sets and ends the display mode, makes bitmaps and draws rotated sprites through an enlarged
// temporary copy. A mode is checked before the library sees it, and bitmap creation falls back to
// a simpler way when the preferred one fails.
BITMAP *BackBuffer = nullptr;

static GFX_BITMAP_MAKER make_temp_bitmap = create_bitmap_ex;

bool GFX_ModeFits(int w, int h, int depth)
{
    bool known_depth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return known_depth && w >= 1 && w <= GFX_MAX_SIDE && h >= 1 && h <= GFX_MAX_SIDE;
}

int GFX_Init(int w, int h, int depth)
{
    bool set = false;
    if (GFX_ModeFits(w, h, depth)) {
        // The depth must be set first, because set_gfx_mode opens the screen in the depth chosen
        // here.
        set_color_depth(depth);
        set = set_gfx_mode(GFX_AUTODETECT, w, h, 0, 0) == 0;
    }
    if (!set) {
        allegro_message("Can't set graphics mode!\n");
        return -1;
    }
    return 0;
}

int GFX_Shutdown()
{
    set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
    // Only the pointer is dropped; the bitmap belongs to the updater, which frees it.
    BackBuffer = nullptr;
    return 0;
}

BITMAP *GFX_CreateAccelBitmap(int w, int h)
{
    if (gfx_capabilities & GFX_HW_SYS_TO_VRAM_BLIT) {
        BITMAP *bmp = create_system_bitmap(w, h);
        if (bmp)
            return bmp;
    }
    return create_bitmap(w, h);
}

BITMAP *GFX_CreateAccelMaskedBitmap(int w, int h)
{
    return create_bitmap(w, h);
}

void GFX_HQ_RotateSprite(BITMAP *dest, BITMAP *sprite, int x, int y, fixed angle)
{
    if (!dest || !sprite)
        return;
    // stretch_blit needs both bitmaps in one depth, so the copy takes the
    // sprite's depth (the current one for every sprite the game loads).
    BITMAP *big = make_temp_bitmap(bitmap_color_depth(sprite), sprite->w * 2, sprite->h * 2);
    if (!big) {
        rotate_sprite(dest, sprite, x, y, angle);
        return;
    }
    // The stretch fills the whole uncleared copy, mask pixels included, so they stay transparent.
    // A 32x32 sprite becomes 64x64 and is drawn at half scale, back at its own size.
    stretch_blit(sprite, big, 0, 0, sprite->w, sprite->h, 0, 0, big->w, big->h);
    rotate_scaled_sprite(dest, big, x, y, angle, ftofix(0.5));
    destroy_bitmap(big);
}

void GFX_SetTempBitmapMaker(GFX_BITMAP_MAKER maker)
{
    make_temp_bitmap = maker ? maker : create_bitmap_ex;
}
