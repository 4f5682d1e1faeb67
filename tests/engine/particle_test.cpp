// Particle records, the list, the accessors and the 10 ms motion task.
#include <allegro.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <cstddef>
#include <set>
#include <vector>

#include "alloc_fault.h"
#include "gtime.h"
#include "particle.h"
#include "particle_fixture.h"

namespace {

using ParticleList = ParticleFixture;

// Copies the first NumParticles entries of the global array in their present order, so a test can
// compare positions as well as membership. An empty list, where Particle is null, gives an empty
// vector.
std::vector<PARTICLE *> listed()
{
    return std::vector<PARTICLE *>(Particle, Particle + NumParticles);
}

// Only two fields start out non-zero: alpha, at full 255, and last_x, which lies so far left that
// neither that place nor a copy 640 columns over touches the screen.
TEST_F(ParticleList, CreateGivesAZeroedListedRecord)
{
    PARTICLE *p = create_particle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->alpha, 255);
    EXPECT_EQ(p->last_x, -9999999);
    EXPECT_EQ(p->last_y, 0);
    EXPECT_EQ(p->x, 0.0f);
    EXPECT_EQ(p->vx, 0.0f);
    EXPECT_EQ(p->angle, 0);
    EXPECT_EQ(p->bitmaps, nullptr);
    EXPECT_EQ(p->render_bitmap, nullptr);
    EXPECT_EQ(p->property, 0);
    EXPECT_EQ(p->life, 0);
    EXPECT_EQ(p->owner, nullptr);
    EXPECT_EQ(NumParticles, 1);
    EXPECT_EQ(Particle[0], p);
    // find_particle answers -1 for a listed particle and 0 for one it can't find; the result is a
    // truth value, not an index.
    EXPECT_EQ(find_particle(p), -1);
}

// The array grows when at most one slot is free and shrinks when more than
// 32 are, always by 32 entries.
TEST_F(ParticleList, GrowsAndShrinksInStepsOf32)
{
    // One stop of the walk up or down: the number of particles to reach and the capacity expected
    // there.
    struct Step {
        int count;
        int capacity;
    };
    // With 31 of 32 slots used one is free, so the 32nd creation grows the array to 64; likewise
    // 63 of 64 makes the 64th grow it to 96.
    const Step up[] = {{1, 32}, {31, 32}, {32, 64}, {63, 64}, {64, 96}};
    // From 96 slots, 63 particles leave 33 free and the array drops to 64; 32 of 64 leave exactly
    // 32 free and it stays; 31 leave 33 and it drops to 32. Emptying the list is a case of its
    // own: the array goes away altogether.
    const Step down[] = {{63, 64}, {32, 64}, {31, 32}, {1, 32}, {0, 0}};

    std::vector<PARTICLE *> made;
    for (const Step &s : up) {
        while (static_cast<int>(made.size()) < s.count)
            made.push_back(create_particle());
        EXPECT_EQ(NumParticles, s.count);
        EXPECT_EQ(get_particle_capacity(), s.capacity) << "after creating " << s.count;
    }
    for (const Step &s : down) {
        while (static_cast<int>(made.size()) > s.count) {
            destroy_particle(made.back());
            made.pop_back();
        }
        EXPECT_EQ(NumParticles, s.count);
        EXPECT_EQ(get_particle_capacity(), s.capacity) << "after destroying down to " << s.count;
        // Sets ignore order, which removal does not promise to keep. Together with the count
        // checked above, equal sets also rule out a duplicate entry.
        EXPECT_EQ(std::set<PARTICLE *>(made.begin(), made.end()),
                  std::set<PARTICLE *>(Particle, Particle + NumParticles));
    }
    EXPECT_EQ(Particle, nullptr);
}

// Order in the list is not stable: from a, b, c, d, removing b puts d in its slot, and removing a
// then puts c, by now the last, in front. Code that walks the array while destroying has to look
// at the same slot again.
TEST_F(ParticleList, RemovalMovesTheLastEntryIntoTheSlot)
{
    PARTICLE *a = create_particle();
    PARTICLE *b = create_particle();
    PARTICLE *c = create_particle();
    PARTICLE *d = create_particle();
    destroy_particle(b);
    EXPECT_EQ(listed(), (std::vector<PARTICLE *>{a, d, c}));
    destroy_particle(a);
    EXPECT_EQ(listed(), (std::vector<PARTICLE *>{c, d}));
    EXPECT_EQ(find_particle(a), 0);
}

