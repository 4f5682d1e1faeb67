// The star field and the warp rays: placement, motion, the ray's flight and
// clipping, drawing with its brightness rule, and the marks of every pixel.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "alloc_fault.h"
#include "draw_targets.h"
#include "gamelink.h"
#include "gtime.h"
#include "mark_log.h"
#include "star.h"

namespace {

// Whole pixels as fixed point (itofix shifts, which is undefined for negative values).
fixed fx(int v)
{
    return v * (1 << 16);
}

struct StarField : ::testing::Test {
    MarkLog marks;

    void SetUp() override
    {
        set_color_depth(32);
        GamePaused = 0;
        clear_stars();
    }
    void TearDown() override
    {
        allow_allocations();
        clear_stars();
        GamePaused = 0;
    }
    // A ray on the line of sight through (x, y) at the starting depths.
    RAY *ray_at(float x, float y)
    {
        add_ray();
        RAY *ray = Ray[NumRays - 1];
        ray->near_x = ray->far_x = x;
        ray->near_y = ray->far_y = y;
        return ray;
    }
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            EXPECT_EQ(process_stars(0), 0);
    }
};

TEST_F(StarField, CreationKeepsOffTheCentreAndMovesOutward)
{
    struct Case {
        int x, y, want_x, want_y;
    } cases[] = {
        {320, 240, 315, 235},  // on the centre: up and to the left
        {325, 100, 330, 100},  // right of the centre line: further right
        {311, 249, 306, 254},
        {329, 231, 334, 226},  // pushed right, not pushed back
        {321, 241, 326, 246},
        {310, 250, 310, 250},  // ten pixels off: left alone
        {330, 230, 330, 230},
        {0, 0, 0, 0},
    };
    int colour = makecol(10, 20, 30);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "create_star(" << c.x << ", " << c.y << ")");
        STAR *star = create_star(c.x, c.y, colour);
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(star->x, fx(c.want_x));
        EXPECT_EQ(star->y, fx(c.want_y));
        EXPECT_EQ(star->vx, fx(c.want_x - 320));
        EXPECT_EQ(star->vy, fx(c.want_y - 240));
        EXPECT_EQ(star->colour, colour);
        EXPECT_EQ(star->r, 10);
        EXPECT_EQ(star->g, 20);
        EXPECT_EQ(star->b, 30);
        EXPECT_EQ(star->last_x, 0);
        EXPECT_EQ(star->last_y, 0);
        EXPECT_EQ(Star[NumStars - 1], star);
    }
}

TEST_F(StarField, StarsMoveAHundredthOfTheirVelocityPerTick)
{
    STAR *fast = create_star(420, 100, 0);  // 100 px/s: exactly one pixel a tick
    STAR *slow = create_star(320, 240, 0);  // (315, 235) at -5 px/s: -3276 raw units a tick
    ticks(1);
    EXPECT_EQ(fast->x, fx(421));
    EXPECT_EQ(fast->y, fx(100) + fx(-140) / 100);
    EXPECT_EQ(slow->x, fx(315) - 3276);
    EXPECT_EQ(slow->y, fx(235) - 3276);
    ticks(9);
    EXPECT_EQ(fast->x, fx(430));
}

