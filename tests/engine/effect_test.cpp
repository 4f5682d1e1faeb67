// Ring effects: how a ring grows or shrinks and changes colour, where it and
// its wrap copies are drawn and marked, the timer task, and the list's growth.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "alloc_fault.h"
#include "draw_targets.h"
#include "effect.h"
#include "gamelink.h"
#include "gtime.h"
#include "mark_log.h"

namespace {

struct Rings : ::testing::Test {
    MarkLog marks;

    void SetUp() override
    {
        set_color_depth(32);
        GamePaused = 0;
        clear_effects();
    }
    void TearDown() override
    {
        allow_allocations();
        clear_effects();  // before the particles the rings may follow
        clear_particles();
        GamePaused = 0;
        drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
    }
    static EFFECT *last_added() { return Effect[NumEffects - 1]; }
    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            EXPECT_EQ(process_effects(0), 0);
    }
    // Radius of the disc drawn around (cx, cy), read along its row.
    static int drawn_radius(BITMAP *bmp, int cx, int cy)
    {
        int r = 0;
        while (getpixel(bmp, cx + r + 1, cy) != 0)
            r++;
        return r;
    }
};

// Progress k of 1000 gives radius k x largest / 1000, or (1000 - k) x largest
// / 1000 when shrinking; a ring ends in the tick that takes it to 1000.
TEST_F(Rings, RadiusFollowsProgressUntilTheRingEnds)
{
    struct Case {
        int radius, shrink, speed, ticks, drawn_radius;
    } cases[] = {
        {200, 0, 5, 0, 0},     {200, 0, 5, 100, 100}, {200, 0, 5, 199, 199},
        {150, 1, 10, 0, 150},  {150, 1, 10, 90, 15},  {150, 1, 10, 99, 1},
        {100, 0, 3, 333, 99},  // progress 999: the last value ever drawn
    };
    Playfield bmp(32);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " shrink " << c.shrink << " after "
                                          << c.ticks << " ticks");
        clear_effects();
        clear_to_color(bmp, 0);
        add_effect(nullptr, 320.9f, 240.9f, c.radius, makecol(255, 255, 255), makecol(255, 255, 255), c.shrink,
                   c.speed);
        ticks(c.ticks);
        ASSERT_EQ(NumEffects, 1);
        EXPECT_EQ(last_added()->progress, c.ticks * c.speed);
        marks.start();
        draw_effects(bmp);
        EXPECT_EQ(drawn_radius(bmp, 320, 240), c.drawn_radius);
        EXPECT_EQ(getpixel(bmp, 320, 240 + c.drawn_radius + 1), 0);
        int r = c.drawn_radius;
        // Only the unshifted square reaches into the playfield; the last one is empty.
        EXPECT_EQ(marks.take(), Area({{320 - r - 3, 240 - r - 3, 2 * r + 6, 2 * r + 6}}));
        ticks(1000 / c.speed + (1000 % c.speed != 0) - c.ticks - 1);
        EXPECT_EQ(NumEffects, 1);
        ticks(1);
        EXPECT_EQ(NumEffects, 0);
    }
}

// A speed below 1 is outside what the game passes: the ring never ends, and a
// progress taken below 0 draws as progress 0.
TEST_F(Rings, ProgressBelowZeroDrawsAsZero)
{
    Playfield bmp(32);
    const int white = makecol(255, 255, 255);
    add_effect(nullptr, 320, 240, 50, white, white, 1, -10);
    ticks(20);
    ASSERT_EQ(NumEffects, 1);
    EXPECT_EQ(last_added()->progress, -200);
    draw_effects(bmp);
    EXPECT_EQ(drawn_radius(bmp, 320, 240), 50) << "a shrinking ring at its largest";

    clear_effects();
    clear_to_color(bmp, 0);
    add_effect(nullptr, 320, 240, 50, white, white, 0, -10);
    ticks(20);
    draw_effects(bmp);
    EXPECT_EQ(drawn_radius(bmp, 320, 240), 0) << "a growing ring at its smallest";
    EXPECT_EQ(getpixel(bmp, 320, 242), 0);
}