// When an array can't be reallocated nothing is lost: a particle keeps its
// frames and render bitmap, the list keeps its entries, and a particle the
// full list can't take is returned unlisted.
TEST_F(ParticleList, FailedReallocationsLoseNothing)
{
    // 31 particles leave one free slot of 32, the point at which the next creation has to grow the
    // array.
    std::vector<PARTICLE *> made;
    for (int i = 0; i < 31; i++)
        made.push_back(sprite(static_cast<float>(i), 0, 4, 4, 1));
    PARTICLE *p = made[0];
    // A successful add drops the render bitmap, so one is placed here by hand to show that a
    // failed add leaves it alone.
    p->render_bitmap = create_bitmap(4, 4);
    BITMAP **frames = p->bitmaps;

    // The frame and the particle record made below must still be allocated; what has to fail is
    // the growth of the two arrays.
    refuse_allocations();
    add_particle_bitmap(p, frame(4, 4, 2));
    EXPECT_EQ(p->num_bitmaps, 1);
    EXPECT_EQ(p->bitmaps, frames);
    EXPECT_NE(p->render_bitmap, nullptr);

    // The list would have to grow first, and as it can't, the one slot still free is not used
    // either: the count stays at 31.
    PARTICLE *unlisted = create_particle();
    ASSERT_NE(unlisted, nullptr);
    EXPECT_EQ(unlisted->alpha, 255);
    EXPECT_EQ(find_particle(unlisted), 0);
    EXPECT_EQ(NumParticles, 31);
    EXPECT_EQ(get_particle_capacity(), 32);
    // If the particle were listed, this speed would move it one pixel in the tick below.
    set_particle_velocity(unlisted, 100, 0);
    move_particles(0);
    EXPECT_EQ(unlisted->x, 0.0f) << "an unlisted particle is never moved";
    destroy_particle(unlisted);  // ignored: the record stays the caller's
    // The list never took the record, so the test owns it and has to delete it itself.
    delete unlisted;

    allow_allocations();
    // The first of these makes 32 particles and grows the array to 64, the second makes 33, so
    // that two removals are needed to reach the shrinking point.
    made.push_back(create_particle());
    made.push_back(create_particle());
    ASSERT_EQ(get_particle_capacity(), 64);
    refuse_allocations();
    // Going from 33 to 31 particles leaves 33 of 64 slots free, which calls for a smaller array
    // just when none can be had.
    for (int i = 0; i < 2; i++) {
        destroy_particle(made.back());
        made.pop_back();
    }
    EXPECT_EQ(get_particle_capacity(), 64) << "could not shrink: the larger array stays";
    EXPECT_EQ(std::set<PARTICLE *>(made.begin(), made.end()), std::set<PARTICLE *>(Particle, Particle + NumParticles));

    allow_allocations();
    // The shrink that failed is made up for by the next removal: 30 particles leave 34 slots free,
    // and the array goes to 32.
    destroy_particle(made.back());
    EXPECT_EQ(get_particle_capacity(), 32);
    EXPECT_EQ(NumParticles, 30);
}

TEST_F(ParticleList, UnlistedAndNullParticlesAreIgnored)
{
    // This record lives on the stack, so a destroy_particle that freed it without looking it up
    // first would corrupt memory.
    PARTICLE outsider = {};
    PARTICLE *p = create_particle();
    EXPECT_EQ(find_particle(&outsider), 0);
    EXPECT_EQ(find_particle(nullptr), 0);
    destroy_particle(&outsider);
    destroy_particle(nullptr);
    EXPECT_EQ(listed(), std::vector<PARTICLE *>{p});
}

TEST_F(ParticleList, ClearDestroysEverythingAndFreesTheArray)
{
    // SetUp has already cleared the list, so this call runs on an empty one and must leave it that
    // way.
    clear_particles();
    EXPECT_EQ(Particle, nullptr);
    EXPECT_EQ(get_particle_capacity(), 0);

    // 40 particles take the array past its first 32 entries, so a grown array is cleared too.
    for (int i = 0; i < 40; i++)
        sprite(10.0f * i, 20, 8, 8, 1);
    take_marks();
    clear_particles();
    EXPECT_EQ(NumParticles, 0);
    EXPECT_EQ(Particle, nullptr);
    EXPECT_EQ(get_particle_capacity(), 0);
    EXPECT_TRUE(take_marks().empty()) << "never drawn: no render bitmap, nothing to mark";
}

// Destruction marks the last drawn place and its four shifted copies, wrapping
// or not. From the bottom-right corner the copies 640 to the left and 480 up
// reach the screen, from the top-left corner those 640 to the right and 480
// down.
TEST_F(ParticleList, DestroyMarksTheLastPlaceAndFourCopies)
{
    // One way of removal, the place last drawn, and the rectangles expected on the screen. Copies
    // that lie wholly outside are left out of the list, as they add no area.
    struct Case {
        const char *what;
        void (*remove)(PARTICLE *);
        int last_x, last_y;
        std::vector<Rect> marked;
    };
    // Lambdas without captures convert to the plain function pointer held in Case, so both ways of
    // removal can share one table.
    auto destroy = [](PARTICLE *p) { destroy_particle(p); };
    auto remove_frames = [](PARTICLE *p) { remove_particle_bitmaps(p); };
    // A 60 x 60 image at (600, 440) covers 40 x 40 in its own corner, 20 columns at the left edge
    // through the copy at x = -40, and 20 rows at the top through the copy at y = -40. The
    // diagonal copy at (-40, -40) is not among the four, so the opposite corner stays unmarked.
    const Case cases[] = {
        {"destroy_particle", destroy, 600, 440, {{600, 440, 60, 60}, {-40, 440, 60, 60}, {600, -40, 60, 60}}},
        {"destroy_particle", destroy, -40, -40, {{-40, -40, 60, 60}, {600, -40, 60, 60}, {-40, 440, 60, 60}}},
        {"remove_particle_bitmaps", remove_frames, 600, 440,
         {{600, 440, 60, 60}, {-40, 440, 60, 60}, {600, -40, 60, 60}}},
        {"remove_particle_bitmaps", remove_frames, -40, -40,
         {{-40, -40, 60, 60}, {600, -40, 60, 60}, {-40, 440, 60, 60}}},
        {"destroy_particle", destroy, 300, 200, {{300, 200, 60, 60}}},
    };
    for (const Case &c : cases) {
        // Position (0, 0) and a 4 x 4 frame differ on purpose from the last drawn place and the 60
        // x 60 render bitmap: the marks have to come from the latter two.
        PARTICLE *p = sprite(0, 0, 4, 4, 1);
        p->render_bitmap = create_bitmap(60, 60);
        p->last_x = c.last_x;
        p->last_y = c.last_y;
        // Empties the updater's lists, so that the next reading holds nothing but the marks of the
        // removal.
        take_marks();
        c.remove(p);
        EXPECT_EQ(take_marks(), area_of(c.marked)) << c.what << " last drawn at " << c.last_x << ", " << c.last_y;
        // remove_particle_bitmaps leaves the particle in the list, so it is cleared here before
        // the next case.
        clear_particles();
    }
}

