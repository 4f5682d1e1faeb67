// Particle drawing into a 640 x 480 memory bitmap: render bitmaps, masked and
// additive drawing, wrap copies and the rectangles marked with the updater.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gamelink.h"
#include "gfx.h"
#include "particle.h"
#include "particle_fixture.h"

namespace {

// Particles are drawn with draw_particles into an off-screen bitmap, and three results are
// compared: the pixels, the particle's own render_bitmap, last_x and last_y, and the rectangles
// that take_marks returns. A typical test draws once, throws those marks away with take_marks,
// changes the particle and draws again, so that only the second drawing is judged. The colour
// depth is a test parameter and is set before any bitmap is created. Two further suites cover
// additive drawing by itself, one through the truecolour blender and one through the 8-bit colour
// tables.
const int NEVER = -9999999;

// Gives suffixes such as "bpp32"; GoogleTest allows only letters, digits and underscores in them.
std::string depth_name(const ::testing::TestParamInfo<int> &info)
{
    return "bpp" + std::to_string(info.param);
}

// Runs every test in 8-bit and in 32-bit colour.
class ParticleDraw : public ParticleFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // create_bitmap uses the depth in force when it is called, so the old depth is saved and
        // the new one set before the base fixture or this one creates anything.
        saved_depth_ = get_color_depth();
        set_color_depth(GetParam());
        ParticleFixture::SetUp();
        dest_ = create_bitmap(640, 480);
        ASSERT_NE(dest_, nullptr);
        clear_to_color(dest_, background());
    }

    void TearDown() override
    {
        ParticleFixture::TearDown();
        // TearDown also runs when SetUp stopped at its assertion, and dest_ is null then.
        if (dest_)
            destroy_bitmap(dest_);
        set_color_depth(saved_depth_);
    }

    bool eight_bit() const { return GetParam() == 8; }
    // Distinct colours that are not the mask colour: palette indices in 8-bit.
    int colour(int i) const { return eight_bit() ? 16 + i : makecol(40 * i, 255 - 30 * i, 20 + i); }
    // Colour 0 is kept for the background; frames take colours from 1 up, so a drawn pixel never
    // equals an untouched one by accident.
    int background() const { return colour(0); }
    int pixel(int x, int y) const { return getpixel(dest_, x, y); }

    void draw()
    {
        draw_particles(dest_);
    }

    BITMAP *dest_ = nullptr;

private:
    int saved_depth_ = 8;
};

INSTANTIATE_TEST_SUITE_P(Depths, ParticleDraw, ::testing::Values(8, 32),
                         depth_name);

// Without rotation the render bitmap has the frame's size. With it, it is a square made from the
// longer side: about 1.415 times that side, truncated, then rounded up to a multiple of 32. For 24
// x 48 that is 67, so 96; the frame's diagonal of 53.7 would have given 64.
TEST_P(ParticleDraw, RenderBitmapSize)
{
    struct Case {
        int w, h, flags;
        int rw, rh;
    };
    const Case cases[] = {
        {32, 32, PARTICLE_ROTATE, 64, 64},
        {64, 48, PARTICLE_ROTATE, 96, 96},
        {10, 10, PARTICLE_ROTATE, 32, 32},
        {23, 23, PARTICLE_ROTATE, 32, 32},  // 32.5: truncated to 32
        {24, 24, PARTICLE_ROTATE, 64, 64},  // 33.96
        {24, 48, PARTICLE_ROTATE | PARTICLE_ADDITIVE, 96, 96},
        {24, 48, 0, 24, 48},
        {24, 48, PARTICLE_ADDITIVE, 24, 48},
    };
    for (const Case &c : cases) {
        PARTICLE *p = sprite(300, 200, c.w, c.h, colour(1), c.flags);
        draw();
        ASSERT_NE(p->render_bitmap, nullptr);
        EXPECT_EQ(p->render_bitmap->w, c.rw) << c.w << "x" << c.h << " flags " << c.flags;
        EXPECT_EQ(p->render_bitmap->h, c.rh) << c.w << "x" << c.h << " flags " << c.flags;
        EXPECT_EQ(bitmap_color_depth(p->render_bitmap), GetParam());
        // Destroyed at once, so that the next draw() handles one particle only.
        destroy_particle(p);
    }
}

