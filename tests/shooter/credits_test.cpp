// Credits screen: the fixed dot backdrop, the lines at their rows in the
// caller's text mode, and keys typed before the screen appeared.
#include "credits.h"

#include "gfx.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Draws the credits screen into a 640 by 480 BackBuffer in memory and judges it by its pixels. The
// expected pictures are built in a second bitmap, from the same rand() sequence for the dots and
// from Allegro's own text routines for the lines, and then compared. Colour depth, BackBuffer and
// text mode are globals, so the fixture sets or resets them around each test.
class CreditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_depth = get_color_depth();
        set_color_depth(32);
        BackBuffer = create_bitmap(640, 480);
    }
    void TearDown() override
    {
        destroy_bitmap(BackBuffer);
        BackBuffer = nullptr;
        set_color_depth(old_depth);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        text_mode(-1);
#pragma GCC diagnostic pop
    }
    static std::vector<int> pixels(BITMAP *b)
    {
        std::vector<int> out;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                out.push_back(getpixel(b, x, y));
        return out;
    }
    int old_depth = 8;
};

TEST_F(CreditsTest, TheBackdropIsTheSameGreyDotsEveryTime)
{
    // Red occurs neither among the grey dots nor in the cleared ground, so a pixel the backdrop
    // left uncleared would break the comparison with the reference.
    clear_to_color(BackBuffer, makecol(255, 0, 0));
    draw_star_backdrop();
    const std::vector<int> first = pixels(BackBuffer);
    std::vector<int> after_first;
    // These draws must follow the backdrop directly. Had the generator stayed on seed 0, they
    // would equal the four draws after the 1200 that 400 dots use up.
    for (int i = 0; i < 4; i++)
        after_first.push_back(std::rand());
    draw_star_backdrop();
    EXPECT_EQ(pixels(BackBuffer), first);

    // The dots of seed 0, grey level, row and column drawn in that order.
    BITMAP *ref = create_bitmap(640, 480);
    clear(ref);
    std::srand(0);
    std::vector<int> continued;
    for (int i = 0; i < 400; i++) {
        int g = std::rand() % 64 + 192;
        int row = std::rand() % 480;
        int col = std::rand() % 640;
        putpixel(ref, col, row, makecol(g, g, g));
    }
    for (int i = 0; i < 4; i++)
        continued.push_back(std::rand());
    EXPECT_EQ(pixels(ref), first);
    destroy_bitmap(ref);
    EXPECT_NE(after_first, continued) << "the generator was reseeded after the dots";
}

TEST_F(CreditsTest, TheLinesStandAtTheirRowsInTheCallersTextMode)
{
    const int white = makecol(255, 255, 255);
    const int blue = makecol(0, 0, 255);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(blue);
#pragma GCC diagnostic pop
    ShowCredits();
    // Fixed texts, compared glyph for glyph.
    struct LINE {
        int y;
        const char *text;
        bool centred;
    };
    const LINE fixed[] = {
        {30, " Programming, Design, and most Graphics:", false},
        {70, " Special thanks to:", false},
        {120, "   The whole Allegro team!", false},
        {480 - text_height(font), "Press any key to continue", true},
    };
    BITMAP *ref = create_bitmap(640, text_height(font));
    for (const LINE &l : fixed) {
        SCOPED_TRACE(l.text);
        clear(ref);
        if (l.centred)
            textout_centre_ex(ref, font, l.text, 320, 0, white, blue);
        else
            textout_ex(ref, font, l.text, 0, 0, white, blue);
        int differing = 0;
        // Only pixels the reference text touched count: ref is cleared to 0, while white and the
        // blue cell background are both nonzero. Beside the text BackBuffer may hold dots, which
        // are skipped this way.
        for (int y = 0; y < ref->h; y++)
            for (int x = 0; x < 640; x++)
                if (getpixel(ref, x, y) != 0 && getpixel(ref, x, y) != getpixel(BackBuffer, x, l.y + y))
                    differing++;
        EXPECT_EQ(differing, 0);
    }
    destroy_bitmap(ref);
    // The lines that credit people: three spaces, then text.
    for (int y : {40, 80, 90, 100, 110}) {
        SCOPED_TRACE(y);
        bool text_after_indent = false, white_in_indent = false;
        // Three spaces of the 8 pixel wide font cover x 0 to 23. A dot can itself be white, at
        // grey level 255, so the indent check relies on the blue text background being painted
        // over the dots.
        for (int py = y; py < y + 8; py++) {
            for (int x = 0; x < 24; x++)
                white_in_indent = white_in_indent || getpixel(BackBuffer, x, py) == white;
            for (int x = 24; x < 640; x++)
                text_after_indent = text_after_indent || getpixel(BackBuffer, x, py) == white;
        }
        EXPECT_FALSE(white_in_indent);
        EXPECT_TRUE(text_after_indent);
        EXPECT_EQ(getpixel(BackBuffer, 0, y), blue) << "the caller's text background";
    }

    // A transparent text mode leaves the dots between the letters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(-1);
#pragma GCC diagnostic pop
    ShowCredits();
    // The dots have equal red, green and blue parts, so a blue pixel here could only come from a
    // text background.
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            ASSERT_NE(getpixel(BackBuffer, x, y), blue);
}

TEST_F(CreditsTest, KeysTypedBeforeTheScreenAreDiscarded)
{
    // Allegro's key buffer holds the scancode in the high byte and the character in the low one.
    // The assertion below proves the key is waiting; with an empty buffer the final check would
    // show nothing.
    simulate_keypress(KEY_A << 8 | 'a');
    ASSERT_TRUE(keypressed());
    ShowCredits();
    EXPECT_FALSE(keypressed()) << "the waiting key did not close the screen";
}

}  // namespace
