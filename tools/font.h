// The game's display font: a bold monochrome face of our own, drawn on a 5×9
// grid (7 rows above the baseline, 2 below), doubled with edge smoothing and
// thickened. datagen.cpp stores it as DigitFont; the art modules write titles
// with it.
#ifndef DATAGEN_FONT_H
#define DATAGEN_FONT_H

#include "datwriter.h"

#include <allegro.h>

#include <string>
#include <vector>

constexpr int FONT_FIRST = 32;   // first character: the blank
constexpr int FONT_LAST = 126;   // last character: '~'
constexpr int FONT_HEIGHT = 22;  // pixel height of every glyph

// The glyphs of the characters FONT_FIRST..FONT_LAST, in order.
std::vector<Glyph> make_font_glyphs();
// Width in pixels of text written with the glyphs at the given scale.
int font_text_width(const std::vector<Glyph> &glyphs, const std::string &text, int scale);
// Calls ink(x, y) for every ink pixel of the text at (x0, y0), glyphs scaled
// up; tracking adds pixels between characters (negative: closer).
template <typename Ink>
void font_draw(const std::vector<Glyph> &glyphs, const std::string &text, int x0, int y0, int scale, Ink ink,
               int tracking = 0)
{
    int x = x0;
    for (char ch : text) {
        const int i = int(static_cast<unsigned char>(ch)) - FONT_FIRST;
        if (i < 0 || i >= int(glyphs.size()))
            continue;
        const Glyph &g = glyphs[size_t(i)];
        for (int gy = 0; gy < g.h * scale; gy++)
            for (int gx = 0; gx < g.w * scale; gx++)
                if (g.bits[size_t((gy / scale) * g.w + gx / scale)])
                    ink(x + gx, y0 + gy);
        x += g.w * scale + tracking;
    }
}

#endif
