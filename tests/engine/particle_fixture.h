// Shared fixture of the particle tests: an empty particle list, frames made on
// demand and freed afterwards, and the rectangles marked with the updater.
#ifndef RUVO_TESTS_PARTICLE_FIXTURE_H
#define RUVO_TESTS_PARTICLE_FIXTURE_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <ostream>
#include <tuple>
#include <vector>

#include "alloc_fault.h"
#include "drs.h"
#include "gamelink.h"
#include "particle.h"

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
    bool operator<(const Rect &o) const { return std::tie(y, x, w, h) < std::tie(o.y, o.x, o.w, o.h); }
};

inline std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.w << "x" << r.h << ")";
}

// The area a set of rectangles covers on the 640 x 480 screen, in a canonical
// form: bands of rows with the same covered columns, one rectangle per run of
// columns, top to bottom and left to right. The updater copies marked areas as
// merged spans, so marks are compared by the area they cover.
std::vector<Rect> area_of(const std::vector<Rect> &rects);

class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        clear_particles();
        GamePaused = 0;
        start_marks();
    }

    void TearDown() override
    {
        allow_allocations();
        clear_particles();
        GamePaused = 0;
        stop_marks();
        for (BITMAP *b : frames_)
            destroy_bitmap(b);
    }

    // A w x h frame in the current colour depth, filled with colour c; freed
    // after the test.
    BITMAP *frame(int w, int h, int c)
    {
        BITMAP *b = create_bitmap(w, h);
        EXPECT_NE(b, nullptr);
        if (b) {
            clear_to_color(b, c);
            frames_.push_back(b);
        }
        return b;
    }

    // A listed particle with one w x h frame of colour c at (x, y).
    PARTICLE *sprite(float x, float y, int w, int h, int c, int flags = 0)
    {
        PARTICLE *p = create_particle();
        EXPECT_NE(p, nullptr);
        add_particle_bitmap(p, frame(w, h, c));
        set_particle_coord(p, x, y);
        set_particle_property(p, flags);
        return p;
    }

    static void ticks(int n)
    {
        for (int i = 0; i < n; i++)
            move_particles(0);
    }

    // The area marked since the last call (or the start of the test), as the
    // updater copies it to a stand-in screen; the updater's lists are emptied.
    std::vector<Rect> take_marks();

private:
    void start_marks();
    void stop_marks();
    std::vector<BITMAP *> frames_;
};

#endif