// The current frame goes back to 0, even below the loop start, while start, end and speed stay as
// set for frames added later.
TEST_F(ParticleList, RemovingFramesKeepsTheLoopSettings)
{
    PARTICLE *p = sprite(0, 0, 8, 8, 1);
    add_particle_bitmap(p, frame(8, 8, 2));
    add_particle_bitmap(p, frame(8, 8, 3));
    // The frames have to be there first: the loop limits are clamped against the number of frames
    // at the time of the call.
    set_particle_frames(p, 1, 2);
    set_particle_frame(p, 2);
    set_particle_anim_speed(p, 5);
    remove_particle_bitmaps(p);
    EXPECT_EQ(p->bitmaps, nullptr);
    EXPECT_EQ(p->num_bitmaps, 0);
    EXPECT_EQ(p->frame, 0);
    EXPECT_EQ(p->start_frame, itofix(1));
    EXPECT_EQ(p->end_frame, itofix(2));
    EXPECT_EQ(p->anim_speed, itofix(5));
    EXPECT_EQ(get_particle_current_bitmap(p), nullptr);
    EXPECT_TRUE(take_marks().empty()) << "no render bitmap: nothing marked";
    // A second removal finds no frames and has to return without doing anything.
    remove_particle_bitmaps(p);
}

// The first frame fixes the size. 32 x 32 is refused because its height is not 24, and a null
// frame is refused as well. The fixture frees each frame after the test, taken or not, so a
// particle never owns its frames.
TEST_F(ParticleList, FramesMustMatchTheFirstFramesSize)
{
    PARTICLE *p = sprite(0, 0, 32, 24, 1);
    BITMAP *first = p->bitmaps[0];
    add_particle_bitmap(p, frame(32, 32, 2));
    add_particle_bitmap(p, nullptr);
    EXPECT_EQ(p->num_bitmaps, 1);
    EXPECT_EQ(p->bitmaps[0], first);
    BITMAP *second = frame(32, 24, 3);
    add_particle_bitmap(p, second);
    ASSERT_EQ(p->num_bitmaps, 2);
    EXPECT_EQ(p->bitmaps[1], second);
    EXPECT_EQ(get_particle_bitmap_w(p), 32);
    EXPECT_EQ(get_particle_bitmap_h(p), 24);
}

// A null is accepted as the first frame and counted, but it has no size to match, so later frames
// are turned away and the accessors answer 0 or null.
TEST_F(ParticleList, ANullFirstFrameTakesNoFurtherFrame)
{
    PARTICLE *p = create_particle();
    add_particle_bitmap(p, nullptr);
    EXPECT_EQ(p->num_bitmaps, 1);
    add_particle_bitmap(p, frame(8, 8, 1));
    EXPECT_EQ(p->num_bitmaps, 1);
    EXPECT_EQ(get_particle_bitmap_w(p), 0);
    EXPECT_EQ(get_particle_bitmap_h(p), 0);
    EXPECT_EQ(get_particle_current_bitmap(p), nullptr);
    EXPECT_EQ(get_particle_current_frame(p), nullptr);
}

// Unlike removing the frames, adding one gives up the render bitmap without marking the place it
// was last drawn at.
TEST_F(ParticleList, AddingAFrameDropsTheRenderBitmapUnmarked)
{
    PARTICLE *p = sprite(100, 100, 8, 8, 1);
    p->render_bitmap = create_bitmap(8, 8);
    p->last_x = 96;
    p->last_y = 96;
    take_marks();
    add_particle_bitmap(p, frame(8, 8, 2));
    EXPECT_EQ(p->render_bitmap, nullptr);
    EXPECT_TRUE(take_marks().empty());
}

// The frame clamp keeps a frame just below the frame count (one raw unit).
TEST_F(ParticleList, FrameClamp)
{
    // The frame count, the value handed to the setters, and the raw 16.16 result. Two frames and a
    // value of 5 give itofix(2) - 1 = 131071, about 1.99998, so the whole part is still a usable
    // index. Without frames the result is 0.
    struct Case {
        int frames;
        float value;
        fixed expected;
    };
    const Case cases[] = {
        {2, 5.0f, itofix(2) - 1}, {3, 3.0f, itofix(3) - 1}, {3, 2.5f, ftofix(2.5)},
        {3, -1.0f, 0},            {0, 5.0f, 0},             {1, 0.25f, ftofix(0.25)},
    };
    for (const Case &c : cases) {
        PARTICLE *p = create_particle();
        for (int i = 0; i < c.frames; i++)
            add_particle_bitmap(p, frame(4, 4, i + 1));
        set_particle_frame(p, c.value);
        EXPECT_EQ(p->frame, c.expected) << c.frames << " frames, frame " << c.value;
        // The loop start and end go through the same clamp as the current frame.
        set_particle_frames(p, c.value, c.value);
        EXPECT_EQ(p->start_frame, c.expected);
        EXPECT_EQ(p->end_frame, c.expected);
        destroy_particle(p);
    }
}