TEST_P(ParticleDraw, RotatingFrameIsCentredOnTheParticle)
{
    PARTICLE *p = sprite(100.7f, 50.2f, 32, 32, colour(1), PARTICLE_ROTATE);
    draw();
    // last_x and last_y are the top left corner of the render bitmap, not the particle's centre:
    // 100.7 - 32 = 68.7 gives 68, and 50.2 - 32 = 18.2 gives 18.
    EXPECT_EQ(p->last_x, 68);
    EXPECT_EQ(p->last_y, 18);
    // A drawing marks the new place and the last one. Before the first drawing last_x still holds
    // NEVER, so the second rectangle lies far to the left of the bitmap.
    EXPECT_EQ(take_marks(), area_of({{68, 18, 64, 64}, {NEVER, 0, 64, 64}}));
    EXPECT_EQ(pixel(100, 50), colour(1));
    // The frame takes up about the middle 32 of the 64 rows, from 34 on, so row 37 is inside it
    // and row 30 is in the margin.
    EXPECT_EQ(pixel(100, 37), colour(1));
    EXPECT_EQ(pixel(100, 30), background()) << "the render bitmap's margin is transparent";
    EXPECT_EQ(pixel(70, 20), background());
    EXPECT_EQ(pixel(130, 80), background());
}

// The frame is rotated by the particle's angle plus 1.570795 angle units,
// about the centre of the render bitmap.
TEST_P(ParticleDraw, RotationAngleAndCentre)
{
    BITMAP *bar = frame(60, 6, colour(2));
    rectfill(bar, 0, 0, 9, 5, colour(3));  // asymmetric, so a wrong turn shows
    PARTICLE *p = create_particle();
    add_particle_bitmap(p, bar);
    // The longer side of 60 gives a render bitmap of 96, the size that the reference below
    // repeats.
    set_particle_coord(p, 320, 240);
    set_particle_property(p, PARTICLE_ROTATE);
    p->angle = itofix(20);
    draw();
    BITMAP *r = p->render_bitmap;
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->w, 96);

    // Renders the same bar at a given angle into a bitmap of its own and counts the pixels that
    // differ from the particle's, so 0 means an identical picture. The reference is first filled
    // with the mask colour, as the particle's margin is.
    auto rendered = [&](fixed angle) {
        BITMAP *ref = create_bitmap(96, 96);
        clear_to_color(ref, bitmap_mask_color(ref));
        GFX_HQ_RotateSprite(ref, bar, (96 - 60) / 2, (96 - 6) / 2, angle);
        int differ = 0;
        for (int y = 0; y < 96; y++)
            for (int x = 0; x < 96; x++)
                differ += getpixel(ref, x, y) != getpixel(r, x, y);
        destroy_bitmap(ref);
        return differ;
    };
    EXPECT_EQ(rendered(itofix(20) + ftofix(1.570795)), 0);
    // These two show that the comparison can fail: one leaves out the added 1.570795, the other is
    // a quarter turn off, as a full turn has 256 units.
    EXPECT_GT(rendered(itofix(20)), 0);
    EXPECT_GT(rendered(itofix(20 + 64)), 0);
    EXPECT_EQ(p->angle, itofix(20)) << "the particle's own angle is not changed";
}

// Turning at 10 units per second adds 6553 raw units a tick: five ticks stay
// within half a unit of the last rendering, the sixth does not.
TEST_P(ParticleDraw, RotatingParticleRendersAgainOnlyPastHalfAUnit)
{
    PARTICLE *p = sprite(320, 240, 32, 32, colour(1), PARTICLE_ROTATE);
    set_particle_rotation_speed(p, itofix(10));
    draw();
    BITMAP *r = p->render_bitmap;
    take_marks();
    // This corner lies in the margin. Rendering again clears it to the mask colour, so the pixel
    // tells whether the bitmap was redone or just copied once more.
    putpixel(r, 0, 0, colour(5));  // survives until the next rendering
    // Half a unit is 32768 raw units. Five ticks reach 5 * 6553 = 32765, and the sixth reaches
    // 39318.
    for (int t = 1; t <= 5; t++) {
        ticks(1);
        draw();
        EXPECT_TRUE(take_marks().empty()) << "tick " << t;
        EXPECT_EQ(getpixel(r, 0, 0), colour(5)) << "tick " << t;
    }
    ticks(1);
    draw();
    // The particle has not moved, so the old and new places are the same rectangle, and both are
    // marked because the picture changed.
    EXPECT_EQ(take_marks(), area_of({{288, 208, 64, 64}, {288, 208, 64, 64}}));
    EXPECT_EQ(p->render_bitmap, r) << "rendered again in place";
    EXPECT_EQ(getpixel(r, 0, 0), bitmap_mask_color(r));
    // render_angle records the particle's own angle at the last rendering, without the 1.570795
    // added for drawing.
    EXPECT_EQ(p->render_angle, 6 * 6553);

    // Exactly half a unit away is not yet enough; one raw unit more is.
    set_particle_rotation_speed(p, 0);
    // Measured from the angle last rendered, not from the one last drawn, so slow turns add up
    // until they pass the limit.
    p->angle = p->render_angle + ftofix(0.5);
    draw();
    EXPECT_TRUE(take_marks().empty());
    p->angle += 1;
    draw();
    EXPECT_EQ(p->render_angle, p->angle);
}