TEST_F(StarField, AStarLeavingThePlayfieldRestartsAtTheCentre)
{
    struct Case {
        const char *what;
        fixed x, y, vx, vy;
        bool restarts;
    } cases[] = {
        {"past the right edge", fx(639), fx(100), fx(319), 0, true},
        {"onto the right edge", fx(640) - fx(50) / 100, fx(100), fx(50), 0, false},
        {"past the bottom", fx(100), fx(480), 0, fx(1), true},
        {"onto the bottom", fx(100), fx(479), 0, fx(100), false},
        {"past the left edge", 100, fx(100), -fx(1), 0, true},
        {"onto the left edge", 655, fx(100), -fx(1), 0, false},
        {"past the top", fx(100), 0, 0, -fx(1), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_stars();
        STAR *star = create_star(100, 100, 0);
        star->x = c.x;
        star->y = c.y;
        star->vx = c.vx;
        star->vy = c.vy;
        ticks(1);
        if (c.restarts) {
            EXPECT_EQ(star->x, fx(320));
            EXPECT_EQ(star->y, fx(240));
        } else {
            EXPECT_EQ(star->x, c.x + c.vx / 100);
            EXPECT_EQ(star->y, c.y + c.vy / 100);
        }
        EXPECT_EQ(star->vx, c.vx);
        EXPECT_EQ(star->vy, c.vy);
    }
}

TEST_F(StarField, NothingMovesWhilePaused)
{
    STAR *star = create_star(420, 100, 0);
    RAY *ray = ray_at(160, -120);
    GamePaused = 1;
    ticks(200);
    EXPECT_EQ(star->x, fx(420));
    EXPECT_EQ(ray->near_z, 20.0f);
    EXPECT_EQ(ray->far_z, 25.0f);
    ASSERT_EQ(NumRays, 1);
    GamePaused = 0;
    ticks(1);
    EXPECT_EQ(star->x, fx(421));
}

// Stars shine at 128/256 of their colour inside the diamond half-way to the
// edges, rising to full on the diamond through the midpoints of the edges.
TEST_F(StarField, BrightnessRisesTowardsTheEdges)
{
    struct Case {
        int x, y, brightness;
    } cases[] = {
        {320, 240, 128}, {480, 240, 128}, {320, 360, 128}, {240, 180, 128}, {500, 300, 208},
        {460, 240, 128},  // 112 by the formula
        {100, 240, 176}, {0, 240, 255},   {0, 0, 255},     {639, 479, 255},
    };
    Playfield bmp(32);
    int grey = makecol(200, 200, 200);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "star at (" << c.x << ", " << c.y << ")");
        clear_stars();
        STAR *star = create_star(100, 100, grey);
        star->x = fx(c.x);
        star->y = fx(c.y);
        draw_stars(bmp);
        int level = 200 * c.brightness >> 8;
        EXPECT_EQ(getpixel(bmp, c.x, c.y), makecol(level, level, level));
    }
    // The figure from the other side: a grey 200 star at (500, 300) lands as grey 162.
    EXPECT_EQ(getpixel(bmp, 500, 300), makecol(162, 162, 162));
}

// The brightness scales the colour's red, green and blue, not the colour value,
// so in 8-bit colour the star is drawn as the palette colour nearest the result.
TEST_F(StarField, EightBitStarsScaleThePaletteColour)
{
    GreyPalette grey_palette;
    Playfield bmp(8);
    int grey = makecol(200, 200, 200);
    STAR *star = create_star(500, 300, grey);
    draw_stars(bmp);
    int expected = star->r * 208 >> 8;
    int drawn = getpixel(bmp, 500, 300);
    EXPECT_NEAR(getr(drawn), expected, 4);
    EXPECT_NE(drawn, grey);
}

TEST_F(StarField, DrawingMarksTheStarAndWhereItWasLast)
{
    Playfield bmp(32);
    STAR *star = create_star(500, 300, makecol(255, 255, 255));
    marks.start();
    draw_stars(bmp);
    EXPECT_EQ(marks.take(), Area({{500, 300, 1, 1}, {0, 0, 1, 1}}));
    EXPECT_EQ(star->last_x, 500);
    EXPECT_EQ(star->last_y, 300);

    // One tick at (180, 60) px/s: (501.8, 300.6), drawn at the nearest pixel.
    ticks(1);
    draw_stars(bmp);
    EXPECT_EQ(marks.take(), Area({{502, 301, 1, 1}, {500, 300, 1, 1}}));

    // A half goes up, anything less goes down.
    star->x = fx(518) + fx(1) / 2;
    star->y = fx(306) + fx(1) / 2 - 1;
    draw_stars(bmp);
    EXPECT_EQ(marks.take(), Area({{519, 306, 1, 1}, {502, 301, 1, 1}}));
    EXPECT_EQ(star->last_x, 519);
    EXPECT_EQ(star->last_y, 306);
}

TEST_F(StarField, AddRayDrawsPositionThenHue)
{
    const unsigned seed = 20261221;
    std::srand(seed);
    int x = std::rand(), y = std::rand(), hue = std::rand(), after = std::rand();
    std::srand(seed);
    add_ray();
    ASSERT_EQ(NumRays, 1);
    RAY *ray = Ray[0];
    EXPECT_EQ(ray->near_x, static_cast<float>(x % 640 - 320));
    EXPECT_EQ(ray->far_x, ray->near_x);
    EXPECT_EQ(ray->near_y, static_cast<float>(y % 480 - 240));
    EXPECT_EQ(ray->far_y, ray->near_y);
    EXPECT_EQ(ray->near_z, 20.0f);
    EXPECT_EQ(ray->far_z, 25.0f);
    int r, g, b;
    hsv_to_rgb(static_cast<float>(hue % 360), 1, 1, &r, &g, &b);
    EXPECT_EQ(ray->colour, makecol(r, g, b));
    EXPECT_EQ(std::rand(), after);
    EXPECT_EQ(ray->last_x1 | ray->last_x2 | ray->last_y1 | ray->last_y2, 0);
}