TEST_F(ParticleList, CurrentFrameTests)
{
    PARTICLE *p = sprite(0, 0, 4, 4, 1);
    BITMAP *f0 = p->bitmaps[0];
    BITMAP *f1 = frame(4, 4, 2);
    add_particle_bitmap(p, f1);
    // Raw values are written straight into the fields below, since the setters would clamp them
    // and never let some of these states arise.
    struct Case {
        fixed frame;
        fixed end;
        BITMAP *expected;
    };
    // A frame is shown if it is not negative, not above the loop end, and its whole part is below
    // the frame count. The end is compared raw: 65537 against 65536 fails although both have whole
    // part 1. 1.5 against an end of 1.5 passes and shows frame 1.
    const Case cases[] = {
        {0, 0, f0},
        {itofix(1), itofix(1), f1},
        {itofix(1) + 1, itofix(1), nullptr},  // past the loop end, raw values
        {itofix(1), 0, nullptr},
        {-1, itofix(1), nullptr},
        {itofix(2), itofix(5), nullptr},  // not below num_bitmaps
        {itofix(1) + 0x8000, itofix(1) + 0x8000, f1},
    };
    for (const Case &c : cases) {
        p->frame = c.frame;
        p->end_frame = c.end;
        EXPECT_EQ(get_particle_current_bitmap(p), c.expected) << "frame " << c.frame << " end " << c.end;
        EXPECT_EQ(get_particle_current_frame(p), c.expected);
    }

    // With a render bitmap, the collided image is the render bitmap.
    p->frame = 0;
    p->end_frame = 0;
    p->render_bitmap = create_bitmap(4, 4);
    EXPECT_EQ(get_particle_current_bitmap(p), f0);
    EXPECT_EQ(get_particle_current_frame(p), p->render_bitmap);
    // The frame checks come before the render bitmap: with no valid current frame there is no
    // image to collide with, even though a render bitmap exists.
    p->frame = -1;
    EXPECT_EQ(get_particle_current_frame(p), nullptr);
}

// Angles are stored in 16.16 with 256 units to a turn, so half a turn is 128 units. The exact
// results hold for 3.14159 as pi, not for a more precise value.
TEST_F(ParticleList, AngleConversions)
{
    PARTICLE *p = create_particle();
    set_particle_angle(p, 3.14159f);
    EXPECT_EQ(p->angle, itofix(128));
    set_particle_angle(p, -3.14159f / 2);
    EXPECT_EQ(p->angle, -itofix(64));

    struct Case {
        fixed angle;
        float radians;
    };
    // The getter answers within one positive turn: -1 unit reads as 255, 320 units as 64, and
    // -768, three whole turns back, as 0.
    const Case cases[] = {
        {-itofix(1), 255 * 3.14159f / 128},
        {itofix(64), 3.14159f / 2},
        {itofix(256 + 64), 3.14159f / 2},  // never wrapped, read modulo a turn
        {-itofix(256 * 3), 0},
    };
    for (const Case &c : cases) {
        p->angle = c.angle;
        EXPECT_FLOAT_EQ(get_particle_angle(p), c.radians) << "angle " << c.angle;
    }
    EXPECT_EQ(get_particle_angle(nullptr), 0);
}

TEST_F(ParticleList, SettersStoreWithoutChecks)
{
    PARTICLE *p = create_particle();
    PARTICLE *owner = create_particle();
    set_particle_coord(p, 12.5f, -3);
    set_particle_velocity(p, -40, 80.25f);
    set_particle_rotation_speed(p, -itofix(7));
    // Neither 300 nor the negative life below is brought into range; callers get back what they
    // stored.
    set_particle_alpha(p, 300);
    set_particle_life(p, -4);
    set_particle_type(p, PTYPE_BULLET);
    set_particle_property(p, PARTICLE_WRAP | PARTICLE_LOOP);
    // This replaces the two flags set just before; the setter does not add to them.
    set_particle_property(p, PARTICLE_HIDDEN);
    set_particle_owner(p, owner);
    // Fixed-point values are stored raw: 196608 / 2 = 98304, which is 0x18000 or 1.5.
    set_particle_power(p, itofix(3) / 2);
    set_particle_anim_speed(p, 12.5f);
    set_particle_osc_v(p, 6, 1.5f);
    set_particle_osc_h(p, -2, 0.25f);

    float a = 0, b = 0;
    get_particle_coord(p, &a, &b);
    EXPECT_EQ(a, 12.5f);
    EXPECT_EQ(b, -3.0f);
    get_particle_velocity(p, &a, &b);
    EXPECT_EQ(a, -40.0f);
    EXPECT_EQ(b, 80.25f);
    EXPECT_EQ(p->rotation_speed, -itofix(7));
    EXPECT_EQ(p->alpha, 300);
    EXPECT_EQ(p->life, -4);
    EXPECT_EQ(p->type, 'B');
    EXPECT_EQ(p->property, PARTICLE_HIDDEN);
    EXPECT_EQ(p->owner, owner);
    EXPECT_EQ(p->power, 0x18000);
    EXPECT_EQ(p->anim_speed, ftofix(12.5));
    EXPECT_EQ(p->osc_v_mag, 6);
    EXPECT_EQ(p->osc_v_speed, ftofix(1.5));
    EXPECT_EQ(p->osc_h_mag, -2);
    EXPECT_EQ(p->osc_h_speed, ftofix(0.25));

    // The getters copy only when both destinations are given.
    a = 7;
    get_particle_coord(p, &a, nullptr);
    get_particle_velocity(p, nullptr, &a);
    EXPECT_EQ(a, 7.0f);
}