// Frames run from 0 up to but not including the loop end 2, so after the first drawing the ticks
// show frames 1, 0 and 1. A new frame marks the place twice even though the particle stands still,
// since the picture there is different.
TEST_P(ParticleDraw, AnimatedParticleRendersAgainWhenItsFrameChanges)
{
    PARTICLE *p = sprite(100, 100, 8, 8, colour(1));
    add_particle_bitmap(p, frame(8, 8, colour(2)));
    add_particle_bitmap(p, frame(8, 8, colour(3)));
    set_particle_frames(p, 0, 2);
    set_particle_anim_speed(p, 100);  // one frame a tick
    draw();
    BITMAP *r = p->render_bitmap;
    take_marks();
    // The 8 x 8 frame centred on (100, 100) starts at 96.
    const Rect here = {96, 96, 8, 8};

    const int shown[] = {colour(2), colour(1), colour(2)};  // the loop end 2 is never shown
    for (int c : shown) {
        ticks(1);
        draw();
        EXPECT_EQ(take_marks(), area_of({here, here}));
        EXPECT_EQ(pixel(100, 100), c);
        EXPECT_EQ(p->render_bitmap, r);
        EXPECT_EQ(getpixel(r, 4, 4), c) << "the render bitmap changes in place";
    }

    set_particle_anim_speed(p, 0);
    ticks(1);
    draw();
    EXPECT_TRUE(take_marks().empty()) << "same frame index, not moved: nothing to mark";
    // With no marks due, clearing the bitmap by hand is the way to see that the particle is still
    // copied into it on each call.
    clear_to_color(dest_, background());
    draw();
    EXPECT_EQ(pixel(100, 100), colour(2)) << "a still particle is still drawn";
}

TEST_P(ParticleDraw, MaskColourStaysTransparent)
{
    BITMAP *ring = frame(9, 9, colour(1));
    rectfill(ring, 3, 3, 5, 5, bitmap_mask_color(ring));
    PARTICLE *p = create_particle();
    add_particle_bitmap(p, ring);
    set_particle_coord(p, 50, 60);
    draw();
    // Half of 9 is taken as 4, so the frame starts at (46, 56): this is its corner, and (50, 60)
    // is the middle of the hole.
    EXPECT_EQ(pixel(46, 56), colour(1));
    EXPECT_EQ(pixel(50, 60), background());
}

