// Bitmap utilities on memory bitmaps: the smoothed rotation's placement and
// direction, the mask colour, and its fallback when the enlarged copy can't
// be made.
#include "gfx.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

const int kSize = 16;           // the sprite is square
const int kX = 10, kY = 7;      // where it is drawn
const int kBackground = 0x123456;

// A sprite of four quadrants: top-left red, top-right green, bottom-right
// blue, bottom-left mask colour, with one white pixel at the top-left corner.
BITMAP *make_quadrant_sprite()
{
    BITMAP *s = create_bitmap_ex(32, kSize, kSize);
    const int half = kSize / 2;
    rectfill(s, 0, 0, half - 1, half - 1, makecol32(255, 0, 0));
    rectfill(s, half, 0, kSize - 1, half - 1, makecol32(0, 255, 0));
    rectfill(s, half, half, kSize - 1, kSize - 1, makecol32(0, 0, 255));
    rectfill(s, 0, half, half - 1, kSize - 1, bitmap_mask_color(s));
    putpixel(s, 0, 0, makecol32(255, 255, 255));
    return s;
}

BITMAP *make_dest()
{
    BITMAP *d = create_bitmap_ex(32, 40, 40);
    clear_to_color(d, kBackground);
    return d;
}

// The pixel of the sprite, or the background where the sprite is masked.
int expected(BITMAP *sprite, int sx, int sy)
{
    int c = getpixel(sprite, sx, sy);
    return c == bitmap_mask_color(sprite) ? kBackground : c;
}

class GfxTest : public ::testing::Test {
protected:
    void SetUp() override { set_color_depth(32); }
    void TearDown() override { GFX_SetTempBitmapMaker(nullptr); }
};

TEST_F(GfxTest, RotationByZeroLandsUnchangedAtXY)
{
    BITMAP *s = make_quadrant_sprite();
    BITMAP *d = make_dest();
    GFX_HQ_RotateSprite(d, s, kX, kY, itofix(0));
    for (int y = 0; y < d->h; y++)
        for (int x = 0; x < d->w; x++) {
            bool inside = x >= kX && x < kX + kSize && y >= kY && y < kY + kSize;
            int want = inside ? expected(s, x - kX, y - kY) : kBackground;
            ASSERT_EQ(getpixel(d, x, y), want) << "at " << x << "," << y;
        }
    destroy_bitmap(d);
    destroy_bitmap(s);
}

TEST_F(GfxTest, QuarterTurnIsClockwiseAboutTheCentre)
{
    BITMAP *s = make_quadrant_sprite();
    BITMAP *d = make_dest();
    GFX_HQ_RotateSprite(d, s, kX, kY, itofix(64));
    // Turned clockwise on the screen (y down), the sprite's pixel (sx, sy)
    // lands at (size-1-sy, sx): the top-left quadrant becomes the top-right.
    for (int sy = 0; sy < kSize; sy++)
        for (int sx = 0; sx < kSize; sx++) {
            int x = kX + kSize - 1 - sy, y = kY + sx;
            ASSERT_EQ(getpixel(d, x, y), expected(s, sx, sy)) << "sprite pixel " << sx << "," << sy;
        }
    EXPECT_EQ(getpixel(d, kX + kSize - 1, kY), makecol32(255, 255, 255));
    destroy_bitmap(d);
    destroy_bitmap(s);
}

TEST_F(GfxTest, AllMaskSpriteDrawsNothing)
{
    BITMAP *s = create_bitmap_ex(32, kSize, kSize);
    clear_to_color(s, bitmap_mask_color(s));
    for (int angle : {0, 30, 64, 128, 200}) {
        BITMAP *d = make_dest();
        GFX_HQ_RotateSprite(d, s, kX, kY, itofix(angle));
        for (int y = 0; y < d->h; y++)
            for (int x = 0; x < d->w; x++)
                ASSERT_EQ(getpixel(d, x, y), kBackground) << "angle " << angle << " at " << x << "," << y;
        destroy_bitmap(d);
    }
    destroy_bitmap(s);
}

BITMAP *no_bitmap(int, int, int)
{
    return nullptr;
}

TEST_F(GfxTest, MissingEnlargedCopyFallsBackToADirectRotation)
{
    BITMAP *s = make_quadrant_sprite();
    BITMAP *d = make_dest();
    BITMAP *direct = make_dest();
    GFX_SetTempBitmapMaker(no_bitmap);
    GFX_HQ_RotateSprite(d, s, kX, kY, itofix(40));
    rotate_sprite(direct, s, kX, kY, itofix(40));
    for (int y = 0; y < d->h; y++)
        for (int x = 0; x < d->w; x++)
            ASSERT_EQ(getpixel(d, x, y), getpixel(direct, x, y)) << "at " << x << "," << y;
    destroy_bitmap(direct);
    destroy_bitmap(d);
    destroy_bitmap(s);
}

TEST_F(GfxTest, BitmapMakersGiveMemoryBitmapsOfTheAskedSize)
{
    // Headless there is no acceleration, so both give memory bitmaps.
    BITMAP *(*const makers[])(int, int) = {GFX_CreateAccelBitmap, GFX_CreateAccelMaskedBitmap};
    for (auto make : makers) {
        BITMAP *b = make(24, 12);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(is_memory_bitmap(b));
        EXPECT_EQ(b->w, 24);
        EXPECT_EQ(b->h, 12);
        EXPECT_EQ(bitmap_color_depth(b), 32);
        destroy_bitmap(b);
    }
}

TEST_F(GfxTest, ModesOutOfRangeNeverReachTheLibrary)
{
    struct Case {
        int w, h, depth;
        bool fits;
    };
    const Case cases[] = {
        {640, 480, 32, true},           {1, 1, 8, true},
        {GFX_MAX_SIDE, GFX_MAX_SIDE, 32, true},
        {0, 480, 32, false},            {640, 0, 32, false},
        {-1, 480, 32, false},           {640, -1, 32, false},
        {GFX_MAX_SIDE + 1, 480, 32, false}, {640, GFX_MAX_SIDE + 1, 32, false},
        {65536, 480, 32, false},        {640, 70000, 32, false},
        {INT_MAX, INT_MAX, 32, false},  {INT_MIN, 480, 32, false},
        {640, 480, 15, true},           {640, 480, 16, true},
        {640, 480, 24, true},           {640, 480, 0, false},
        {640, 480, 7, false},           {640, 480, 9, false},
        {640, 480, 13, false},          {640, 480, 31, false},
        {640, 480, 33, false},          {640, 480, -32, false},
        {640, 480, -8, false},          {640, 480, 64, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << "x" << c.depth);
        EXPECT_EQ(GFX_ModeFits(c.w, c.h, c.depth), c.fits);
        // The headless system offers no mode at all, so every call fails;
        // only a mode in range may reach the library and set its depth.
        set_color_depth(16);
        EXPECT_EQ(GFX_Init(c.w, c.h, c.depth), -1);
        EXPECT_EQ(get_color_depth(), c.fits ? c.depth : 16);
    }
}

TEST_F(GfxTest, InitWithoutADisplayFailsAndShutdownClearsBackBuffer)
{
    // The headless system offers no graphics mode, so the mode can't be set.
    EXPECT_EQ(GFX_Init(640, 480, 32), -1);
    BITMAP *b = create_bitmap(4, 4);
    BackBuffer = b;
    EXPECT_EQ(GFX_Shutdown(), 0);
    EXPECT_EQ(BackBuffer, nullptr);
    destroy_bitmap(b);
}

}  // namespace