TEST_F(ParticleList, EveryOperationIgnoresANullParticle)
{
    BITMAP *b = frame(4, 4, 1);
    float v = 5;
    // One real particle is listed, so the count at the end shows that no null call added or
    // removed an entry.
    create_particle();
    add_particle_bitmap(nullptr, b);
    remove_particle_bitmaps(nullptr);
    set_particle_coord(nullptr, 1, 1);
    set_particle_velocity(nullptr, 1, 1);
    set_particle_angle(nullptr, 1);
    set_particle_rotation_speed(nullptr, 1);
    set_particle_alpha(nullptr, 1);
    set_particle_life(nullptr, 1);
    set_particle_type(nullptr, 1);
    set_particle_property(nullptr, 1);
    set_particle_owner(nullptr, nullptr);
    set_particle_power(nullptr, 1);
    set_particle_anim_speed(nullptr, 1);
    set_particle_frame(nullptr, 1);
    set_particle_frames(nullptr, 1, 1);
    set_particle_osc_v(nullptr, 1, 1);
    set_particle_osc_h(nullptr, 1, 1);
    get_particle_coord(nullptr, &v, &v);
    get_particle_velocity(nullptr, &v, &v);
    // The getters leave both destinations as they were instead of writing zeros.
    EXPECT_EQ(v, 5.0f);
    EXPECT_EQ(get_particle_bitmap_w(nullptr), 0);
    EXPECT_EQ(get_particle_bitmap_h(nullptr), 0);
    EXPECT_EQ(get_particle_current_bitmap(nullptr), nullptr);
    EXPECT_EQ(get_particle_current_frame(nullptr), nullptr);
    EXPECT_EQ(NumParticles, 1);
}

using ParticleMotion = ParticleFixture;

TEST_F(ParticleMotion, MovesAndWraps)
{
    // Start, velocity in pixels per second, flags, and the place expected after one 10 ms tick,
    // which moves a particle by a hundredth of its velocity.
    struct Case {
        float x, y, vx, vy;
        int flags;
        float ex, ey;
    };
    // 639.5 + 1 = 640.5 lies past the edge and becomes 0.5, while 639 + 1 = 640 is kept, as the
    // wrap acts above the size and not at it. 2000 loses three widths and ends at 80; -1000 gains
    // three heights and ends at 440.
    const Case cases[] = {
        {639.5f, 10, 100, 0, PARTICLE_WRAP, 0.5f, 10},
        {639.0f, 10, 100, 0, PARTICLE_WRAP, 640.0f, 10},  // the edge itself stays
        {639.5f, 10, 100, 0, 0, 640.5f, 10},              // no wrap without the flag
        {0.5f, 10, -100, 0, PARTICLE_WRAP, 639.5f, 10},
        {10, 479.5f, 0, 100, PARTICLE_WRAP, 10, 0.5f},
        {10, 479.0f, 0, 100, PARTICLE_WRAP, 10, 480.0f},
        {10, 0.25f, 0, -50, PARTICLE_WRAP, 10, 479.75f},
        {2000, -1000, 0, 0, PARTICLE_WRAP, 80, 440},  // several turns at once
        {100, 200, 250, -50, 0, 102.5f, 199.5f},
    };
    for (const Case &c : cases) {
        PARTICLE *p = create_particle();
        set_particle_coord(p, c.x, c.y);
        set_particle_velocity(p, c.vx, c.vy);
        set_particle_property(p, c.flags);
        ticks(1);
        EXPECT_FLOAT_EQ(p->x, c.ex) << "from (" << c.x << ", " << c.y << ")";
        EXPECT_FLOAT_EQ(p->y, c.ey) << "from (" << c.x << ", " << c.y << ")";
        destroy_particle(p);
    }
}

// The wrap as steps of the playfield's size, one at a time.
static float wrap_by_steps(float v, int size)
{
    // The comparison is strict, so a value equal to the size stays. This is usable for moderate
    // values only: at 1e30 taking off 640 changes nothing in a float and the loop would never end.
    while (v > size)
        v -= size;
    // A tiny negative such as -1e-30 becomes exactly 640 after one addition, and stays there on
    // the far edge.
    while (v < 0)
        v += size;
    return v;
}

