// Painting helpers: noise, colours that survive every colour depth, sprite canvases.
#include "paint.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Supplies the colour arithmetic, noise and sprite canvas that the art modules paint with. Colours
// stay unclamped floats through mix, scale and add, and become clamped 24-bit values only in
// sprite_color or opaque_color, so sums may pass 255 on the way. Noise is hashed from cell
// coordinates and a seed without stored state, so the order of calls doesn't matter.
Rgb mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scale(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }

Rgb add(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

namespace {

// Unsigned arithmetic wraps, so negative coordinates hash well too. The low 24 bits fit a float
// exactly and give 0 to 1, both included.
float lattice(int x, int y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xffffff) / 16777215.0f;
}

int wrap(int v, int period)
{
    if (period <= 0)
        return v;
    // The remainder of a negative number is negative: -1 with period 4 stays -1 and becomes 3.
    v %= period;
    return v < 0 ? v + period : v;
}

int clamp255(float v) { return std::clamp(int(std::lround(v)), 0, 255); }

}  // namespace

float value_noise(float x, float y, uint32_t seed, int period)
{
    // floor, unlike a cast, rounds down below zero: -0.25 lies in cell -1 at 0.75.
    const float fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const int x0 = wrap(ix, period), x1 = wrap(ix + 1, period);
    const int y0 = wrap(iy, period), y1 = wrap(iy + 1, period);
    const float a = lattice(x0, y0, seed), b = lattice(x1, y0, seed);
    const float c = lattice(x0, y1, seed), d = lattice(x1, y1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

float fbm(float x, float y, uint32_t seed, int octaves, int period)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; o++) {
        sum += amp * value_noise(x, y, seed + uint32_t(o) * 101u, period);
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        // The period doubles with the coordinates, so finer octaves tile over the same distance.
        // octaves must be at least 1, or norm is zero.
        period *= 2;
    }
    return sum / norm;
}

BITMAP *new_sprite(int w, int h)
{
    BITMAP *bmp = create_bitmap_ex(24, w, h);
    // A failed allocation returns null to the caller, who otherwise owns the bitmap.
    if (bmp)
        clear_to_color(bmp, bitmap_mask_color(bmp));
    return bmp;
}

int sprite_color(Rgb c)
{
    int r = clamp255(c.r), g = clamp255(c.g), b = clamp255(c.b);
    // For example (250, 5, 245) becomes (250, 16, 245), and (3, 5, 7) becomes (8, 8, 8).
    if (r >= 240 && g < 16 && b >= 240)
        g = 16;
    if (r < 8 && g < 8 && b < 8)
        r = g = b = 8;
    if (r == 128 && g == 0 && b == 0)
        r = 129;
    return makecol24(r, g, b);
}

int opaque_color(Rgb c)
{
    int r = clamp255(c.r);
    const int g = clamp255(c.g), b = clamp255(c.b);
    // (128, 0, 0) is the lander's ground colour: nothing else may hold it.
    if (r == 128 && g == 0 && b == 0)
        r = 129;
    return makecol24(r, g, b);
}

void put(BITMAP *bmp, int x, int y, Rgb c) { putpixel(bmp, x, y, sprite_color(c)); }

bool is_mask(BITMAP *bmp, int x, int y)
{
    // Outside counts as mask, so outline also darkens pixels on the canvas border.
    if (x < 0 || y < 0 || x >= bmp->w || y >= bmp->h)
        return true;
    return getpixel(bmp, x, y) == bitmap_mask_color(bmp);
}

void outline(BITMAP *bmp, float k)
{
    std::vector<int> edge;
    for (int y = 0; y < bmp->h; y++)
        for (int x = 0; x < bmp->w; x++)
            if (!is_mask(bmp, x, y) &&
                (is_mask(bmp, x - 1, y) || is_mask(bmp, x + 1, y) || is_mask(bmp, x, y - 1) || is_mask(bmp, x, y + 1)))
                edge.push_back(y * bmp->w + x);
    for (int i : edge) {
        // Undoes the packing: at width 146, 300 is column 8 of row 2.
        const int x = i % bmp->w, y = i / bmp->w;
        const int c = getpixel(bmp, x, y);
        put(bmp, x, y, {getr24(c) * k, getg24(c) * k, getb24(c) * k});
    }
}

BITMAP *pixel_art(const std::vector<std::string> &rows, const std::vector<std::pair<char, Rgb>> &colours)
{
    // The first row sets the width, so rows must not be empty; shorter rows end in mask pixels.
    BITMAP *bmp = new_sprite(int(rows[0].size()), int(rows.size()));
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            for (const auto &[key, c] : colours)
                if (rows[y][x] == key)
                    put(bmp, int(x), int(y), c);
    return bmp;
}