// The add blender at alpha 255 lands a channel c on black as c x 255 / 256;
// that maps 127 and 16, and no neighbour of them, onto 126 and 15.
TEST_F(Rings, ColourMovesFromStartToEndAndIsAdded)
{
    struct Case {
        int start_r, start_g, start_b, end_r, end_g, end_b, progress;
        int background, want_r, want_g, want_b;
    } cases[] = {
        {255, 255, 32, 0, 0, 0, 500, 0, 126, 126, 15},          // (127, 127, 16)
        {255, 255, 32, 0, 0, 0, 0, 0, 254, 254, 31},            // the start colour
        {0, 0, 0, 200, 100, 50, 250, 0, 49, 24, 11},            // (50, 25, 12)
        {255, 255, 32, 0, 0, 0, 500, 100, 226, 126, 15},        // added to red 100
        {255, 255, 32, 0, 0, 0, 500, 200, 255, 126, 15},        // saturating
    };
    Playfield bmp(32);
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "progress " << c.progress << " on red " << c.background);
        clear_effects();
        clear_to_color(bmp, makecol(c.background, 0, 0));
        add_effect(nullptr, 100, 100, 10, makecol(c.end_r, c.end_g, c.end_b),
                   makecol(c.start_r, c.start_g, c.start_b), 1, 5);
        last_added()->progress = c.progress;
        draw_effects(bmp);
        EXPECT_EQ(getpixel(bmp, 100, 100), makecol(c.want_r, c.want_g, c.want_b));
    }
    // The solid mode is back: a pixel is replaced, not added.
    putpixel(bmp, 100, 100, makecol(1, 2, 3));
    EXPECT_EQ(getpixel(bmp, 100, 100), makecol(1, 2, 3));
}

TEST_F(Rings, CopiesShowAcrossEveryEdgeButNoCorner)
{
    Playfield bmp(32);
    int white = makecol(255, 255, 255), lit = makecol(254, 254, 254);  // white added to black
    add_effect(nullptr, 630, 100, 20, white, white, 1, 5);
    marks.start();
    draw_effects(bmp);
    // The copy centred at (-10, 100) fills columns 0 to 10.
    EXPECT_EQ(getpixel(bmp, 10, 100), lit);
    EXPECT_EQ(getpixel(bmp, 11, 100), 0);
    EXPECT_EQ(getpixel(bmp, 639, 100), lit);
    EXPECT_EQ(marks.take(), Area({{607, 77, 46, 46}, {-33, 77, 46, 46}}));

    // Near a corner the copies reach through both edges, never diagonally.
    struct Corner {
        int cx, cy;
        int lit_x1, lit_y1, lit_x2, lit_y2;  // inside the two shifted copies
        int dark_x, dark_y;                  // where a diagonal copy would reach
        Area marked;
    } corners[] = {
        {630, 470, 5, 470, 630, 5, 5, 5, {{597, 437, 66, 66}, {-43, 437, 66, 66}, {597, -43, 66, 66}}},
        {10, 10, 635, 10, 10, 475, 635, 475, {{-23, -23, 66, 66}, {617, -23, 66, 66}, {-23, 457, 66, 66}}},
    };
    for (const Corner &c : corners) {
        SCOPED_TRACE(::testing::Message() << "ring at (" << c.cx << ", " << c.cy << ")");
        clear_effects();
        clear_to_color(bmp, 0);
        add_effect(nullptr, c.cx, c.cy, 30, white, white, 1, 5);
        draw_effects(bmp);
        EXPECT_EQ(getpixel(bmp, c.lit_x1, c.lit_y1), lit);
        EXPECT_EQ(getpixel(bmp, c.lit_x2, c.lit_y2), lit);
        EXPECT_EQ(getpixel(bmp, c.dark_x, c.dark_y), 0);
        EXPECT_EQ(marks.take(), c.marked);
    }
}