TEST_F(StarField, ARayIsDrawnOnItsLineOfSightAndEveryPixelMarked)
{
    Playfield bmp(32);
    RAY *ray = ray_at(160, -120);
    ray->colour = makecol(255, 0, 0);
    marks.start();
    draw_stars(bmp);
    EXPECT_EQ(getpixel(bmp, 328, 234), ray->colour);
    EXPECT_EQ(getpixel(bmp, 326, 235), ray->colour);
    EXPECT_EQ(ray->last_x1, 328);
    EXPECT_EQ(ray->last_y1, 234);
    EXPECT_EQ(ray->last_x2, 326);
    EXPECT_EQ(ray->last_y2, 235);

    // Every drawn pixel, and the last line: the point (0, 0).
    Area expected({{0, 0, 1, 1}});
    int drawn = 0;
    for (int y = 0; y < 480; y++) {
        for (int x = 0; x < 640; x++) {
            if (getpixel(bmp, x, y) != 0) {
                expected.add({x, y, 1, 1});
                drawn++;
            }
        }
    }
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(marks.take(), expected);

    // The next frame marks the new line and the old one again.
    ticks(1);
    draw_stars(bmp);
    Area next = marks.take();
    EXPECT_TRUE(next.contains(328, 234));
    EXPECT_TRUE(next.contains(326, 235));
    EXPECT_TRUE(next.contains(ray->last_x1, ray->last_y1));
    EXPECT_FALSE(next.contains(0, 0));
    EXPECT_EQ(ray->last_x1, static_cast<int>(160 / 19.7f + 320));
}

// A ray comes nearer by 0.3 a tick; its near end stops at the border when it
// first reaches depth 0.01 (tick 67), and the far end ends the ray in tick 84.
TEST_F(StarField, ARayRushesOutwardAndLivesEightyFourTicks)
{
    RAY *ray = ray_at(160, -120);
    ticks(66);
    EXPECT_GT(ray->near_z, 0.01f);
    EXPECT_NEAR(ray->near_x, 160, 1e-3);  // not yet touched by the clipping
    ticks(1);
    EXPECT_NEAR(ray->near_z, 0.2f, 1e-4);
    // Beyond the right border at (800, -600): moved onto x = 320 along the line.
    EXPECT_NEAR(ray->near_x / ray->near_z, 320, 1e-2);
    EXPECT_NEAR(ray->near_y / ray->near_z, -240, 1e-2);
    EXPECT_NEAR(ray->far_x, 160, 1e-2);  // the far end does not move
    EXPECT_NEAR(ray->far_y, -120, 1e-2);
    ticks(16);
    ASSERT_EQ(NumRays, 1);
    EXPECT_NEAR(ray->near_z, 0.2f, 1e-4);
    RAY *younger = ray_at(0, 0);
    marks.start();
    ticks(1);
    // The younger ray took the ended one's slot and still moved in this tick.
    ASSERT_EQ(NumRays, 1);
    EXPECT_EQ(Ray[0], younger);
    EXPECT_EQ(younger->near_z, static_cast<float>(20 - 0.3));
    // Never drawn: its last line is the point (0, 0), which is what it marks.
    EXPECT_EQ(marks.take(), Area({{0, 0, 1, 1}}));
}

