// The 8-bit game palette: index 0 black (the 8-bit mask), a fixed set of
// interface colours, a coarse colour cube and a grey ramp for additive mixing,
// and the rest fitted to the art by median cut.
#include "art.h"

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

struct Entry {
    int r, g, b;  // 0..255
    long weight;
};

void collect(BITMAP *bmp, std::map<int, long> &hist)
{
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++) {
            const int c = getpixel(bmp, x, y);
            if (c == bitmap_mask_color(bmp))
                continue;
            // Counted at 6 bits a component, the palette's own precision.
            hist[((getr24(c) >> 2) << 12) | ((getg24(c) >> 2) << 6) | (getb24(c) >> 2)]++;
        }
}

using Box = std::vector<Entry>;

int spread(const Box &box, int axis)
{
    int lo = 255, hi = 0;
    for (const Entry &e : box) {
        const int v = axis == 0 ? e.r : axis == 1 ? e.g : e.b;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    return hi - lo;
}

// Splits the widest box at its weighted median until there are n boxes.
std::vector<Box> median_cut(Box all, size_t n)
{
    std::vector<Box> boxes{std::move(all)};
    while (boxes.size() < n) {
        size_t pick = boxes.size();
        int best = 0;
        for (size_t i = 0; i < boxes.size(); i++) {
            if (boxes[i].size() < 2)
                continue;
            const int s = std::max({spread(boxes[i], 0), spread(boxes[i], 1), spread(boxes[i], 2)});
            if (s > best) {
                best = s;
                pick = i;
            }
        }
        if (pick == boxes.size())
            break;
        Box &box = boxes[pick];
        int axis = 0;
        for (int a = 1; a < 3; a++)
            if (spread(box, a) > spread(box, axis))
                axis = a;
        std::stable_sort(box.begin(), box.end(), [axis](const Entry &p, const Entry &q) {
            return (axis == 0 ? p.r : axis == 1 ? p.g : p.b) < (axis == 0 ? q.r : axis == 1 ? q.g : q.b);
        });
        long total = 0;
        for (const Entry &e : box)
            total += e.weight;
        long run = 0;
        size_t cut = 1;
        for (size_t i = 0; i + 1 < box.size(); i++) {
            run += box[i].weight;
            cut = i + 1;
            if (run * 2 >= total)
                break;
        }
        Box upper(box.begin() + long(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    return boxes;
}

}  // namespace

void make_game_palette(const ShooterArt &art, PALETTE pal)
{
    std::vector<std::array<int, 3>> fixed;
    // Colours the game draws with makecol: texts, bars, the loading screen.
    const int ui[][3] = {{255, 255, 255}, {127, 127, 127}, {192, 192, 192}, {255, 0, 0},   {0, 255, 0},
                         {255, 255, 0},   {192, 0, 0},     {0, 0, 255},     {0, 255, 255}, {255, 128, 0}};
    for (const auto &c : ui)
        fixed.push_back({c[0], c[1], c[2]});
    // A 4-level colour cube and a grey ramp, so additive mixes find a neighbour.
    for (int r = 0; r < 4; r++)
        for (int g = 0; g < 4; g++)
            for (int b = 0; b < 4; b++)
                if (r || g || b)
                    fixed.push_back({r * 85, g * 85, b * 85});
    for (int i = 1; i < 16; i++)
        fixed.push_back({i * 16, i * 16, i * 16});

    std::map<int, long> hist;
    for (BITMAP *b : art.asteroid)
        collect(b, hist);
    for (BITMAP *b : {art.bullet, art.dust, art.smoke, art.ship[0], art.ship[1]})
        collect(b, hist);
    for (const auto *list : {&art.health, &art.rapid, &art.laser})
        for (BITMAP *b : *list)
            collect(b, hist);
    for (const auto &s : art.shots)
        collect(s.second, hist);
    Box all;
    for (const auto &[key, weight] : hist)
        all.push_back({((key >> 12) & 63) * 255 / 63, ((key >> 6) & 63) * 255 / 63, (key & 63) * 255 / 63, weight});

    const size_t room = 255 - fixed.size();
    std::vector<Box> boxes = median_cut(std::move(all), room);
    std::vector<std::array<int, 3>> colours = fixed;
    for (const Box &box : boxes) {
        long w = 0, r = 0, g = 0, b = 0;
        for (const Entry &e : box) {
            w += e.weight;
            r += e.r * e.weight;
            g += e.g * e.weight;
            b += e.b * e.weight;
        }
        if (w > 0)
            colours.push_back({int(r / w), int(g / w), int(b / w)});
    }
    pal[0].r = pal[0].g = pal[0].b = 0;
    pal[0].filler = 0;
    for (int i = 1; i < PAL_SIZE; i++) {
        // Spare entries repeat a dark grey; no entry but 0 is pure black.
        const std::array<int, 3> c = size_t(i - 1) < colours.size() ? colours[size_t(i - 1)] : std::array<int, 3>{8, 8, 8};
        pal[i].r = uint8_t(std::max(c[0] >> 2, 0));
        pal[i].g = uint8_t(std::max(c[1] >> 2, 0));
        pal[i].b = uint8_t(std::max(c[2] >> 2, 0));
        if (pal[i].r == 0 && pal[i].g == 0 && pal[i].b == 0)
            pal[i].b = 1;
        pal[i].filler = 0;
    }
}