// A particle 40 pixels square that reaches across an edge is drawn and marked
// again 640 pixels to the side or 480 above or below; never diagonally.
TEST_P(ParticleDraw, WrapCopies)
{
    struct Probe {
        int x, y;
        bool drawn;
    };
    struct Case {
        float x, y;
        int flags;
        std::vector<Rect> marks;  // from (x, y - 5) to (x, y)
        std::vector<Probe> probes;
    };
    const int W = PARTICLE_WRAP;
    // For x = 630 the particle covers columns 610 to 649, so its copy at -30 fills columns 0 to 9:
    // pixel 5 is drawn and pixel 12 is not. Copies are marked on both sides, at -30 and at 1250,
    // for the new place and the old one. The corner case gets sideways and vertical copies but
    // none at (5, 5), and the case without the flag has no copies.
    const Case cases[] = {
        {630, 100, W,
         {{610, 80, 40, 40}, {610, 75, 40, 40}, {-30, 80, 40, 40}, {1250, 80, 40, 40},
          {-30, 75, 40, 40}, {1250, 75, 40, 40}},
         {{620, 100, true}, {5, 100, true}, {12, 100, false}}},
        {630, 100, 0, {{610, 80, 40, 40}, {610, 75, 40, 40}}, {{620, 100, true}, {5, 100, false}}},
        {300, 470, W,
         {{280, 450, 40, 40}, {280, 445, 40, 40}, {280, -30, 40, 40}, {280, 930, 40, 40},
          {280, -35, 40, 40}, {280, 925, 40, 40}},
         {{300, 475, true}, {300, 5, true}, {300, 12, false}}},
        {10, 240, W,
         {{-10, 220, 40, 40}, {-10, 215, 40, 40}, {-650, 220, 40, 40}, {630, 220, 40, 40},
          {-650, 215, 40, 40}, {630, 215, 40, 40}},
         {{5, 240, true}, {635, 240, true}, {625, 240, false}}},
        {630, 470, W,
         {{610, 450, 40, 40}, {610, 445, 40, 40}, {-30, 450, 40, 40}, {1250, 450, 40, 40},
          {-30, 445, 40, 40}, {1250, 445, 40, 40}, {610, -30, 40, 40}, {610, 930, 40, 40},
          {610, -35, 40, 40}, {610, 925, 40, 40}},
         {{620, 475, true}, {5, 475, true}, {620, 5, true}, {5, 5, false}}},
    };
    for (const Case &c : cases) {
        clear_to_color(dest_, background());
        // Drawn first 5 pixels higher, so that the old place differs from the new one. Those marks
        // and pixels are then dropped, and only the move to (x, y) is compared.
        PARTICLE *p = sprite(c.x, c.y - 5, 40, 40, colour(1), c.flags);
        draw();
        take_marks();
        clear_to_color(dest_, background());
        set_particle_coord(p, c.x, c.y);
        draw();
        EXPECT_EQ(take_marks(), area_of(c.marks)) << "at (" << c.x << ", " << c.y << ")";
        for (const Probe &pr : c.probes)
            EXPECT_EQ(pixel(pr.x, pr.y) == colour(1), pr.drawn)
                << "particle at (" << c.x << ", " << c.y << "), pixel (" << pr.x << ", " << pr.y << ")";
        destroy_particle(p);
    }
}

// A frame of odd width whose last column lands exactly on column 640: that
// column is off the playfield and must show in column 0.
TEST_P(ParticleDraw, WrapCopyOfTheColumnOnTheRightEdge)
{
    // Half of 41 is taken as 20, so the frame covers columns 600 to 640.
    PARTICLE *p = sprite(620, 100, 41, 40, colour(1), PARTICLE_WRAP);
    draw();
    EXPECT_EQ(pixel(639, 100), colour(1));
    EXPECT_EQ(pixel(0, 100), colour(1)) << "column 640 wraps to column 0";
    EXPECT_EQ(pixel(1, 100), background());
    destroy_particle(p);

    clear_to_color(dest_, background());
    // Half a pixel further left gives 599.5, truncated to 599, so the last column is 639 and no
    // copy shows in column 0.
    p = sprite(619.5f, 100, 41, 40, colour(1), PARTICLE_WRAP);
    draw();
    EXPECT_EQ(pixel(639, 100), colour(1));
    EXPECT_EQ(pixel(0, 100), background()) << "nothing reaches past column 639";
    destroy_particle(p);
}

// At alpha 0 or below the particle is skipped after its places are marked, and last_x is left
// where it was last really drawn. The second move therefore marks 296 together with 96, not with
// 196. A hidden particle differs in this: its last_x follows it.
TEST_P(ParticleDraw, AdditiveWithNoAlphaIsNotDrawnButKeepsItsPlaceMarked)
{
    for (int alpha : {0, -5}) {
        clear_to_color(dest_, background());
        PARTICLE *p = sprite(100, 100, 8, 8, colour(1), PARTICLE_ADDITIVE);
        draw();
        take_marks();
        set_particle_alpha(p, alpha);
        set_particle_coord(p, 200, 100);
        draw();
        EXPECT_EQ(take_marks(), area_of({{196, 96, 8, 8}, {96, 96, 8, 8}})) << "alpha " << alpha;
        EXPECT_EQ(pixel(200, 100), background());
        EXPECT_EQ(p->last_x, 96);
        set_particle_coord(p, 300, 100);
        draw();
        EXPECT_EQ(take_marks(), area_of({{296, 96, 8, 8}, {96, 96, 8, 8}}));
        EXPECT_EQ(pixel(300, 100), background());
        destroy_particle(p);
    }
}

