// Draws the contact sheet in 32-bit colour and hands it to ImageMagick.
#include "sheet.h"

#include <allegro.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demodat.h"

namespace {

// Loads six datafiles back, lays their objects out in rows on one tall bitmap, adds mock screens
// of both games below them and has the result converted to a PNG. draw_contact_sheet sets the
// colour mode, walks each file through draw_object, runs the preview functions and saves. One
// Cursor, passed by reference, is the shared layout state: place() has to reserve a cell before
// anything is drawn in it. The previews pick objects by fixed index, so they depend on the object
// order inside the files and run only when all six have loaded.
constexpr int SHEET_W = 1400;
constexpr int GAP = 12;

// x and y are the top left of the next cell, row_h the tallest cell placed so far in the current
// row. A row's height is settled only when newline() closes it.
struct Cursor {
    BITMAP *sheet;
    int x = GAP, y = GAP, row_h = 0;
    // Reserves a w×h cell, wrapping to a new row when the line is full.
    void place(int w, int h, int &cx, int &cy)
    {
        // The x > GAP test keeps a cell wider than a whole row at the left margin instead of
        // opening another empty row for it. Two 640 wide cells share a row: they start at 12 and
        // 664, the second ending at 1304, within the limit of 1388. A third would start at 1316
        // and wraps.
        if (x + w > SHEET_W - GAP && x > GAP)
            newline();
        cx = x;
        cy = y;
        x += w + GAP;
        row_h = std::max(row_h, h);
    }
    void newline()
    {
        x = GAP;
        // Closing a row with nothing in it still moves down by GAP, so repeated calls only add 12
        // pixels of space each.
        y += row_h + GAP;
        row_h = 0;
    }
};

std::string object_name(const DATAFILE *d)
{
    const char *n = get_datafile_property(d, DAT_ID('N', 'A', 'M', 'E'));
    return n ? n : "";
}

void label(Cursor &c, int x, int y, const std::string &text)
{
    textout_ex(c.sheet, font, text.c_str(), x, y, makecol(200, 200, 210), -1);
}

// Each branch works out the cell size first, because cx and cy have no value until place() sets
// them. Types without a branch of their own are printed as text.
void draw_object(Cursor &c, int index, const DATAFILE *d)
{
    int cx, cy;
    char tag[80];
    // snprintf cuts an overlong tag to 79 characters, and tag_w is measured from the cut text.
    std::snprintf(tag, sizeof tag, "%d %s", index, object_name(d).c_str());
    const int tag_w = text_length(font, tag);
    if (d->type == DAT_BITMAP) {
        BITMAP *b = static_cast<BITMAP *>(d->dat);
        // The 12 extra rows hold the caption, 3 pixels of gap and then the 8 pixel high text. A
        // 32x32 sprite with a tag of up to 8 characters takes 64 by 76.
        const int w = std::max(2 * b->w, tag_w), h = 2 * b->h + 12;
        c.place(w, h, cx, cy);
        // The frame runs one pixel outside the doubled picture, so it hides none of it.
        rect(c.sheet, cx - 1, cy - 1, cx + 2 * b->w, cy + 2 * b->h, makecol(45, 45, 60));
        stretch_sprite(c.sheet, b, cx, cy, 2 * b->w, 2 * b->h);
        label(c, cx, cy + 2 * b->h + 3, tag);
    } else if (d->type == DAT_SAMPLE) {
        const SAMPLE *s = static_cast<const SAMPLE *>(d->dat);
        const int w = 256, h = 64 + 24;
        c.place(w, h, cx, cy);
        rectfill(c.sheet, cx, cy, cx + w - 1, cy + 63, makecol(18, 22, 30));
        const unsigned long n = s->len;
        for (int x = 0; x < w; x++) {
            int lo = 65535, hi = 0;
            // Column x takes the samples from n*x/256 up to, but not including, n*(x+1)/256, so
            // the slices meet without gap or overlap. With 22050 samples, column 0 covers 0 to 85
            // and column 255 ends at 22049.
            for (unsigned long i = n * unsigned(x) / w; i < n * unsigned(x + 1) / w; i++) {
                // Allegro's sample data is unsigned. Multiplying by 257 stretches 8 bits exactly
                // over the 16-bit range, 255 becoming 65535, so one scale serves both depths.
                const int v = s->bits == 8 ? static_cast<const uint8_t *>(s->data)[i] * 257
                                           : static_cast<const uint16_t *>(s->data)[i];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // With fewer than 256 samples some slices are empty, lo stays above hi and the column
            // is left blank. Silence at 32768 gives 32768 * 63 / 65535 = 31, the middle of the 64
            // rows.
            if (lo <= hi)
                vline(c.sheet, cx + x, cy + 63 - hi * 63 / 65535, cy + 63 - lo * 63 / 65535, makecol(90, 220, 140));
        }
        label(c, cx, cy + 67, tag);
        char info[80];
        std::snprintf(info, sizeof info, "%d bit %d Hz %.2f s", s->bits, s->freq, double(n) / s->freq);
        label(c, cx, cy + 77, info);
    } else if (d->type == DAT_FONT) {
        FONT *f = static_cast<FONT *>(d->dat);
        static const char *const lines[] = {" !\"#$%&'()*+,-./0123456789:;<=>?@",
                                            "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`",
                                            "abcdefghijklmnopqrstuvwxyz{|}~",
                                            "Player 1   00420   Level 07   Game Over",
                                            "Main Menu   Single Player   View High Score"};
        const int th = text_height(f);
        int w = tag_w;
        for (const char *l : lines)
            w = std::max(w, 2 * text_length(f, l));
        // Together with the newline() after the caption, this gives the font a row of its own.
        c.newline();
        c.place(w, 2 * th * 5 + 12, cx, cy);
        // The lines are drawn at 1x here, as textout_ex can't scale, and doubled onto the sheet
        // below. w is at least twice the longest line, so half of it holds each line; the extra 1
        // makes up for an odd tag width.
        BITMAP *tmp = create_bitmap(w / 2 + 1, th * 5);
        // Filling with the mask colour lets stretch_sprite carry over the glyphs alone.
        clear_to_color(tmp, bitmap_mask_color(tmp));
        for (int i = 0; i < 5; i++)
            textout_ex(tmp, f, lines[i], 0, i * th, i < 3 ? makecol(255, 255, 255) : makecol(0, 255, 0), -1);
        stretch_sprite(c.sheet, tmp, cx, cy, 2 * tmp->w, 2 * tmp->h);
        destroy_bitmap(tmp);
        char info[96];
        std::snprintf(info, sizeof info, "%s (height %d)", tag, th);
        label(c, cx, cy + 2 * th * 5 + 3, info);
        c.newline();
    } else if (d->type == DAT_PALETTE) {
        const RGB *p = static_cast<const RGB *>(d->dat);
        c.place(16 * 8, 16 * 8 + 12, cx, cy);
        // Entry i sits in column i % 16 and row i / 16. Palette components run from 0 to 63, so 63
        // is shown as 255 and 32 as 129.
        for (int i = 0; i < 256; i++)
            rectfill(c.sheet, cx + (i % 16) * 8, cy + (i / 16) * 8, cx + (i % 16) * 8 + 7, cy + (i / 16) * 8 + 7,
                     makecol(p[i].r * 255 / 63, p[i].g * 255 / 63, p[i].b * 255 / 63));
        label(c, cx, cy + 16 * 8 + 3, tag);
    } else {
        // Text objects (ANIM and filler): their first lines.
        std::string text(static_cast<const char *>(d->dat), size_t(d->size));
        std::vector<std::string> lines;
        size_t at = 0;
        // Takes eight lines at most. A closing newline adds no empty line, since at then equals
        // the size, while a last line without one is still taken. Empty text leaves a cell with
        // only its caption.
        while (at < text.size() && lines.size() < 8) {
            size_t nl = text.find('\n', at);
            if (nl == std::string::npos)
                nl = text.size();
            lines.push_back(text.substr(at, nl - at));
            at = nl + 1;
        }
        int w = tag_w;
        for (const std::string &l : lines)
            w = std::max(w, text_length(font, l.c_str()));
        c.place(w, int(lines.size()) * 10 + 12, cx, cy);
        for (size_t i = 0; i < lines.size(); i++)
            textout_ex(c.sheet, font, lines[i].c_str(), cx, cy + int(i) * 10, makecol(230, 200, 120), -1);
        label(c, cx, cy + int(lines.size()) * 10 + 3, tag);
    }
}

}  // namespace

namespace {

// The cast is unchecked, so i has to be the index of a bitmap, not of a sound, font or text.
BITMAP *obj(DATAFILE *d, int i) { return static_cast<BITMAP *>(d[i].dat); }

// A 640×480 moment of the asteroid game: stars, rocks in their three sizes,
// both ships, a bullet of every gun, exhaust, a power-up and the display.
void preview_shooter(Cursor &c, DATAFILE *demo, DATAFILE *weapons, DATAFILE *health, DATAFILE *laser)
{
    int cx, cy;
    c.newline();
    c.place(640, 480 + 12, cx, cy);
    // A sub-bitmap shares the sheet's pixels but has its own origin and clipping, so the scene can
    // use screen coordinates without spilling into other cells.
    BITMAP *v = create_sub_bitmap(c.sheet, cx, cy, 640, 480);
    clear_to_color(v, makecol(0, 0, 0));
    unsigned seed = 7;
    auto rnd = [&seed](int n) {
        // The fixed seed makes the scene repeatable. The result comes from the upper 16 bits,
        // because the low bits of such a generator repeat after short cycles. The first call gives
        // 52332, and 52332 % 196 = 0, so the first star has the darkest grey, 60.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int i = 0; i < 60; i++) {
        const int g = 60 + rnd(196);
        putpixel(v, rnd(640), rnd(480), makecol(g, g, g));
    }
    struct Rock {
        int type, size, x, y, angle;
    };
    const Rock rocks[] = {{0, 0, 120, 150, 20}, {1, 1, 480, 120, 90}, {2, 0, 470, 330, 160}, {0, 2, 300, 390, 40},
                          {1, 2, 330, 80, 200},  {2, 1, 90, 360, 60},  {0, 1, 560, 430, 10}};
    for (const Rock &r : rocks) {
        // The type is added to the first rock's index, so the three rock bitmaps have to stay
        // consecutive in demo.dat.
        BITMAP *m = obj(demo, DEMO_ASTEROID_A + r.type);
        const int w = r.size == 0 ? 2 * m->w : r.size == 1 ? m->w : m->w / 2;
        const int h = r.size == 0 ? 2 * m->h : r.size == 1 ? m->h : m->h / 2;
        BITMAP *t = create_bitmap(w, h);
        // stretch_blit copies mask pixels like any others, so the scaled rock keeps the
        // transparent surround that rotate_sprite skips.
        stretch_blit(m, t, 0, 0, m->w, m->h, 0, 0, w, h);
        // Allegro counts 256 steps to a full turn, so an angle of 160 is 225 degrees. Taking off
        // half the size puts the rock's centre at r.x, r.y.
        rotate_sprite(v, t, r.x - w / 2, r.y - h / 2, ftofix(double(r.angle)));
        destroy_bitmap(t);
    }
    set_add_blender(128, 128, 128, 255);
    BITMAP *smoke = obj(demo, DEMO_SMOKE), *dust = obj(demo, DEMO_DUST);
    for (int i = 0; i < 7; i++) {
        // The last argument is the strength of the added light. It falls from 220 to 52 over the
        // seven puffs as they trail down and to the left.
        set_add_blender(0, 0, 0, 220 - i * 28);
        draw_trans_sprite(v, smoke, 270 - smoke->w / 2 - i * 2, 262 + i * 9 - smoke->h / 2);
    }
    for (int i = 0; i < 14; i++) {
        set_add_blender(0, 0, 0, 255 - i * 10);
        draw_trans_sprite(v, dust, 170 + rnd(60) - 30, 175 + rnd(60) - 30);
    }
    rotate_sprite(v, obj(demo, DEMO_SHIP_PLAYER1), 270 - 16, 240 - 16, ftofix(-10.0));
    rotate_sprite(v, obj(demo, DEMO_SHIP_PLAYER2), 420 - 16, 250 - 16, ftofix(230.0));
    for (int i = 0; i < 4; i++)  // normal gun and rapid fire, drawn plainly
        rotate_sprite(v, obj(weapons, i % 2), 262 - i * 10, 200 - i * 26, ftofix(-10.0));
    for (int level = 0; level < 3; level++) {
        set_add_blender(0, 0, 0, 255 - level * 40);
        // build_weapons puts the shot bitmaps ahead of the sounds, so the low indices are
        // pictures: 0 and 1 above, 2 to 4 here.
        BITMAP *b = obj(weapons, 2 + level);
        for (int k = 0; k < 3; k++)
            draw_trans_sprite(v, b, 380 - level * 14 + k * 4, 190 - k * 30 - level * 8);
    }
    // Object 0 of a power-up bank is its ANIM text, so index 1 is FRAME0 and index 3 below is
    // FRAME2.
    draw_sprite(v, obj(health, 1), 600, 240);
    draw_sprite(v, obj(laser, 3), 40, 60);
    solid_mode();
    FONT *f = static_cast<FONT *>(demo[DEMO_DIGITFONT].dat);
    const int th = text_height(f);
    for (int p = 0; p < 2; p++) {
        const int X = p * 320, Y = 1;
        char t[32];
        std::snprintf(t, sizeof t, "Player %i", p + 1);
        textout_ex(v, f, t, X, Y, makecol(0, 255, 0), -1);
        std::snprintf(t, sizeof t, "%05i", p ? 1275 : 420);
        textout_right_ex(v, f, t, X + 280, Y, makecol(0, 255, 0), -1);
        textout_ex(v, font, "Shields", X, Y + 27, makecol(255, 255, 255), -1);
        // Five blocks at a pitch of 44 pixels, each 43 wide, leave one dark column between
        // neighbours. The first two are yellow for player 1, the first one for player 2.
        for (int k = 0; k < 5; k++)
            rectfill(v, X + 60 + 44 * k, Y + 27, X + 102 + 44 * k, Y + 35,
                     k < (p ? 1 : 2) ? makecol(255, 255, 0) : makecol(0, 255, 0));
        if (p == 0) {
            textout_ex(v, font, "Ammo", X, Y + 42, makecol(255, 255, 255), -1);
            for (int k = 0; k < 7; k++)
                rectfill(v, X + 60 + 22 * k, Y + 42, X + 80 + 22 * k, Y + 50, makecol(255, 0, 0));
        }
    }
    textout_centre_ex(v, f, "Level 03", 320, 240 - th / 2 - 120, makecol(255, 255, 255), -1);
    // This frees the view only; the pixels stay in the sheet. The caption goes on the sheet itself
    // because row 483 lies below the view and would be clipped there.
    destroy_bitmap(v);
    label(c, cx, cy + 483, "preview: a moment of the asteroid game (640x480, 1x)");
}

// The main menu: the name in bullet dots, its waving copy, the box with its items.
void preview_menu(Cursor &c, DATAFILE *demo)
{
    int cx, cy;
    // Without a newline() first, this cell lands to the right of the shooter's preview.
    c.place(640, 480 + 12, cx, cy);
    BITMAP *v = create_sub_bitmap(c.sheet, cx, cy, 640, 480);
    clear_to_color(v, makecol(0, 0, 0));
    for (int i = 0; i < 100; i++) {
        // r runs from -320 to 319, and a negative radius puts the star on the opposite side. Star
        // 0 has r = -320 and a = 0, which gives 0, 240. Stars above or below the view are clipped.
        const double a = i * 2.399, r = (i * 37) % 640 - 320;
        putpixel(v, int(r * std::cos(a) + 320), int(r * std::sin(a) + 240), makecol(192, 192, 192));
    }
    // Four characters of the built-in 8x8 font fill 32 by 8 pixels exactly. The bitmap is cleared
    // to 0, so any other pixel value below marks a lit dot.
    BITMAP *logo = create_bitmap(32, 8);
    clear_to_color(logo, 0);
    textout_ex(logo, font, "Ruvo", 0, 0, makecol(255, 255, 255), -1);
    BITMAP *dot = obj(demo, DEMO_BULLET);
    // The blender is global state, still at the last strength preview_shooter set, so it is set
    // again before the dots are drawn.
    set_add_blender(128, 128, 128, 255);
    for (int py = 0; py < 8; py++)
        for (int px = 0; px < 32; px++)
            if (getpixel(logo, px, py)) {
                const int left = px * dot->w - (32 * dot->w) / 2 + 320, top = py * dot->h + 10;
                draw_trans_sprite(v, dot, left, top);
                // The second copy shifts each row by its own amount: sin(1.3) * 10 moves the top
                // row 9 pixels right, while the bottom row works out at 0.
                draw_trans_sprite(v, dot, left + int(std::sin(1.3 + py * 3.14159 / 12) * 10), top);
            }
    destroy_bitmap(logo);
    FONT *f = static_cast<FONT *>(demo[DEMO_DIGITFONT].dat);
    const int th = text_height(f), x = 150, y = 200, w = 340, h = 260;
    const int fg = makecol(255, 255, 255), half = makecol(127, 127, 127);
    static const char *const items[] = {"Main Menu", "Single Player", "Two Players", "Configure",
                                        "View High Score", "Credits", "Quit"};
    rect(v, x, y, x + w - 1, y + h - 1, half);
    textout_ex(v, f, items[0], x + 5, y + 5, fg, -1);
    hline(v, x + 5, y + th + 7, x + w - 5, fg);
    hline(v, x + 5, y + th + 8, x + w - 5, half);
    // Item 0 is the heading drawn above, so the list starts at 1. Row 2 gets a double frame as the
    // selected item. With a 20 pixel high font its frame spans rows 264 to 287 and its text starts
    // at 269.
    for (int i = 1; i < 7; i++) {
        if (i == 2) {
            rect(v, x + 5, y + i * (th + 4) + 16, x + w - 6, y + (i + 1) * (th + 4) + 15, makecol(255, 0, 0));
            rect(v, x + 6, y + i * (th + 4) + 17, x + w - 7, y + (i + 1) * (th + 4) + 14, makecol(255, 255, 0));
        }
        textout_centre_ex(v, f, items[i], x + w / 2, y + i * (th + 4) + 21, fg, -1);
    }
    textout_right_ex(v, font, "Ruvo  v1.30-beta - Brenjat 2001", 639, 479 - 16, fg, -1);
    destroy_bitmap(v);
    label(c, cx, cy + 483, "preview: the main menu (640x480, 1x)");
}

// The landing game's flight over the pad, at 2x.
void preview_lander(Cursor &c, DATAFILE *lander)
{
    int cx, cy;
    c.newline();
    c.place(640, 480 + 12, cx, cy);
    BITMAP *b = create_bitmap(320, 240);
    // The background is an opaque copy and has to come first; the sprites after it are drawn over
    // it in order.
    blit(obj(lander, 0), b, 0, 0, 0, 0, 320, 240);
    draw_sprite(b, obj(lander, 9), 150, 150);
    draw_sprite(b, obj(lander, 5), 153, 164);
    draw_sprite(b, obj(lander, 7), 146, 155);
    draw_sprite(b, obj(lander, 1), 40, 188);
    textprintf_ex(b, font, 0, 0, makecol(255 - 180, 180, 0), -1, "Fuel:  %d", 360);
    textprintf_ex(b, font, 0, 12, makecol(255, 0, 0), -1, "Lives: %d", 2);
    stretch_blit(b, c.sheet, 0, 0, 320, 240, cx, cy, 640, 480);
    destroy_bitmap(b);
    label(c, cx, cy + 483, "preview: a flight of the landing game (320x240 at 2x)");
}

// The title screen and the prologue's story backdrop, at 2x.
void preview_lander_story(Cursor &c, DATAFILE *lander)
{
    int cx, cy;
    c.place(640, 480 + 12, cx, cy);
    BITMAP *b = create_bitmap(320, 240);
    blit(obj(lander, 0), b, 0, 0, 0, 0, 320, 240);
    draw_sprite(b, obj(lander, 12), 87, 20);
    draw_sprite(b, obj(lander, 9), 126, 196);
    // Each word is drawn twice, first in a dark colour one pixel right and down as a shadow, then
    // in its own colour on top.
    textout_centre_ex(b, font, "Start", 161, 201, makecol(125, 0, 0), -1);
    textout_centre_ex(b, font, "Start", 160, 200, makecol(255, 0, 0), -1);
    textout_centre_ex(b, font, "Quit", 161, 217, 0, -1);
    textout_centre_ex(b, font, "Quit", 160, 216, makecol(50, 50, 50), -1);
    // The title screen has to reach the sheet before b is painted over with the second scene.
    stretch_blit(b, c.sheet, 0, 0, 320, 240, cx, cy, 640, 480);
    // The story backdrop beside it, in the lower half: tiled corner, portrait, text.
    for (int y = 0; y < 240; y += 100)
        for (int x = 0; x < 320; x += 100)
            blit(obj(lander, 0), b, 220, 0, x, y, 100, 100);
    // Source and target are both 73 by 100, so the picture is copied at 1:1, without masking.
    stretch_blit(obj(lander, 10), b, 0, 0, 73, 100, 13, 25, 73, 100);
    draw_sprite(b, obj(lander, 9), 148, 102);
    draw_sprite(b, obj(lander, 6), 151, 116);
    textout_ex(b, font, "This is Commodore, I am running low", 5, 150, makecol(255, 255, 255), -1);
    textout_ex(b, font, "on fuel.  I'm going to try to land", 5, 160, makecol(255, 255, 255), -1);
    // The title screen's cell ends at 1304, so this one wraps to the start of a new row. cx and cy
    // are overwritten, which ties the caption below to the prologue.
    c.place(640, 480 + 12, cx, cy);
    stretch_blit(b, c.sheet, 0, 0, 320, 240, cx, cy, 640, 480);
    destroy_bitmap(b);
    label(c, cx, cy + 483, "preview: the prologue on the tiled backdrop (320x240 at 2x)");
}

// The shooter's sprites as an 8-bit display shows them: each pixel through the
// palette's colour table (magenta forced to index 0, the mask), drawn masked.
void preview_8bit(Cursor &c, DATAFILE *demo, DATAFILE *const banks[3], DATAFILE *weapons)
{
    const RGB *pal = static_cast<const RGB *>(demo[DEMO_GAMEPAL].dat);
    static RGB_MAP table;
    create_rgb_table(&table, pal, nullptr);
    // This slot stands for all colours with red and blue of 248 or more and green below 8, as the
    // table keeps 5 bits a component.
    table.data[31][0][31] = 0;
    std::vector<BITMAP *> list;
    for (int i : {DEMO_ASTEROID_A, DEMO_ASTEROID_B, DEMO_ASTEROID_C, DEMO_BULLET, DEMO_DUST, DEMO_SMOKE,
                  DEMO_SHIP_PLAYER1, DEMO_SHIP_PLAYER2})
        list.push_back(obj(demo, i));
    for (int k = 0; k < 3; k++)
        list.push_back(obj(banks[k], 1));
    for (int i = 0; i < 5; i++)
        list.push_back(obj(weapons, i));
    c.newline();
    label(c, c.x, c.y, "the same sprites in 8-bit colour through GAMEPAL (index 0 shown as the background)");
    // The heading is not a cell, so y is moved past it by hand. The sprites below carry no
    // captions and reserve just their doubled size.
    c.y += 12;
    for (BITMAP *src : list) {
        int cx, cy;
        c.place(2 * src->w, 2 * src->h, cx, cy);
        const int mask = bitmap_mask_color(src);
        for (int y = 0; y < src->h; y++)
            for (int x = 0; x < src->w; x++) {
                const int p = getpixel(src, x, y);
                const int i = p == mask ? 0 : table.data[getr24(p) >> 3][getg24(p) >> 3][getb24(p) >> 3];
                if (i != 0)
                    rectfill(c.sheet, cx + 2 * x, cy + 2 * y, cx + 2 * x + 1, cy + 2 * y + 1,
                             makecol(pal[i].r * 255 / 63, pal[i].g * 255 / 63, pal[i].b * 255 / 63));
            }
    }
}

}  // namespace

bool draw_contact_sheet(const std::string &bin, const std::string &png)
{
    static const char *const files[] = {"lander.dat",      "data/demo.dat",  "data/health.dat",
                                        "data/rapid.dat",  "data/laser.dat", "data/weapons.dat"};
    constexpr int NFILES = 6;
    // Depth and conversion have to be set before any load, so that load_datafile turns the
    // pictures into 32-bit bitmaps. makecol follows the same depth.
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
    // The height is an upper limit. Drawing below row 6000 is clipped, and the unused part is cut
    // off before saving.
    BITMAP *sheet = create_bitmap(SHEET_W, 6000);
    if (!sheet)
        return false;
    clear_to_color(sheet, makecol(16, 16, 24));
    Cursor c{sheet};
    // All entries start as null, and a file that fails to load leaves its entry null, which the
    // cleanup loop relies on.
    DATAFILE *dats[NFILES] = {};
    bool ok = true;
    for (int k = 0; k < NFILES; k++) {
        const std::string path = bin + "/" + files[k];
        dats[k] = load_datafile(path.c_str());
        if (!dats[k]) {
            std::fprintf(stderr, "datagen: cannot load %s for the sheet\n", path.c_str());
            // A missing file doesn't stop the sheet. The other files are still drawn and saved,
            // but the previews are left out and the function returns false.
            ok = false;
            continue;
        }
        c.newline();
        textout_ex(sheet, font, files[k], c.x, c.y, makecol(255, 220, 90), -1);
        c.y += 14;
        for (int i = 0; dats[k][i].type != DAT_END; i++)
            draw_object(c, i, &dats[k][i]);
    }
    if (ok) {
        // The numbers follow the order of files above, so reordering that list means changing
        // these calls too.
        DATAFILE *banks[3] = {dats[2], dats[3], dats[4]};
        preview_8bit(c, dats[1], banks, dats[5]);
        preview_shooter(c, dats[1], dats[5], dats[2], dats[4]);
        preview_menu(c, dats[1]);
        preview_lander(c, dats[0]);
        preview_lander_story(c, dats[0]);
    }
    for (DATAFILE *d : dats)
        if (d)
            unload_datafile(d);
    c.newline();
    // newline() has moved y below the last row, so the cut keeps all rows plus a margin, limited
    // to the sheet's real height.
    BITMAP *cut = create_sub_bitmap(sheet, 0, 0, SHEET_W, std::min(c.y + GAP, sheet->h));
    const std::string bmp = png + ".bmp";
    // save_bitmap picks the format from the extension, which is why .bmp is appended: out.png goes
    // through out.png.bmp. It returns 0 on success.
    bool written = save_bitmap(bmp.c_str(), cut, nullptr) == 0;
    destroy_bitmap(cut);
    destroy_bitmap(sheet);
    if (written) {
        const std::string cmd = "convert '" + bmp + "' '" + png + "'";
        written = std::system(cmd.c_str()) == 0;
    }
    // The intermediate file is removed whether or not the conversion worked.
    std::remove(bmp.c_str());
    return ok && written;
}