// The wrap lands where steps of the playfield's size would, bit for bit, over
// the values steps reach in reasonable time (near edges, multiples of the
// size, tiny negatives that round onto the far edge, a random spread), and it
// takes one step for any finite value, however far off.
TEST_F(ParticleMotion, WrapsInOneStepAsStepsWould)
{
    std::vector<float> values = {0.0f, -0.0f, 640.0f, 480.0f, 1280.0f, -640.0f, -480.0f, -1e-6f, 1e-6f,
                                 -1e-30f, 639.99997f, 640.00006f, -0.00003f, 96000.5f, -96000.25f};
    for (float m : {640.0f, 480.0f})
        for (int k = -20; k <= 20; k++)
            for (float d : {0.0f, 1e-4f, -1e-4f, 0.5f})
                values.push_back(k * m + d);
    // A fixed seed keeps the spread repeatable. The values reach about 100000 either way, at most
    // some 210 steps.
    std::srand(7);
    for (int i = 0; i < 20000; i++)
        values.push_back((std::rand() / float(RAND_MAX) - 0.5f) * 200000.0f);
    // The velocity stays 0, so a tick does nothing to the position but wrap it.
    PARTICLE *p = create_particle();
    set_particle_property(p, PARTICLE_WRAP);
    for (float v : values) {
        set_particle_coord(p, v, v);
        ticks(1);
        ASSERT_EQ(p->x, wrap_by_steps(v, 640)) << "x from " << v;
        ASSERT_EQ(p->y, wrap_by_steps(v, 480)) << "y from " << v;
        // Equality can't tell -0.0 from 0.0, so the sign is checked separately.
        ASSERT_FALSE(std::signbit(p->x) || std::signbit(p->y)) << "from " << v;
    }
    // Steps can't serve as the reference for the huge values here, so just the range is checked,
    // with both edges allowed.
    for (float v : {FLT_MAX, -FLT_MAX, 1e30f, -1e30f, 3e9f, -3e9f, FLT_MIN, -FLT_MIN}) {
        set_particle_coord(p, v, v);
        ticks(1);
        EXPECT_TRUE(p->x >= 0 && p->x <= 640) << "x from " << v << ": " << p->x;
        EXPECT_TRUE(p->y >= 0 && p->y <= 480) << "y from " << v << ": " << p->y;
    }
}

// The turn per tick is the raw speed divided by 100, truncated toward zero.
TEST_F(ParticleMotion, TurnsByTruncatedDivision)
{
    struct Case {
        fixed speed;
        fixed per_tick;
    };
    // 199 / 100 gives 1 and -99 / 100 gives 0, so a speed below 100 raw units never turns the
    // particle. itofix(10) is 655360 and gives 6553.
    const Case cases[] = {{itofix(200), itofix(2)}, {199, 1}, {-199, -1}, {-99, 0}, {itofix(10), 6553}};
    for (const Case &c : cases) {
        PARTICLE *p = create_particle();
        set_particle_rotation_speed(p, c.speed);
        ticks(3);
        // The truncated part is not carried over: three ticks at 655360 add up to 19659, not
        // 19660.
        EXPECT_EQ(p->angle, 3 * c.per_tick) << "speed " << c.speed;
        destroy_particle(p);
    }
}

TEST_F(ParticleMotion, AngleIsNeverWrappedAndSurvivesOverflow)
{
    PARTICLE *p = create_particle();
    // 20000 units per second are 200 per tick, so 20 ticks make 4000.
    set_particle_rotation_speed(p, itofix(20000));
    ticks(20);
    EXPECT_EQ(p->angle, itofix(4000)) << "past 256 units, not wrapped";
    p->angle = itofix(32767);
    ticks(1);
    // 32967 units do not fit: the raw value wraps by 65536 units, a whole
    // number of turns, and the direction is kept.
    EXPECT_EQ(p->angle, -itofix(65536 - 32967));
    // 32967 less 128 turns of 256 units leaves 199, the same direction as before the overflow.
    EXPECT_FLOAT_EQ(get_particle_angle(p), 199 * 3.14159f / 128);
}

// A particle whose life runs out is destroyed in its tick; the entry moved
// into its slot is still handled in the same tick.
TEST_F(ParticleMotion, LifeRunsOutAndTheMovedInParticleStillMoves)
{
    // Life is counted down first and tested afterwards: 1 is gone after one tick, as are 0 and -5,
    // while 3 lasts until the third.
    struct Case {
        int life;
        int ticks_lived;  // ticks after which it is gone
    };
    const Case cases[] = {{1, 1}, {0, 1}, {-5, 1}, {3, 3}};
    for (const Case &c : cases) {
        PARTICLE *mortal = create_particle();
        set_particle_property(mortal, PARTICLE_LIFE);
        set_particle_life(mortal, c.life);
        // Created second, this particle is the last entry and moves into slot 0 when the mortal
        // one dies.
        PARTICLE *other = create_particle();
        set_particle_velocity(other, 100, 0);
        for (int t = 1; t < c.ticks_lived; t++) {
            ticks(1);
            ASSERT_EQ(find_particle(mortal), -1) << "life " << c.life << " tick " << t;
            EXPECT_EQ(mortal->life, c.life - t);
        }
        ticks(1);
        EXPECT_EQ(find_particle(mortal), 0) << "life " << c.life;
        ASSERT_EQ(listed(), std::vector<PARTICLE *>{other});
        // If the pass went on to the next slot after a removal, this particle would miss a tick
        // and be one pixel short.
        EXPECT_FLOAT_EQ(other->x, static_cast<float>(c.ticks_lived));
        clear_particles();
    }
}

