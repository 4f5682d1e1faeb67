#include "dat_use.h"

#include <algorithm>

#include "data.h"
#include "gfx.h"

namespace {

// A palette the loaders' users may take: a grey ramp of 6-bit components.
RGB *grey_palette()
{
    static PALETTE pal;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 256; i++)
            pal[i].r = pal[i].g = pal[i].b = static_cast<unsigned char>(i / 4);
        made = true;
    }
    return pal;
}

// The RGB map of the grey palette, for 16-bit pictures on an 8-bit display.
RGB_MAP *grey_map()
{
    static RGB_MAP map;
    static bool made = false;
    if (!made) {
        create_rgb_table(&map, grey_palette(), nullptr);
        made = true;
    }
    return &map;
}

// As a rotating particle draws a frame: a square render bitmap holding it at
// any angle, the smooth turn drawn into it at a few angles.
void turn(BITMAP *frame)
{
    const int side = (static_cast<int>(std::max(frame->w, frame->h) * 1.415) + 31) & ~31;
    BITMAP *r = create_bitmap(side, side);
    if (!r)
        return;
    for (int a = 0; a < 256; a += 45) {
        clear_to_color(r, bitmap_mask_color(r));
        GFX_HQ_RotateSprite(r, frame, (side - frame->w) / 2, (side - frame->h) / 2, itofix(a));
    }
    destroy_bitmap(r);
}

// As the asteroid art is made and drawn: the converted picture, twice and
// half its size, each turned.
void use_bitmap(BITMAP *bmp)
{
    for (int depth : {8, 32}) {
        set_color_depth(depth);
        BITMAP *m = convert_bitmap(bmp, grey_palette());
        if (!m)
            continue;
        BITMAP *big = create_bitmap(2 * m->w, 2 * m->h);
        BITMAP *small = create_bitmap(std::max(1, m->w / 2), std::max(1, m->h / 2));
        for (BITMAP *b : {big, small})
            if (b) {
                stretch_blit(m, b, 0, 0, m->w, m->h, 0, 0, b->w, b->h);
                turn(b);
                destroy_bitmap(b);
            }
        turn(m);
        destroy_bitmap(m);
    }
}

// As the heads-up display and the menus write: measured, then drawn with and
// without a background, with characters inside and outside the font's ranges.
void use_font(FONT *f)
{
    static const char *const texts[] = {"0123456789", "Score: 000120", "", "\xC3\xA9\xE2\x82\xAC~"};
    for (int depth : {8, 32}) {
        BITMAP *b = create_bitmap_ex(depth, 640, 48);
        if (!b)
            continue;
        for (const char *t : texts) {
            int w = text_length(f, t);
            int h = text_height(f);
            textout_ex(b, f, t, 10, 10, makecol_depth(depth, 255, 255, 255), -1);
            textout_centre_ex(b, f, t, 320, 0, makecol_depth(depth, 255, 0, 0), 0);
            textprintf_ex(b, f, w % 640, h % 48, makecol_depth(depth, 0, 255, 0), -1, "%s%d", t, w);
        }
        destroy_bitmap(b);
    }
}

// As the data loader builds the 8-bit colour tables and converts an 8-bit
// picture through the palette.
void use_palette(RGB *pal)
{
    static RGB_MAP map;
    static COLOR_MAP table;
    RGB_MAP *saved_map = rgb_map;
    COLOR_MAP *saved_colors = color_map;
    create_rgb_table(&map, pal, nullptr);
    rgb_map = &map;
    set_add_blender(128, 128, 128, 255);
    create_blender_table(&table, pal, nullptr);
    color_map = &table;
    select_palette(pal);
    BITMAP *src = create_bitmap_ex(8, 16, 16);
    if (src) {
        for (int i = 0; i < 256; i++)
            putpixel(src, i % 16, i / 16, i);
        set_color_depth(8);
        destroy_bitmap(convert_bitmap(src, pal));
        destroy_bitmap(src);
    }
    unselect_palette();
    rgb_map = saved_map;
    color_map = saved_colors;
}

// As the game plays its sounds: at its pitches, the engine looped and
// adjusted, then stopped.
void use_sample(SAMPLE *s)
{
    static bool installed = false;
    if (!installed) {
        reserve_voices(16, -1);
        installed = install_sound(DIGI_NONE, MIDI_NONE, nullptr) == 0;
    }
    play_sample(s, 255, 128, 500, 0);
    play_sample(s, 255, 128, 2000, 0);
    play_sample(s, 0, 128, 1000, 1);
    adjust_sample(s, 255, 128, 1000, 1);
    stop_sample(s);
}

void use_list(const DATAFILE *dat, RGB_MAP *map)
{
    for (const DATAFILE *o = dat; o->type != DAT_END; o++) {
        if (!o->dat)
            continue;
        switch (o->type) {
        case DAT_FILE: use_list(static_cast<const DATAFILE *>(o->dat), map); break;
        case DAT_BITMAP:
            rgb_map = map;
            use_bitmap(static_cast<BITMAP *>(o->dat));
            break;
        case DAT_FONT: use_font(static_cast<FONT *>(o->dat)); break;
        case DAT_PALETTE: use_palette(static_cast<RGB *>(o->dat)); break;
        case DAT_SAMPLE: use_sample(static_cast<SAMPLE *>(o->dat)); break;
        default: break;
        }
    }
}

} // namespace

void use_datafile_like_the_games(const DATAFILE *dat)
{
    if (!dat)
        return;
    const int depth = get_color_depth();
    RGB_MAP *saved_map = rgb_map;
    COLOR_MAP *saved_colors = color_map;
    use_list(dat, grey_map());
    rgb_map = saved_map;
    color_map = saved_colors;
    set_color_depth(depth);
}
