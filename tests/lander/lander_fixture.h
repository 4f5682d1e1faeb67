// Shared set-up of the lander unit tests: a 32-bit memory back buffer and a
// "lander.dat" built in memory, each sprite a solid block of its own colour
// so that a test can tell from one pixel what was drawn where.
#ifndef TESTS_LANDER_FIXTURE_H
#define TESTS_LANDER_FIXTURE_H

#include <allegro.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

struct LanderSprite {
    int index;
    int w, h;
    int r, g, b;
};

// Sizes are those of the real art; colours are the tests' own markers.
const std::vector<LanderSprite> &lander_sprites();

// The marker colour of object `index` at the fixture's depth.
int sprite_colour(int index);

// A memory datafile of objects 0 to 12 (2 to 4 are tiny unused bitmaps).
class LanderData {
public:
    LanderData();
    ~LanderData();
    LanderData(const LanderData &) = delete;
    LanderData &operator=(const LanderData &) = delete;
    DATAFILE *get() { return objects_.data(); }

private:
    std::vector<DATAFILE> objects_;
};

// Installs the fixture datafile and buffer, clears keys, counters and hooks.
class LanderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Paints the ground colour (128, 0, 0) over rows y0..239 of `buffer`.
    void draw_ground(int y0);
    // Counts the pixels of `colour` in the w x h area at (x, y) of `buffer`.
    int count_colour(int colour, int x, int y, int w, int h);

    LanderData *dat_ = nullptr;
};

// Runs screens on a simulated clock: the wait hook is the timer (one tick per
// call); each frame presented costs `draw_ticks` ticks. `before_step(n)` runs
// before logic step n (from 2 on) to script the keys.
struct SimClock {
    int draw_ticks = 0;
    int frames = 0;
    int max_ahead = 0;   // largest fpscounter - fps seen while waiting
    int frames_behind = 0; // frames presented while fpscounter < fps
    std::function<void(int)> before_step;

    void install();
    static void uninstall();
};

#endif