TEST_F(Rings, MarksTheNewSquareThenTheLastOneEachAtFivePlaces)
{
    Playfield bmp(32);
    add_effect(nullptr, 0, 0, 20, 0, makecol(50, 50, 50), 1, 5);
    marks.start();
    draw_effects(bmp);
    // Shifted right, left, down, up: only the right and the down copy reach in.
    Area first({{-23, -23, 46, 46}, {617, -23, 46, 46}, {-23, 457, 46, 46}});
    EXPECT_EQ(marks.take(), first);
    EFFECT *ring = last_added();
    EXPECT_EQ(ring->last_x, -23);
    EXPECT_EQ(ring->last_y, -23);
    EXPECT_EQ(ring->last_w, 46);
    EXPECT_EQ(ring->last_h, 46);

    ring->x = 100;
    ring->y = 50;
    draw_effects(bmp);
    Area second({{77, 27, 46, 46}, {-23, -23, 46, 46}, {617, -23, 46, 46}, {-23, 457, 46, 46}});
    EXPECT_EQ(marks.take(), second);
}

// The ring reads its anchor's place at every draw, wherever the particle's
// own task has moved it.
TEST_F(Rings, AnAnchoredRingFollowsItsParticle)
{
    Playfield bmp(32);
    PARTICLE *anchor = create_particle();
    ASSERT_NE(anchor, nullptr);
    set_particle_coord(anchor, 100.7f, 50.2f);
    set_particle_velocity(anchor, 20000, 15000);  // (200, 150) pixels a tick
    int white = makecol(255, 255, 255), lit = makecol(254, 254, 254);  // white added to black
    add_effect(anchor, -0.5f, 2.7f, 10, white, white, 1, 5);
    marks.start();
    draw_effects(bmp);
    // (100 - 0.5, 50 + 2.7): the anchor is truncated first, then the sum.
    EXPECT_EQ(marks.take(), Area({{86, 39, 26, 26}}));
    EXPECT_EQ(getpixel(bmp, 109, 52), lit);
    EXPECT_EQ(getpixel(bmp, 110, 52), 0);

    move_particles(0);  // to (300.7, 200.2)
    draw_effects(bmp);
    EXPECT_EQ(marks.take(), Area({{286, 189, 26, 26}, {86, 39, 26, 26}}));
    EXPECT_EQ(getpixel(bmp, 309, 202), lit);
}

// In 8-bit colour the ring goes through the alpha-255 table of transmaparray,
// which stays selected afterwards.
TEST_F(Rings, EightBitRingsUseTheAdditiveTable)
{
    GreyPalette grey_palette;
    Playfield bmp(8);
    int grey = makecol(200, 200, 200);
    ASSERT_EQ(grey, 200);
    COLOR_MAP saved_table = transmaparray[3];
    COLOR_MAP *saved_map = color_map;
    std::memset(&transmaparray[3], 0, sizeof transmaparray[3]);
    color_map = nullptr;

    transmaparray[3].data[grey][0] = 77;
    transmaparray[3].data[grey][5] = 99;
    putpixel(bmp, 100, 103, 5);
    add_effect(nullptr, 100, 100, 10, grey, grey, 1, 5);
    draw_effects(bmp);
    EXPECT_EQ(getpixel(bmp, 100, 100), 77);
    EXPECT_EQ(getpixel(bmp, 100, 103), 99);
    EXPECT_EQ(getpixel(bmp, 111, 100), 0);
    EXPECT_EQ(color_map, &transmaparray[3]);

    transmaparray[3] = saved_table;
    color_map = saved_map;
}