TEST_F(ParticleMotion, SeveralDeathsInOnePass)
{
    std::vector<PARTICLE *> survivors;
    for (int i = 0; i < 10; i++) {
        PARTICLE *p = create_particle();
        set_particle_velocity(p, 100, 0);
        // Entries 1, 4 and 7 survive. The last entry, 9, is mortal too, so the one moved into slot
        // 0 has to die in the same pass.
        if (i % 3 != 1) {
            set_particle_property(p, PARTICLE_LIFE);
            set_particle_life(p, 1);
        } else {
            survivors.push_back(p);
        }
    }
    ticks(1);
    EXPECT_EQ(std::set<PARTICLE *>(survivors.begin(), survivors.end()),
              std::set<PARTICLE *>(Particle, Particle + NumParticles));
    // Exactly one pixel: a survivor moved to another slot is neither skipped nor handled twice.
    for (PARTICLE *p : survivors)
        EXPECT_FLOAT_EQ(p->x, 1.0f);
}

TEST_F(ParticleMotion, FadingOutLosesCollideAtAlpha63)
{
    PARTICLE *p = create_particle();
    set_particle_property(p, PARTICLE_FADE | PARTICLE_COLLIDE);
    p->alpha_speed = -2;
    // From 255, 95 steps of -2 lead to 65; the next one gives 63, the first value below 64, and
    // the collide flag goes.
    ticks(95);
    EXPECT_EQ(p->alpha, 65);
    EXPECT_TRUE(p->property & PARTICLE_COLLIDE);
    ticks(1);
    EXPECT_EQ(p->alpha, 63);
    EXPECT_FALSE(p->property & PARTICLE_COLLIDE);
    EXPECT_EQ(p->property, PARTICLE_FADE);
    ticks(40);
    EXPECT_EQ(p->alpha, -17) << "alpha is not clamped";
}

TEST_F(ParticleMotion, FadingInOrNotFadingKeepsCollide)
{
    struct Case {
        int flags;
        int alpha, speed;
        int expected;
    };
    // A low alpha alone does not cost the collide flag; it also takes a fade with negative speed.
    // The first row starts at 10, well below 64, and keeps the flag while rising to 10 + 100 * 3 =
    // 310.
    const Case cases[] = {
        {PARTICLE_FADE | PARTICLE_COLLIDE, 10, 3, 310},            // grows past 255
        {PARTICLE_COLLIDE, 40, -2, 40},                            // no fade: alpha stays
        {PARTICLE_FADE | PARTICLE_COLLIDE, 40, 0, 40},             // speed 0 is not fading out
    };
    for (const Case &c : cases) {
        PARTICLE *p = create_particle();
        set_particle_property(p, c.flags);
        set_particle_alpha(p, c.alpha);
        p->alpha_speed = c.speed;
        ticks(100);
        EXPECT_EQ(p->alpha, c.expected);
        EXPECT_TRUE(p->property & PARTICLE_COLLIDE) << "alpha " << c.alpha << " speed " << c.speed;
        destroy_particle(p);
    }
}

// Frame shown (index into bitmaps, -1 for none) at each of the first n ticks.
std::vector<int> frames_shown(PARTICLE *p, int n)
{
    // Each entry is read before its tick, so the first one is the frame shown before anything has
    // moved. The ticks run the whole list, not just this particle.
    std::vector<int> shown;
    for (int t = 0; t < n; t++) {
        BITMAP *b = get_particle_current_bitmap(p);
        int index = -1;
        for (int i = 0; i < p->num_bitmaps; i++)
            if (p->bitmaps[i] == b)
                index = i;
        shown.push_back(index);
        move_particles(0);
    }
    return shown;
}

std::vector<int> runs(std::initializer_list<std::pair<int, int>> frame_and_count)
{
    // Spells out pairs of frame and count: {{0, 11}, {1, 10}} becomes eleven zeros followed by ten
    // ones.
    std::vector<int> v;
    for (const auto &fc : frame_and_count)
        v.insert(v.end(), fc.second, fc.first);
    return v;
}

// A running loop shows start to end - 1 and never the end frame; on reaching
// the end it goes back to exactly the loop start.
TEST_F(ParticleMotion, AnimationLoopNeverShowsTheEndFrame)
{
    struct Case {
        float first, last, start_at;
        std::vector<int> shown;  // 10 fps: 6553 raw per tick, a frame lasts 10 or 11 ticks
    };
    // After 10 ticks the frame stands at 65530, just short of 65536, so frame 0 shows 11 times;
    // frame 1 then lasts until tick 20 and frame 2 until tick 30. The second row runs the same
    // way, because the loop ends once the whole part reaches that of the end, here 3, not the raw
    // 3.99998.
    const Case cases[] = {
        {0, 3, 0, runs({{0, 11}, {1, 10}, {2, 10}, {0, 11}})},
        {0, 9, 0, runs({{0, 11}, {1, 10}, {2, 10}, {0, 11}})},  // end clamped to 3.99998
        {1, 3, 1, runs({{1, 11}, {2, 10}, {1, 11}, {2, 10}})},
        {2, 2, 2, runs({{2, 42}})},
        {0, 0, 0, runs({{0, 42}})},
    };
    for (const Case &c : cases) {
        PARTICLE *p = create_particle();
        for (int i = 0; i < 4; i++)
            add_particle_bitmap(p, frame(4, 4, i + 1));
        set_particle_frames(p, c.first, c.last);
        set_particle_frame(p, c.start_at);
        set_particle_anim_speed(p, 10);
        EXPECT_EQ(frames_shown(p, 42), c.shown) << "loop " << c.first << " to " << c.last;
        destroy_particle(p);
    }

    PARTICLE *p = create_particle();
    for (int i = 0; i < 4; i++)
        add_particle_bitmap(p, frame(4, 4, i + 1));
    set_particle_frames(p, 1, 3);
    // One tick at 50 fps adds half a frame: 2.9 becomes 3.4, past the end at 3, and the frame
    // restarts at 1 rather than 1.4.
    set_particle_frame(p, 2.9f);
    set_particle_anim_speed(p, 50);
    ticks(1);
    EXPECT_EQ(p->frame, itofix(1)) << "the fraction past the end is dropped";
}

