// Files, bitmaps and the test palette.
#include "data_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Helpers that write and read small files, build marked bitmaps, fill the shared test palette and
// swap Allegro's screen for a memory bitmap. The palette is filled during static initialisation,
// before main runs, while a FakeScreen changes the globals for as long as it lives.
void write_file(const std::string &name, const std::string &content)
{
    std::ofstream out(name, std::ios::binary);
    out << content;
}

std::string read_file(const std::string &name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A file that cannot be opened gives an empty result, the same as an empty file.
std::vector<unsigned char> read_unpacked(const std::string &name, bool packed)
{
    std::vector<unsigned char> bytes;
    PACKFILE *f = pack_fopen(name.c_str(), packed ? "rp" : "r");
    if (!f)
        return bytes;
    unsigned char buf[4096];
    long n;
    while ((n = pack_fread(buf, sizeof(buf), f)) > 0)
        bytes.insert(bytes.end(), buf, buf + n);
    pack_fclose(f);
    return bytes;
}

BITMAP *make_bitmap(int depth, int w, int h, int colour)
{
    BITMAP *b = create_bitmap_ex(depth, w, h);
    clear_to_color(b, bitmap_mask_color(b));
    if (w > 1)
        putpixel(b, 1, 0, colour);
    return b;
}

static bool fill_test_palette()
{
    // Palette parts run from 0 to 63. The ramp gives 8 to 39 and repeats every 32 entries, so
    // index 40 is 16; it never equals an exact colour set below.
    for (int i = 0; i < 256; i++)
        TestPal[i].r = TestPal[i].g = TestPal[i].b = static_cast<unsigned char>(8 + (i % 32));
    const RGB exact[] = {{0, 0, 0, 0}, {63, 0, 0, 0}, {0, 63, 0, 0}, {0, 0, 63, 0}, {63, 63, 63, 0}};
    for (int i = 0; i < 5; i++)
        TestPal[i] = exact[i];
    return true;
}

PALETTE TestPal;
static const bool TestPalFilled = fill_test_palette();

// The old screen and depth are saved in the initialiser list, before the body replaces them.
FakeScreen::FakeScreen(int depth, int w, int h)
    : bmp_(create_bitmap_ex(depth, w, h)), old_screen_(screen), old_depth_(get_color_depth())
{
    (void)TestPalFilled;
    clear_to_color(bmp_, 0);
    set_color_depth(depth);
    screen = bmp_;
}

FakeScreen::~FakeScreen()
{
    // The old screen goes back first, so screen never points at the destroyed bitmap.
    screen = old_screen_;
    set_color_depth(old_depth_);
    set_color_conversion(COLORCONV_TOTAL);
    destroy_bitmap(bmp_);
}
