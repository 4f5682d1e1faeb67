// The pixel collision test against a brute-force reference on random sprites in
// every colour depth, plus the cases the reference cannot show: rectangles that
// do not overlap are refused without reading a pixel, and nothing is cached.
#include "ppcol.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

// Per pixel of sprite 1, through getpixel: the position it covers, whether
// sprite 2 covers it too, and both pixels against sprite 1's mask colour.
int reference(BITMAP *a, BITMAP *b, int x1, int y1, int x2, int y2)
{
    const int mask = bitmap_mask_color(a);
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++) {
            long long bx = (long long)x1 + x - x2, by = (long long)y1 + y - y2;
            if (bx < 0 || by < 0 || bx >= b->w || by >= b->h)
                continue;
            if (getpixel(a, x, y) != mask && getpixel(b, (int)bx, (int)by) != mask)
                return 1;
        }
    return 0;
}

int value_bits(int depth)
{
    return depth == 8 ? 8 : depth == 24 ? 24 : depth == 32 ? 32 : 16;
}

// A pixel that is not the mask colour but may be close to it: one bit off,
// or (at 32 bits) the mask with an alpha byte.
int near_mask(std::mt19937 &rng, int depth, int mask)
{
    int bits = value_bits(depth);
    switch (rng() % 3) {
    case 0: return (int)((unsigned)mask ^ (1u << (rng() % bits)));
    case 1:
        if (depth == 32)
            return (int)((unsigned)mask | ((unsigned)(1 + rng() % 255) << 24));
        return (int)((unsigned)mask ^ (1u << (bits - 1)));
    default: {
        unsigned v = bits == 32 ? (unsigned)rng() : (unsigned)rng() & ((1u << bits) - 1);
        return v == (unsigned)mask ? (int)(v ^ 1u) : (int)v;
    }
    }
}

// Sprites, some of them sub-bitmaps of a larger bitmap full of solid pixels,
// so that reading outside a sprite's own area shows as a wrong answer.
struct SPRITES {
    std::vector<BITMAP *> made;
    ~SPRITES()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            destroy_bitmap(*it);
    }

    BITMAP *random(std::mt19937 &rng, int depth)
    {
        int w = 1 + (int)(rng() % 100), h = 1 + (int)(rng() % 70);
        BITMAP *s;
        if (rng() % 3 == 0) {
            BITMAP *parent = create_bitmap_ex(depth, w + 9, h + 5);
            made.push_back(parent);
            clear_to_color(parent, near_mask(rng, depth, bitmap_mask_color(parent)));
            s = create_sub_bitmap(parent, (int)(rng() % 10), (int)(rng() % 6), w, h);
        } else {
            s = create_bitmap_ex(depth, w, h);
        }
        made.push_back(s);
        const int mask = bitmap_mask_color(s);
        // Percentages of mask pixels; -1: a single solid pixel, so that a hit
        // can lie in any one row or column of the overlap alone.
        static const int holes_percent[] = { 0, 50, 90, 99, 100, -1 };
        int holes = holes_percent[rng() % 6];
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                putpixel(s, x, y, holes < 0 || (int)(rng() % 100) < holes ? mask : near_mask(rng, depth, mask));
        if (holes < 0)
            putpixel(s, (int)(rng() % w), (int)(rng() % h), near_mask(rng, depth, mask));
        return s;
    }
};