TEST_F(ParticleMotion, FrameBeyondTheLoopEndHasNoCurrentBitmapUntilTheNextTick)
{
    PARTICLE *p = sprite(0, 0, 4, 4, 1);
    add_particle_bitmap(p, frame(4, 4, 2));
    // With two frames, 5 is clamped to just under 2, which is still above the loop end of 0.
    set_particle_frame(p, 5);
    EXPECT_EQ(fixfloor(p->frame), 1);
    EXPECT_EQ(get_particle_current_bitmap(p), nullptr) << "the default loop end is 0";
    // The animation speed is 0, yet the tick still compares the frame with the loop end and sends
    // it back to the start.
    ticks(1);
    EXPECT_EQ(p->frame, 0);
    EXPECT_EQ(get_particle_current_bitmap(p), p->bitmaps[0]);
}

// Running backwards has no wrap at the loop start: the first tick takes the frame from 0 to -6553,
// and a negative frame shows nothing.
TEST_F(ParticleMotion, NegativeAnimationSpeedLeavesNoCurrentFrame)
{
    PARTICLE *p = sprite(0, 0, 4, 4, 1);
    add_particle_bitmap(p, frame(4, 4, 2));
    set_particle_frames(p, 0, 1);
    set_particle_anim_speed(p, -10);
    ticks(1);
    EXPECT_LT(p->frame, 0);
    EXPECT_EQ(get_particle_current_bitmap(p), nullptr);
}

TEST_F(ParticleMotion, NothingChangesWhilePaused)
{
    // Each value is set so that a single running tick would change it: x would wrap, alpha would
    // fall from 64 to 54 and lose the collide flag, and a life of 1 would run out.
    PARTICLE *p = sprite(639.5f, 100, 4, 4, 1, PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_FADE | PARTICLE_COLLIDE);
    add_particle_bitmap(p, frame(4, 4, 2));
    add_particle_bitmap(p, frame(4, 4, 3));
    set_particle_frames(p, 0, 2);
    set_particle_anim_speed(p, 100);
    set_particle_velocity(p, 100, 100);
    set_particle_rotation_speed(p, itofix(100));
    set_particle_life(p, 1);
    set_particle_alpha(p, 64);
    p->alpha_speed = -10;
    // A copy of the record to compare with, since the particle itself stays in the list.
    const PARTICLE before = *p;

    GamePaused = 1;
    EXPECT_EQ(move_particles(0), 0);
    ticks(50);
    ASSERT_EQ(find_particle(p), -1);
    EXPECT_EQ(p->x, before.x);
    EXPECT_EQ(p->y, before.y);
    EXPECT_EQ(p->angle, before.angle);
    EXPECT_EQ(p->life, 1);
    EXPECT_EQ(p->alpha, 64);
    EXPECT_EQ(p->property, before.property);
    EXPECT_EQ(p->frame, before.frame);

    GamePaused = 0;
    ticks(1);
    // The first tick after the pause destroys the particle, which shows that the pause alone had
    // kept it unchanged.
    EXPECT_EQ(find_particle(p), 0);
}

// The task is registered once however often install_particle is called, and
// runs once per 10 ms of game time.
TEST_F(ParticleMotion, InstalledTaskRunsEveryTenMilliseconds)
{
    EXPECT_EQ(install_particle(), 0);
    EXPECT_EQ(install_particle(), 0);
    PARTICLE *p = create_particle();
    // At one pixel per run, x counts how often the task has run; a task registered twice would
    // give 2 where 1 is expected.
    set_particle_velocity(p, 100, 0);
    // GameTime is shared with other tests, so its value is kept here and put back at the end.
    const int t0 = GameTime;
    GTIME_Reset();
    GameTime = t0 + 10;
    GTIME_Poll();
    EXPECT_FLOAT_EQ(p->x, 0.0f) << "due only after more than 10 ms";
    GameTime = t0 + 11;
    GTIME_Poll();
    EXPECT_FLOAT_EQ(p->x, 1.0f);
    // A single poll catches up on all that is due: the runs for 21, 31, 41 and 51 ms bring x from
    // 1 to 5.
    GameTime = t0 + 51;
    GTIME_Poll();
    EXPECT_FLOAT_EQ(p->x, 5.0f);
    GameTime = t0;
    GTIME_Reset();
}

}  // namespace