TEST_F(StarField, TheNearEndIsClippedToEachBorderInTurn)
{
    struct Case {
        const char *what;
        float x, y;        // line of sight, at depth 1
        float want_x, want_y;  // near end on the playfield, around its centre
    } cases[] = {
        {"right, then top", 160, -160, 240, -240},
        {"right only", 100, 10, 320, 32},
        {"left, then bottom", -200, 200, -240, 240},
        {"left only", -300, -60, -320, -64},
        {"top only", 20, -100, 48, -240},
        {"bottom only", 0, 200, 0, 240},
        {"nowhere beyond", 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clear_stars();
        RAY *ray = ray_at(c.x, c.y);
        ticks(67);
        ASSERT_EQ(NumRays, 1);
        EXPECT_NEAR(ray->near_x / ray->near_z, c.want_x, 0.05);
        EXPECT_NEAR(ray->near_y / ray->near_z, c.want_y, 0.05);
    }
}

TEST_F(StarField, LineIntersection)
{
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4, ox, oy;
    } cases[] = {
        {0, 0, 1, 1, 320, -240, 320, 240, 320, 320},          // with a vertical line
        {0, 0, 2, 1, -320, -240, 320, -240, -480, -240},      // with a horizontal line
        {5, 0, 5, 9, -320, 7, 320, 7, 5, 7},                  // a vertical first line
        {0, 1, 1, 3, 0, 4, 1, 3, 1, 3},                       // two sloped lines
        {800, -600, 640, -480, 320, -240, 320, 240, 320, -240},
    };
    for (const Case &c : cases) {
        float ox = 0, oy = 0;
        line_intersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, &ox, &oy);
        EXPECT_NEAR(ox, c.ox, 1e-3) << "lines through (" << c.x1 << ", " << c.y1 << ")";
        EXPECT_NEAR(oy, c.oy, 1e-3) << "lines through (" << c.x1 << ", " << c.y1 << ")";
    }
}

TEST_F(StarField, ListsGrowBySixteenAndClearFreesThem)
{
    EXPECT_EQ(star_capacity(), 0);
    for (int i = 0; i < 15; i++)
        ASSERT_NE(create_star(i, 0, 0), nullptr);
    EXPECT_EQ(star_capacity(), 16);
    create_star(15, 0, 0);
    EXPECT_EQ(NumStars, 16);
    EXPECT_EQ(star_capacity(), 32);

    // Removal moves the last star into the freed slot; arrays never shrink.
    STAR *last = Star[15];
    destroy_star(Star[3]);
    EXPECT_EQ(Star[3], last);
    EXPECT_EQ(NumStars, 15);
    while (NumStars > 1)
        destroy_star(Star[0]);
    EXPECT_EQ(star_capacity(), 32);
    destroy_star(nullptr);
    EXPECT_EQ(NumStars, 1);

    for (int i = 0; i < 16; i++)
        add_ray();
    EXPECT_EQ(ray_capacity(), 32);

    clear_stars();
    EXPECT_EQ(NumStars, 0);
    EXPECT_EQ(NumRays, 0);
    EXPECT_EQ(Star, nullptr);
    EXPECT_EQ(Ray, nullptr);
    EXPECT_EQ(star_capacity(), 0);
    EXPECT_EQ(ray_capacity(), 0);
    create_star(0, 0, 0);
    EXPECT_EQ(star_capacity(), 16);
}

TEST_F(StarField, OutOfMemoryCreatesNothing)
{
    refuse_allocations();
    EXPECT_EQ(create_star(100, 100, 0), nullptr);
    add_ray();
    EXPECT_EQ(NumStars, 0);
    EXPECT_EQ(NumRays, 0);
    allow_allocations();
    STAR *first = create_star(100, 100, 0);
    refuse_allocations();
    EXPECT_NE(create_star(200, 100, 0), nullptr);  // fits in the array as it is
    EXPECT_EQ(NumStars, 2);
    EXPECT_EQ(Star[0], first);
}

TEST_F(StarField, ClearingMarksEveryRaysLastLineButNoStar)
{
    Playfield bmp(32);
    create_star(500, 300, makecol(255, 255, 255));
    RAY *ray = ray_at(160, -120);
    draw_stars(bmp);
    ray->last_x1 = 10;
    ray->last_y1 = 20;
    ray->last_x2 = 13;
    ray->last_y2 = 20;
    marks.start();
    clear_stars();
    EXPECT_EQ(marks.take(), Area({{10, 20, 1, 1}, {11, 20, 1, 1}, {12, 20, 1, 1}, {13, 20, 1, 1}}));
}

TEST_F(StarField, InstallRegistersTheTaskOnce)
{
    STAR *star = create_star(420, 100, 0);
    int start = GameTime;
    install_star();
    install_star();
    GameTime = start + 11;
    GTIME_Poll();
    EXPECT_EQ(star->x, fx(421));
    GameTime = start + 31;
    GTIME_Poll();
    EXPECT_EQ(star->x, fx(423));
    GTIME_RemoveFunction(process_stars, 0);
}

}  // namespace