TEST_F(Rings, TheTaskWalksTheListWhileRingsEnd)
{
    add_effect(nullptr, 0, 0, 10, 0, 0, 0, 1000);  // ends in its first tick
    add_effect(nullptr, 0, 0, 10, 0, 0, 0, 5);
    EFFECT *survivor = last_added();
    ticks(1);
    ASSERT_EQ(NumEffects, 1);
    EXPECT_EQ(Effect[0], survivor);
    EXPECT_EQ(survivor->progress, 5);  // moved into the freed slot and still advanced

    GamePaused = 1;
    ticks(500);
    EXPECT_EQ(survivor->progress, 5);
    EXPECT_EQ(NumEffects, 1);
}

TEST_F(Rings, ListGrowsBySixteenAndShrinksToTheCount)
{
    EXPECT_EQ(effect_capacity(), 0);
    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(effect_capacity(), 16);
    while (NumEffects < 15)
        add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(effect_capacity(), 16);
    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(effect_capacity(), 32);
    while (NumEffects < 48)
        add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(effect_capacity(), 64);

    // Removal moves the last ring into the freed slot.
    EFFECT *last = last_added();
    destroy_effect(Effect[0]);
    EXPECT_EQ(Effect[0], last);
    destroy_effect(nullptr);
    EXPECT_EQ(NumEffects, 47);

    while (NumEffects > 32)
        destroy_effect(Effect[0]);
    EXPECT_EQ(effect_capacity(), 64);  // 32 free slots are kept
    destroy_effect(Effect[0]);
    EXPECT_EQ(NumEffects, 31);
    EXPECT_EQ(effect_capacity(), 31);
    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(effect_capacity(), 47);

    while (NumEffects > 1)
        destroy_effect(Effect[0]);
    destroy_effect(Effect[0]);
    EXPECT_EQ(Effect, nullptr);
    EXPECT_EQ(effect_capacity(), 0);

    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    clear_effects();
    EXPECT_EQ(NumEffects, 0);
    EXPECT_EQ(Effect, nullptr);
    EXPECT_EQ(effect_capacity(), 0);
}

// Without memory a new ring is dropped (its record freed) and a list that
// can't shrink keeps its larger array, every ring still in it.
TEST_F(Rings, OutOfMemoryLosesNoRing)
{
    refuse_allocations();
    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);
    EXPECT_EQ(NumEffects, 0);
    EXPECT_EQ(Effect, nullptr);

    allow_allocations();
    std::vector<EFFECT *> kept;
    while (NumEffects < 48) {
        add_effect(nullptr, 0, 0, 1, 0, 0, 0, NumEffects + 1);
        kept.push_back(last_added());
    }
    refuse_allocations();
    add_effect(nullptr, 0, 0, 1, 0, 0, 0, 1);  // fits without growing
    EXPECT_EQ(NumEffects, 49);
    destroy_effect(last_added());
    while (NumEffects > 31) {
        destroy_effect(kept.back());
        kept.pop_back();
    }
    EXPECT_EQ(effect_capacity(), 64);
    for (int i = 0; i < NumEffects; i++)
        EXPECT_EQ(Effect[i], kept[i]);
    allow_allocations();
}

TEST_F(Rings, NothingIsDrawnIntoNoBitmap)
{
    add_effect(nullptr, 100, 100, 10, 0, 0, 1, 5);
    marks.start();
    draw_effects(nullptr);
    EXPECT_TRUE(marks.take().empty());
    EXPECT_EQ(last_added()->last_w, 0);
}

TEST_F(Rings, InstallRegistersTheTaskOnce)
{
    add_effect(nullptr, 0, 0, 10, 0, 0, 0, 5);
    int start = GameTime;
    install_effects();
    install_effects();
    GameTime = start + 11;
    GTIME_Poll();
    EXPECT_EQ(last_added()->progress, 5);
    GameTime = start + 31;
    GTIME_Poll();
    EXPECT_EQ(last_added()->progress, 15);
    GTIME_RemoveFunction(process_effects, 0);
}

}  // namespace