// Where sprite 2 goes relative to sprite 1, for each class of placement.
void place(std::mt19937 &rng, int cls, BITMAP *a, BITMAP *b, int &dx, int &dy)
{
    auto span = [&](int lo, int hi) { return lo + (int)(rng() % (unsigned)(hi - lo + 1)); };
    switch (cls) {
    case 0: // apart, on one side or the other
        dx = rng() % 2 ? a->w + span(1, 50) : -b->w - span(1, 50);
        dy = span(-b->h - 20, a->h + 20);
        break;
    case 1: // edges touching from outside, or overlapping by one column or row
        if (rng() % 2) {
            dx = rng() % 2 ? a->w - (int)(rng() % 2) : -b->w + (int)(rng() % 2);
            dy = span(-b->h + 1, a->h - 1);
        } else {
            dy = rng() % 2 ? a->h - (int)(rng() % 2) : -b->h + (int)(rng() % 2);
            dx = span(-b->w + 1, a->w - 1);
        }
        break;
    case 2: // one inside the other, as far as their sizes allow
        dx = a->w >= b->w ? span(0, a->w - b->w) : -span(0, b->w - a->w);
        dy = a->h >= b->h ? span(0, a->h - b->h) : -span(0, b->h - a->h);
        break;
    default: // any overlap
        dx = span(-b->w + 1, a->w - 1);
        dy = span(-b->h + 1, a->h - 1);
        break;
    }
}

// Two sprites, each filled with one colour, freed when the test ends.
struct PAIR {
    BITMAP *a, *b;
    PAIR(int depth_a, int wa, int ha, int fill_a, int depth_b, int wb, int hb, int fill_b)
        : a(create_bitmap_ex(depth_a, wa, ha)), b(create_bitmap_ex(depth_b, wb, hb))
    {
        clear_to_color(a, fill_a);
        clear_to_color(b, fill_b);
    }
    ~PAIR()
    {
        destroy_bitmap(a);
        destroy_bitmap(b);
    }
};

} // namespace

TEST(PixelCollision, AgreesWithReference)
{
    const int depths[] = { 8, 15, 16, 24, 32 };
    std::mt19937 rng(2105);
    for (int depth : depths) {
        SCOPED_TRACE(depth);
        int hits = 0, misses = 0;
        for (int round = 0; round < 800; round++) {
            SPRITES sprites;
            BITMAP *a = sprites.random(rng, depth);
            BITMAP *b = sprites.random(rng, depth);
            for (int cls = 0; cls < 4; cls++) {
                int dx, dy;
                place(rng, cls, a, b, dx, dy);
                // Sprite 1 at a positive, a negative or an extreme corner.
                static const int bases[][2] = { { 100, 40 }, { -60, -35 }, { -5, 3 }, { INT_MAX - 80, INT_MIN + 20 } };
                const int *base = bases[rng() % 4];
                int x1 = base[0], y1 = base[1];
                long long x2 = (long long)x1 + dx, y2 = (long long)y1 + dy;
                if (x2 < INT_MIN || x2 > INT_MAX || y2 < INT_MIN || y2 > INT_MAX)
                    x1 = 0, y1 = 0, x2 = dx, y2 = dy;
                int want = reference(a, b, x1, y1, (int)x2, (int)y2);
                int got = check_pp_collision_normal(a, b, x1, y1, (int)x2, (int)y2);
                ASSERT_EQ(got != 0, want != 0) << "class " << cls << ": " << a->w << "x" << a->h << " at (" << x1
                                               << ", " << y1 << "), " << b->w << "x" << b->h << " at (" << x2 << ", "
                                               << y2 << ")";
                (want ? hits : misses)++;
            }
        }
        // Both answers must be well represented, or the comparison shows little.
        EXPECT_GT(hits, 300);
        EXPECT_GT(misses, 300);
    }
}

// One pixel over one pixel: whole values decide, never a part of them.
TEST(PixelCollision, WholePixelValues)
{
    struct {
        int depth;
        unsigned a, b;
        int expect;
    } cases[] = {
        { 8, 0, 5, 0 },
        { 8, 1, 255, 1 },
        { 15, 0x7C1F, 0x1234, 0 },
        { 15, 0xFC1F, 0x1234, 1 },  // the mask with the unused top bit set
        { 16, 0xF81F, 0xF81E, 0 },
        { 16, 0xF81E, 0x0001, 1 },
        { 24, 0xFF00FF, 0xFF00FF, 0 },
        { 24, 0xFF01FF, 0x7F00FF, 1 },
        { 32, 0xFF00FF, 0x123456, 0 },
        { 32, 0xFFFF00FF, 0x80FF00FF, 1 }, // the mask colour with alpha is not the mask
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.depth);
        PAIR s(c.depth, 1, 1, (int)c.a, c.depth, 1, 1, (int)c.b);
        EXPECT_EQ(check_pp_collision_normal(s.a, s.b, 7, 9, 7, 9) != 0, c.expect != 0);
        EXPECT_EQ(check_pp_collision_normal(s.b, s.a, 7, 9, 7, 9) != 0, c.expect != 0);
    }
}

