// Shared by the data, weapon and animation-bank tests: a scratch directory the
// test runs in (the loaders open relative paths such as "data/demo.dat"),
// small files and bitmaps, and a test palette with a few exact colours.
#ifndef RUVO_TESTS_DATA_FIXTURE_H
#define RUVO_TESTS_DATA_FIXTURE_H

#include <allegro.h>

#include "temp_dir.h"

#include <string>
#include <vector>

// A temporary directory (temp_dir.h), entered, with a "data" folder.
class ScratchDir : public ScopedTempDir {
public:
    ScratchDir() { EXPECT_TRUE(std::filesystem::create_directory("data")); }
};

void write_file(const std::string &name, const std::string &content);
std::string read_file(const std::string &name);
// The bytes of a file as the packfile layer reads them ("rp" when packed).
std::vector<unsigned char> read_unpacked(const std::string &name, bool packed);

// A memory bitmap of the given depth cleared to its mask colour, with pixel
// (1, 0) set to `colour` (already in that depth) when the bitmap is wide enough.
BITMAP *make_bitmap(int depth, int w, int h, int colour);

// Index 0 black, 1 red, 2 green, 3 blue, 4 white, the rest a dim grey ramp.
extern PALETTE TestPal;
constexpr int TEST_RED = 1, TEST_GREEN = 2, TEST_BLUE = 3, TEST_WHITE = 4;

// Keeps the screen, colour depth and conversion mode of a test and restores
// them (screen points at a memory bitmap of `depth` while it lives).
class FakeScreen {
public:
    FakeScreen(int depth, int w = 640, int h = 480);
    ~FakeScreen();
    FakeScreen(const FakeScreen &) = delete;
    FakeScreen &operator=(const FakeScreen &) = delete;
    BITMAP *bitmap() const { return bmp_; }

private:
    BITMAP *bmp_;
    BITMAP *old_screen_;
    int old_depth_;
};

#endif
