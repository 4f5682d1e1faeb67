// Shared by the data, weapon and animation-bank tests: a scratch directory the
// test runs in (the loaders open relative paths such as "data/demo.dat"),
// small files and bitmaps, and a test palette with a few exact colours.
#ifndef RUVO_TESTS_DATA_FIXTURE_H
#define RUVO_TESTS_DATA_FIXTURE_H

#include <allegro.h>

#include <string>
#include <vector>

// Makes a fresh directory with a "data" folder and changes into it; changes
// back and removes it all on destruction.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return dir_; }

private:
    std::string dir_;
    std::string old_;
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
