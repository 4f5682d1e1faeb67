// Painting helpers of the generator: a seeded random source, value noise and
// 24-bit sprite canvases whose background is the library's mask colour. Every
// art module (demo_art, lander_art) paints through these.
#ifndef DATAGEN_PAINT_H
#define DATAGEN_PAINT_H

#include <allegro.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A small deterministic random source (xorshift32), so every build paints the same.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 0x9e3779b9u) {}
    uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float uniform() { return float(next() >> 8) / 16777216.0f; }  // [0, 1)
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
};

struct Rgb {
    float r, g, b;  // 0..255
};

Rgb mix(Rgb a, Rgb b, float t);
Rgb scale(Rgb a, float k);
Rgb add(Rgb a, Rgb b);

// Smooth 2D value noise in [0, 1]; period > 0 makes it tile with that period.
float value_noise(float x, float y, uint32_t seed, int period = 0);
// Sum of octaves of value noise in [0, 1].
float fbm(float x, float y, uint32_t seed, int octaves, int period = 0);

// A new 24-bit memory bitmap cleared to the mask colour (magenta).
BITMAP *new_sprite(int w, int h);
// A 24-bit colour for a sprite pixel: clamped, and nudged away from the values
// that turn transparent after conversion (magenta in 15/16 bits, the darkest
// cell of the 8-bit colour table).
int sprite_color(Rgb c);
// Plain clamped 24-bit colour (for backgrounds that are never masked).
int opaque_color(Rgb c);
void put(BITMAP *bmp, int x, int y, Rgb c);
bool is_mask(BITMAP *bmp, int x, int y);
// Darkens every opaque pixel that borders the mask, for a crisp sprite outline.
void outline(BITMAP *bmp, float k);

// A sprite from rows of key characters: '.' is the mask, every other key is
// looked up in the colour table.
BITMAP *pixel_art(const std::vector<std::string> &rows, const std::vector<std::pair<char, Rgb>> &colours);

#endif