// Rectangles that only touch, or lie apart, are refused before any row is
// read: the sprites' row pointers are cleared while the test runs.
TEST(PixelCollision, NoOverlapReadsNothing)
{
    PAIR s(32, 20, 10, 0x123456, 32, 8, 6, 0x654321);
    BITMAP *a = s.a, *b = s.b;
    ASSERT_NE(check_pp_collision_normal(a, b, 0, 0, 19, 9), 0);
    std::vector<unsigned char *> rows_a(a->line, a->line + a->h), rows_b(b->line, b->line + b->h);
    for (int y = 0; y < a->h; y++)
        a->line[y] = nullptr;
    for (int y = 0; y < b->h; y++)
        b->line[y] = nullptr;
    const int places[][4] = {
        { 0, 0, 20, 0 },   // right edge touching
        { 0, 0, -8, 3 },   // left edge touching
        { 0, 0, 5, 10 },   // bottom edge touching
        { 0, 0, 5, -6 },   // top edge touching
        { 0, 0, 20, 10 },  // corner touching
        { -300, -200, 400, 100 },
        { INT_MAX - 5, 0, INT_MIN, 0 },
        { 0, INT_MIN, 0, INT_MAX - 3 },
    };
    for (const auto &p : places)
        EXPECT_EQ(check_pp_collision_normal(a, b, p[0], p[1], p[2], p[3]), 0)
            << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
    EXPECT_EQ(check_pp_collision_normal(nullptr, b, 0, 0, 0, 0), 0);
    EXPECT_EQ(check_pp_collision_normal(a, nullptr, 0, 0, 0, 0), 0);
    std::copy(rows_a.begin(), rows_a.end(), a->line);
    std::copy(rows_b.begin(), rows_b.end(), b->line);
}

// A render bitmap redrawn in place is tested as it is now.
TEST(PixelCollision, RedrawnBitmapIsSeenAfresh)
{
    PAIR s(16, 40, 40, MASK_COLOR_16, 16, 40, 40, makecol16(255, 255, 255));
    BITMAP *a = s.a, *b = s.b;
    EXPECT_EQ(check_pp_collision_normal(a, b, 0, 0, 20, 20), 0);
    putpixel(a, 25, 30, makecol16(10, 20, 30));
    EXPECT_NE(check_pp_collision_normal(a, b, 0, 0, 20, 20), 0);
    putpixel(a, 25, 30, bitmap_mask_color(a));
    EXPECT_EQ(check_pp_collision_normal(a, b, 0, 0, 20, 20), 0);
}

// Sprites of different depths are each read in their own format and compared
// with their own mask colour, never past the end of the narrower one's rows.
TEST(PixelCollision, DepthsThatDiffer)
{
    PAIR s(32, 30, 4, 0x00FFFFFF, 8, 30, 4, 0);
    BITMAP *wide = s.a, *narrow = s.b;
    EXPECT_EQ(check_pp_collision_normal(wide, narrow, 0, 0, 0, 0), 0);
    EXPECT_EQ(check_pp_collision_normal(narrow, wide, 0, 0, 0, 0), 0);
    putpixel(narrow, 29, 3, 9);
    EXPECT_NE(check_pp_collision_normal(wide, narrow, 0, 0, 0, 0), 0);
    EXPECT_NE(check_pp_collision_normal(narrow, wide, 0, 0, 0, 0), 0);
}
