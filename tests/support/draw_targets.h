// Drawing targets for tests: a playfield-sized memory bitmap and a plain grey
// palette for 8-bit colour, each undone when it goes out of scope.
#ifndef RUVO_TEST_DRAW_TARGETS_H
#define RUVO_TEST_DRAW_TARGETS_H

#include <allegro.h>

#include "playfield.h"

// A PLAYFIELD_W x PLAYFIELD_H memory bitmap in the given colour depth (made the current depth),
// cleared to 0.
class Playfield {
public:
    explicit Playfield(int depth)
    {
        set_color_depth(depth);
        bmp_ = create_bitmap(PLAYFIELD_W, PLAYFIELD_H);
        clear_to_color(bmp_, 0);
    }
    ~Playfield() { destroy_bitmap(bmp_); }
    Playfield(const Playfield &) = delete;
    Playfield &operator=(const Playfield &) = delete;
    operator BITMAP *() const { return bmp_; }

private:
    BITMAP *bmp_;
};

// Selects a palette whose entry i is grey i / 4 (of 63), so that 8-bit makecol
// of grey v finds entry v rounded down to a multiple of 4; no rgb_map.
class GreyPalette {
public:
    GreyPalette() : saved_map_(rgb_map)
    {
        PALETTE pal;
        for (int i = 0; i < 256; i++)
            pal[i].r = pal[i].g = pal[i].b = i / 4;
        select_palette(pal);
        rgb_map = nullptr;
    }
    ~GreyPalette()
    {
        rgb_map = saved_map_;
        unselect_palette();
    }
    GreyPalette(const GreyPalette &) = delete;
    GreyPalette &operator=(const GreyPalette &) = delete;

private:
    RGB_MAP *saved_map_;
};

#endif