// Changing the hidden flag marks the place even without a move, once when the particle disappears
// and once when it comes back. While hidden, last_x goes on following the position, so showing it
// at 146 marks 146 twice and not the old 96.
TEST_P(ParticleDraw, HiddenParticleIsFollowedButNotDrawn)
{
    PARTICLE *p = sprite(100, 100, 8, 8, colour(1));
    draw();
    take_marks();
    clear_to_color(dest_, background());

    set_particle_property(p, PARTICLE_HIDDEN);
    draw();
    EXPECT_EQ(take_marks(), area_of({{96, 96, 8, 8}, {96, 96, 8, 8}})) << "hiding marks the place";
    EXPECT_EQ(pixel(100, 100), background());

    set_particle_coord(p, 150, 100);
    draw();
    EXPECT_EQ(take_marks(), area_of({{146, 96, 8, 8}, {96, 96, 8, 8}}));
    EXPECT_EQ(p->last_x, 146);
    EXPECT_EQ(pixel(150, 100), background());

    // The call replaces the whole set of flags, so 0 clears PARTICLE_HIDDEN.
    set_particle_property(p, 0);
    draw();
    EXPECT_EQ(take_marks(), area_of({{146, 96, 8, 8}, {146, 96, 8, 8}})) << "showing marks it again";
    EXPECT_EQ(pixel(150, 100), colour(1));
}

// Adding a bitmap drops the render bitmap, and the next drawing creates another. That drawing
// marks the new and the last place whether or not the particle moved.
TEST_P(ParticleDraw, NewFrameGivesANewRenderBitmapAndMarksBothPlaces)
{
    PARTICLE *p = sprite(100, 100, 8, 8, colour(1));
    draw();
    take_marks();
    add_particle_bitmap(p, frame(8, 8, colour(2)));
    EXPECT_EQ(p->render_bitmap, nullptr);
    set_particle_coord(p, 150, 100);
    draw();
    EXPECT_NE(p->render_bitmap, nullptr);
    EXPECT_EQ(take_marks(), area_of({{146, 96, 8, 8}, {96, 96, 8, 8}}));

    add_particle_bitmap(p, frame(8, 8, colour(3)));
    draw();
    EXPECT_EQ(take_marks(), area_of({{146, 96, 8, 8}, {146, 96, 8, 8}})) << "marked though not moved";
}

// Three ways to have nothing to show: no bitmaps, a frame index past the loop end, and a null
// frame. Such particles get no render bitmap and no marks, and last_x keeps its starting value.
TEST_P(ParticleDraw, ParticleWithoutACurrentBitmapIsSkipped)
{
    PARTICLE *bare = create_particle();
    set_particle_coord(bare, 100, 100);
    PARTICLE *past_end = sprite(200, 100, 8, 8, colour(1));
    add_particle_bitmap(past_end, frame(8, 8, colour(2)));
    set_particle_frame(past_end, 1);  // beyond the default loop end 0
    PARTICLE *null_frame = create_particle();
    add_particle_bitmap(null_frame, nullptr);
    draw();
    EXPECT_TRUE(take_marks().empty());
    EXPECT_EQ(pixel(200, 100), background());
    for (PARTICLE *p : {bare, past_end, null_frame}) {
        EXPECT_EQ(p->render_bitmap, nullptr);
        EXPECT_EQ(p->last_x, NEVER);
    }
}

using ParticleDrawTrueColour = ParticleDraw;

// The alias reuses the fixture under a suite name of its own, so the 16-bit depth applies to the
// test below and not to the whole ParticleDraw suite.
INSTANTIATE_TEST_SUITE_P(Depths, ParticleDrawTrueColour, ::testing::Values(16, 32),
                         depth_name);

