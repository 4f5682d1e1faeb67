// Draws the contact sheet in 32-bit colour and hands it to ImageMagick.
#include "sheet.h"

#include <allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int SHEET_W = 1400;
constexpr int GAP = 12;

struct Cursor {
    BITMAP *sheet;
    int x = GAP, y = GAP, row_h = 0;
    // Reserves a w×h cell, wrapping to a new row when the line is full.
    void place(int w, int h, int &cx, int &cy)
    {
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

void draw_object(Cursor &c, int index, const DATAFILE *d, const PALETTE pal)
{
    int cx, cy;
    char tag[80];
    std::snprintf(tag, sizeof tag, "%d %s", index, object_name(d).c_str());
    const int tag_w = text_length(font, tag);
    if (d->type == DAT_BITMAP) {
        BITMAP *b = static_cast<BITMAP *>(d->dat);
        const int w = std::max(2 * b->w, tag_w), h = 2 * b->h + 12;
        c.place(w, h, cx, cy);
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
            for (unsigned long i = n * unsigned(x) / w; i < n * unsigned(x + 1) / w; i++) {
                const int v = s->bits == 8 ? static_cast<const uint8_t *>(s->data)[i] * 257
                                           : static_cast<const uint16_t *>(s->data)[i];
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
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
        c.newline();
        c.place(w, 2 * th * 5 + 12, cx, cy);
        BITMAP *tmp = create_bitmap(w / 2 + 1, th * 5);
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
        for (int i = 0; i < 256; i++)
            rectfill(c.sheet, cx + (i % 16) * 8, cy + (i / 16) * 8, cx + (i % 16) * 8 + 7, cy + (i / 16) * 8 + 7,
                     makecol(p[i].r * 255 / 63, p[i].g * 255 / 63, p[i].b * 255 / 63));
        label(c, cx, cy + 16 * 8 + 3, tag);
    } else {
        // Text objects (ANIM and filler): their first lines.
        std::string text(static_cast<const char *>(d->dat), size_t(d->size));
        std::vector<std::string> lines;
        size_t at = 0;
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
    (void)pal;
}

}  // namespace

bool draw_contact_sheet(const std::string &bin, const std::string &png)
{
    static const char *const files[] = {"lander.dat",      "data/demo.dat",  "data/health.dat",
                                        "data/rapid.dat",  "data/laser.dat", "data/weapons.dat"};
    set_color_depth(32);
    set_color_conversion(COLORCONV_TOTAL);
    BITMAP *sheet = create_bitmap(SHEET_W, 4000);
    if (!sheet)
        return false;
    clear_to_color(sheet, makecol(16, 16, 24));
    Cursor c{sheet};
    bool ok = true;
    for (const char *name : files) {
        const std::string path = bin + "/" + name;
        DATAFILE *dat = load_datafile(path.c_str());
        if (!dat) {
            std::fprintf(stderr, "datagen: cannot load %s for the sheet\n", path.c_str());
            ok = false;
            continue;
        }
        c.newline();
        textout_ex(sheet, font, name, c.x, c.y, makecol(255, 220, 90), -1);
        c.y += 14;
        const RGB *pal = nullptr;
        for (int i = 0; dat[i].type != DAT_END; i++)
            if (dat[i].type == DAT_PALETTE)
                pal = static_cast<const RGB *>(dat[i].dat);
        for (int i = 0; dat[i].type != DAT_END; i++)
            draw_object(c, i, &dat[i], pal);
        unload_datafile(dat);
    }
    c.newline();
    BITMAP *cut = create_sub_bitmap(sheet, 0, 0, SHEET_W, std::min(c.y + GAP, sheet->h));
    const std::string bmp = png + ".bmp";
    bool written = save_bitmap(bmp.c_str(), cut, nullptr) == 0;
    destroy_bitmap(cut);
    destroy_bitmap(sheet);
    if (written) {
        const std::string cmd = "convert '" + bmp + "' '" + png + "'";
        written = std::system(cmd.c_str()) == 0;
    }
    std::remove(bmp.c_str());
    return ok && written;
}