// Truecolour additive drawing goes through the add blender at min(alpha, 255).
TEST_P(ParticleDrawTrueColour, AdditiveAlphaIsCappedAt255)
{
    const int src = makecol(200, 100, 60);
    const int under = makecol(30, 30, 30);
    // Blends a single pixel through the library's add blender at the depth under test, so the
    // expected colour includes the same rounding, which matters in 16 bits.
    auto expected = [&](int alpha) {
        BITMAP *d = create_bitmap(1, 1);
        BITMAP *s = create_bitmap(1, 1);
        putpixel(d, 0, 0, under);
        putpixel(s, 0, 0, src);
        set_add_blender(128, 128, 128, alpha);
        draw_trans_sprite(d, s, 0, 0);
        const int c = getpixel(d, 0, 0);
        destroy_bitmap(s);
        destroy_bitmap(d);
        return c;
    };
    struct Case {
        int alpha, as;
    };
    const Case cases[] = {{300, 255}, {255, 255}, {128, 128}, {1, 1}};
    for (const Case &c : cases) {
        clear_to_color(dest_, under);
        PARTICLE *p = sprite(100, 100, 8, 8, src, PARTICLE_ADDITIVE);
        set_particle_alpha(p, c.alpha);
        COLOR_MAP *before = color_map;
        draw();
        EXPECT_EQ(color_map, before);
        // expected() leaves its blender installed. For the alphas 128 and 1 the one left behind
        // has a different alpha, so draw() must set its own to pass.
        EXPECT_EQ(pixel(100, 100), expected(c.as)) << "alpha " << c.alpha;
        destroy_particle(p);
    }
    // If both alphas gave the same colour, the cap could not be told from a wrong alpha.
    EXPECT_NE(expected(255), expected(128));
}

// Replaces the four translucency tables with flat ones while a test runs and puts the real ones
// back before the base fixture is torn down.
class ParticleDraw8 : public ParticleDraw {
protected:
    void SetUp() override
    {
        ParticleDraw::SetUp();
        // Kept on the heap, as each COLOR_MAP is a table of 256 x 256 bytes. The copies below use
        // the size of transmaparray, so the count here must match that array.
        saved_maps_.reset(new COLOR_MAP[4]);
        std::memcpy(saved_maps_.get(), transmaparray, sizeof(transmaparray));
        // Each table maps everything to its own colour, so the pixel tells
        // which table drew it.
        for (int k = 0; k < 4; k++)
            std::memset(transmaparray[k].data, map_colour(k), sizeof(transmaparray[k].data));
    }

    void TearDown() override
    {
        std::memcpy(transmaparray, saved_maps_.get(), sizeof(transmaparray));
        ParticleDraw::TearDown();
    }

    // Gives 200 to 203, which differ from the background 16 and the frame colour 17.
    static int map_colour(int k) { return 200 + k; }

private:
    std::unique_ptr<COLOR_MAP[]> saved_maps_;
};

INSTANTIATE_TEST_SUITE_P(Depths, ParticleDraw8, ::testing::Values(8),
                         depth_name);

// In 8-bit colour alpha / 64 picks the table; the caller's colour map is in
// force again after each additive particle.
TEST_P(ParticleDraw8, AdditiveAlphaPicksTheColourMap)
{
    struct Case {
        int alpha, map;
    };
    // The division is an integer one, so 63 gives table 0 and 64 gives table 1. 300 is capped at
    // 255 first; by itself it would give 4, past the last table.
    const Case cases[] = {{1, 0},   {63, 0},  {64, 1},  {127, 1}, {128, 2},
                          {191, 2}, {192, 3}, {255, 3}, {300, 3}};
    COLOR_MAP own;
    std::memset(own.data, 99, sizeof(own.data));
    COLOR_MAP *before = color_map;
    // The caller's own table maps everything to 99, so a particle drawn with it instead of one
    // from the array would show that colour.
    color_map = &own;
    for (const Case &c : cases) {
        clear_to_color(dest_, background());
        PARTICLE *p = sprite(100, 100, 8, 8, colour(1), PARTICLE_ADDITIVE | PARTICLE_WRAP);
        set_particle_alpha(p, c.alpha);
        // At x = 2 the frame covers columns -2 to 5, so its copy reaches column 639. This shows
        // that wrap copies use the same table as the particle itself.
        PARTICLE *edge = sprite(2, 100, 8, 8, colour(1), PARTICLE_ADDITIVE | PARTICLE_WRAP);
        set_particle_alpha(edge, c.alpha);
        draw();
        EXPECT_EQ(color_map, &own);
        EXPECT_EQ(pixel(100, 100), map_colour(c.map)) << "alpha " << c.alpha;
        EXPECT_EQ(pixel(639, 100), map_colour(c.map)) << "wrap copy, alpha " << c.alpha;
        clear_particles();
    }
    // own is a local variable, so the global pointer must stop pointing at it before the test
    // returns.
    color_map = before;
}

}  // namespace
