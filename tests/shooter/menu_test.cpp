// The menus' dialog procedure and backdrop, drawn into 32-bit memory bitmaps.
#include "menu.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "data.h"
#include "sfx_log.h"

namespace {

// Allegro bitmaps must be released with destroy_bitmap, not delete. unique_ptr calls this only for
// a non-null pointer.
struct BitmapDeleter {
    void operator()(BITMAP *b) const { destroy_bitmap(b); }
};
using BitmapPtr = std::unique_ptr<BITMAP, BitmapDeleter>;

// Every test gets its own black 640 x 480 target, so a pixel that reads 0 was not drawn on or was
// drawn black. The tests read pixels back from it instead of using a screen.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The depth has to be set before the bitmap is created: create_bitmap and makecol both go
        // by the current depth, and the colours compared later must be in the bitmap's format.
        set_color_depth(32);
        bmp.reset(create_bitmap(640, 480));
        clear_to_color(bmp.get(), 0);
        saved_tick_ = Tick;
        // Only the address counts: it is a distinct non-null value to look for in the sound log.
        // There is no sample data behind it.
        Tick = reinterpret_cast<SAMPLE *>(&tick_stand_in_);
    }
    // Tick is a global that outlives the fixture, so leaving it would point it at a destroyed
    // member. The bitmap frees itself through its deleter.
    void TearDown() override { Tick = saved_tick_; }

    // A menu like the Configure menu, drawn with the library's 8x8 font.
    DIALOG menu(int d1, int d2)
    {
        // Zeroes the fields not set below, such as flags and key. dp points at the fixture's own
        // texts array, so a test can blank an entry before drawing.
        DIALOG d = {};
        d.proc = RuvoMenu;
        d.x = 150;
        d.y = 210;
        d.w = 340;
        d.h = 230;
        d.fg = makecol(255, 255, 255);
        d.bg = -1;
        d.d1 = d1;
        d.d2 = d2;
        d.dp = texts;
        d.dp2 = font;
        d.dp3 = bmp.get();
        return d;
    }

    int at(int x, int y) const { return getpixel(bmp.get(), x, y); }

    // Entry 0 is the title and the items start at 1, so d1 counts the title too: 4 here means
    // three items, and d2 runs from 1 to 3.
    const char *texts[4] = {"Configure", "Player 1 Controls", "Player 2 Controls", "Back"};
    BitmapPtr bmp;
    SfxLog sounds;  // what the menus played

private:
    SAMPLE *saved_tick_ = nullptr;
    int tick_stand_in_ = 0;
};

TEST_F(MenuTest, MessagesOtherThanKeysAndDrawing)
{
    DIALOG d = menu(4, 1);
    const struct {
        int msg;
        int result;
    } cases[] = {
        {MSG_START, D_WANTFOCUS}, {MSG_KEY, D_WANTFOCUS}, {MSG_WANTFOCUS, D_WANTFOCUS},
        {MSG_LOSTFOCUS, D_WANTFOCUS}, {MSG_IDLE, D_REDRAWME}, {MSG_END, D_O_K},
        {MSG_CLICK, D_O_K}, {MSG_GOTFOCUS, D_O_K}, {MSG_XCHAR, D_O_K},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(RuvoMenu(c.msg, &d, 0), c.result);
        // The same message without a dialog must give D_O_K, even where a real dialog gets another
        // answer.
        EXPECT_EQ(RuvoMenu(c.msg, nullptr, 0), D_O_K);
    }
    EXPECT_EQ(d.d2, 1);
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(MenuTest, KeysMoveTheSelectionWithoutWrappingOrCloseTheDialog)
{
    // With d1 at 7 the items are 1 to 6, so Up at 1 and Down at 6 leave d2 alone, play no tick and
    // return D_REDRAWME. With d1 at 1 there is only a title and nothing to move to.
    const struct {
        int d1, d2;
        int scancode;
        int result;
        int d2_after;
        bool tick;
    } cases[] = {
        {7, 1, KEY_DOWN, D_USED_CHAR, 2, true},
        {7, 3, KEY_UP, D_USED_CHAR, 2, true},
        {7, 1, KEY_UP, D_REDRAWME, 1, false},    // first item
        {7, 6, KEY_DOWN, D_REDRAWME, 6, false},  // last item
        {7, 6, KEY_UP, D_USED_CHAR, 5, true},
        {1, 1, KEY_DOWN, D_REDRAWME, 1, false},  // the capture prompt has no items
        {7, 2, KEY_ENTER, D_CLOSE, 2, false},
        {7, 2, KEY_ENTER_PAD, D_CLOSE, 2, false},
        {7, 2, KEY_SPACE, D_CLOSE, 2, false},
        {1, 1, KEY_ENTER, D_CLOSE, 1, false},
        {7, 2, KEY_ESC, D_REDRAWME, 2, false},   // left to the library, which closes
        {7, 2, KEY_A, D_REDRAWME, 2, false},
        {7, 2, KEY_LEFT, D_REDRAWME, 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "d1 " << c.d1 << " d2 " << c.d2 << " scancode " << c.scancode);
        // The log keeps growing over the fixture's life, so each case starts it afresh.
        sounds.calls.clear();
        DIALOG d = menu(c.d1, c.d2);
        // MSG_CHAR carries the scancode in the high byte and the character in the low one. The
        // character is the same 'x' for all cases, so the results can only come from the scancode.
        EXPECT_EQ(RuvoMenu(MSG_CHAR, &d, (c.scancode << 8) | 'x'), c.result);
        EXPECT_EQ(d.d2, c.d2_after);
        // Stays empty for keys that don't move the selection, so the comparison also catches an
        // unwanted tick.
        std::vector<SFX_CALL> expected;
        if (c.tick)
            expected.push_back({SFX_PLAY, Tick, 255, 128, 1000, 0});
        EXPECT_EQ(sounds.calls, expected);
    }
}

TEST_F(MenuTest, BoxFrameTitleLinesAndHighlight)
{
    DIALOG d = menu(4, 2);
    EXPECT_EQ(RuvoMenu(MSG_DRAW, &d, 0), D_O_K);
    const int grey = makecol(127, 127, 127);
    const int white = makecol(255, 255, 255);
    const int red = makecol(255, 0, 0);
    const int yellow = makecol(255, 255, 0);
    const int th = 8;  // the library's font
    // The frame.
    EXPECT_EQ(at(150, 210), grey);
    // The last column is x + w - 1 = 150 + 340 - 1 = 489 and the last row 210 + 230 - 1 = 439. One
    // pixel further must still be black.
    EXPECT_EQ(at(489, 210), grey);
    EXPECT_EQ(at(150, 439), grey);
    EXPECT_EQ(at(489, 439), grey);
    EXPECT_EQ(at(490, 439), 0);
    EXPECT_EQ(at(320, 440), 0);
    // The two lines under the title, from x + 5 to x + w - 5.
    EXPECT_EQ(at(155, 210 + th + 7), white);
    EXPECT_EQ(at(485, 210 + th + 7), white);
    EXPECT_EQ(at(486, 210 + th + 7), 0);
    EXPECT_EQ(at(155, 210 + th + 8), grey);
    // Item 2's outlines, red outside and yellow inside, rows of th + 4.
    const int top = 210 + 2 * (th + 4) + 16;
    // With th at 8 a row is 12 pixels high: item 2 runs from 210 + 24 + 16 = 250 to 210 + 36 + 15
    // = 261, both included.
    const int bottom = 210 + 3 * (th + 4) + 15;
    EXPECT_EQ(at(155, top), red);
    EXPECT_EQ(at(484, bottom), red);
    EXPECT_EQ(at(156, top + 1), yellow);
    EXPECT_EQ(at(483, bottom - 1), yellow);
    // The inside stays black: the highlight is two outlines, not a filled bar, and bg is -1.
    EXPECT_EQ(at(157, top + 2), 0);
    // No outline at item 1.
    EXPECT_EQ(at(155, 210 + (th + 4) + 16), 0);

    // Title text at (x + 5, y + 5), items centred at y + i * (th + 4) + 21.
    auto lit = [&](int x0, int y0, int w, int h) {
        // Counts pure white pixels only, so the grey frame and the red and yellow outlines don't
        // pass for text.
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++)
                n += at(x, y) == white;
        return n;
    };
    EXPECT_GT(lit(155, 215, 9 * 8, 8), 0);
    const int centre = 150 + 340 / 2;
    for (int i = 1; i < 4; i++) {
        SCOPED_TRACE(i);
        // Half the width goes left of the centre at 320: "Back" is 4 * 8 = 32 pixels wide and
        // starts at 304.
        int width = text_length(font, texts[i]);
        int y = 210 + i * (th + 4) + 21;
        EXPECT_GT(lit(centre - width / 2, y, width, 8), 0);
        EXPECT_EQ(lit(150 + 6, y, centre - width / 2 - 156, 8), 0) << "nothing left of the centred text";
    }
}

TEST_F(MenuTest, DrawingLeavesTheLibrarysTextModeAtTheBackground)
{
    // The credits screen draws in the text mode the menus leave.
    _textmode = 0;
    BitmapPtr logo(MENU_CreateLogo());
    EXPECT_EQ(_textmode, -1);
    DIALOG d = menu(4, 1);
    d.bg = makecol(0, 0, 80);
    RuvoMenu(MSG_DRAW, &d, 0);
    EXPECT_EQ(_textmode, d.bg);
    EXPECT_EQ(at(155, 215), d.bg) << "the title drawn on its background";
    d.bg = -1;
    RuvoMenu(MSG_DRAW, &d, 0);
    EXPECT_EQ(_textmode, -1);
}

TEST_F(MenuTest, BlankItemsAndMissingPointersDrawNothingThere)
{
    texts[2] = nullptr;
    DIALOG d = menu(4, 1);
    RuvoMenu(MSG_DRAW, &d, 0);
    // Item 2's text starts at row 255, so the row tested, 258, runs through its letters. Item 1 is
    // the selected one and its outline ends at row 249, clear of this row.
    const int y = 210 + 2 * 12 + 21;
    for (int x = 156; x < 484; x++)
        ASSERT_EQ(at(x, y + 3), 0) << x;

    // The first drawing left a frame at (150, 210), which would hide whether the calls below draw
    // one.
    clear_to_color(bmp.get(), 0);
    // Each pass takes away one pointer: the texts, the font, then the target bitmap. The corner
    // pixel read afterwards shows that not even the frame is drawn when one is missing.
    for (int which = 0; which < 3; which++) {
        DIALOG e = menu(4, 1);
        (which == 0 ? e.dp : which == 1 ? e.dp2 : e.dp3) = nullptr;
        EXPECT_EQ(RuvoMenu(MSG_DRAW, &e, 0), D_O_K);
    }
    EXPECT_EQ(at(150, 210), 0);
}

TEST_F(MenuTest, DotsTakeTwoDrawsEachAndTurnOneRadianPerTwoSeconds)
{
    constexpr int n = MENU_DOTS;
    std::srand(1234);
    // Two values per dot, and one more to show where the sequence stands after the last dot.
    std::vector<int> draws(2 * n + 1);
    for (int &r : draws)
        r = std::rand();
    // The same seed replays the recorded sequence for MENU_InitDots.
    std::srand(1234);
    MENU_DOT dots[n];
    MENU_InitDots(dots, n);
    // The last dot draws no more than its two either: what the menus draw
    // next is the draw after them.
    EXPECT_EQ(std::rand(), draws[2 * n]);
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dots[i].radius, static_cast<float>(draws[2 * i] % 640 - 320));
        // The phase is a whole number of degrees turned into radians: a draw of 450 gives 90
        // degrees, about 1.571.
        EXPECT_EQ(dots[i].phase, static_cast<float>((draws[2 * i + 1] % 360) * 3.141592653589793 / 180));
        EXPECT_EQ(dots[i].colour, makecol(192, 192, 192));
    }

    // One dot at radius 100, phase 0: at time 0 right of the centre, a
    // quarter turn (pi / 2 radians, 3141.6 ms) later below it.
    MENU_DOT dot = {0, 0, 100, 0, 0, makecol(192, 192, 192)};
    const struct {
        int time;
        int x, y;
    } cases[] = {{0, 420, 240}, {3142, 319, 340}, {6283, 220, 240}, {2000, 374, 324}};
    // DrawDots writes angle and position back into the dot, with positions cut to whole pixels. At
    // 2000 ms the angle is 1 radian: x = 320 + 100 * cos 1 = 374.03 and y = 240 + 100 * sin 1 =
    // 324.1. At 3142 ms the angle is just past the quarter turn, so x is 319.98 and becomes 319.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        clear_to_color(bmp.get(), 0);
        MENU_DrawDots(bmp.get(), &dot, 1, c.time);
        EXPECT_FLOAT_EQ(dot.angle, c.time / 2000.0f);
        EXPECT_EQ(static_cast<int>(dot.x), c.x);
        EXPECT_EQ(static_cast<int>(dot.y), c.y);
        EXPECT_EQ(at(c.x, c.y), makecol(192, 192, 192));
    }
    // A negative radius stands on the far side.
    MENU_DOT far = {0, 0, -100, 0, 0, 1};
    MENU_DrawDots(bmp.get(), &far, 1, 0);
    // 320 - 100 = 220, the place a dot of radius 100 reaches after half a turn.
    EXPECT_EQ(static_cast<int>(far.x), 220);
}

TEST_F(MenuTest, LogoHoldsTheNameInTheLibrarysFont)
{
    BitmapPtr logo(MENU_CreateLogo());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->w, 32);
    EXPECT_EQ(logo->h, 8);
    EXPECT_EQ(bitmap_color_depth(logo.get()), 32);
    BitmapPtr expected(create_bitmap(32, 8));
    clear_to_color(expected.get(), 0);
    textout_ex(expected.get(), font, "Ruvo", 0, 0, makecol(255, 255, 255), -1);
    int set = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 32; x++) {
            ASSERT_EQ(getpixel(logo.get(), x, y), getpixel(expected.get(), x, y)) << x << "," << y;
            set += getpixel(logo.get(), x, y) != 0;
        }
    // Two blank bitmaps would also match each other, so a fair number of pixels must be lit.
    EXPECT_GT(set, 20);
}

TEST_F(MenuTest, LogoWaveSwingsAtMostTenPixelsEachRowAhead)
{
    int lowest = 0, highest = 0;
    // A full swing takes 2 * pi * 600, about 3770 ms, so 8000 ms holds two of them and steps of 7
    // ms are fine enough to meet both peaks. 640 / 60 is 10.67, which is cut to 10.
    for (int t = 0; t < 8000; t += 7)
        for (int py = 0; py < 8; py++) {
            int wave = MENU_LogoWave(t, py);
            lowest = std::min(lowest, wave);
            highest = std::max(highest, wave);
        }
    EXPECT_EQ(lowest, -10);
    EXPECT_EQ(highest, 10);
    // sin(t / 600 + py * pi / 12) * 640 / 60, cut toward zero.
    const struct {
        int time, py, wave;
    } cases[] = {
        {0, 0, 0}, {0, 6, 10}, {0, 1, 2}, {942, 0, 10}, {1885, 0, 0}, {2827, 0, -10}, {0, 7, 10},
        {100, 0, 1}, {-100, 0, -1},
    };
    // At time -100 the value is about -1.77 and must give -1; rounding down would give -2. At time
    // 0, row 1 is 10.67 * sin 15 degrees = 2.76, so 2.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.time << " " << c.py);
        EXPECT_EQ(MENU_LogoWave(c.time, c.py), c.wave);
    }
    EXPECT_EQ(MENU_LogoWave(0, 1), MENU_LogoWave(157, 0)) << "a row is 157 ms ahead of the one above";
}

TEST_F(MenuTest, LogoSpritesAndTheirWavingCopyAddAtFullStrength)
{
    // One logo pixel at column 1, row 2, and a 4x3 sprite of grey 100.
    BitmapPtr logo(create_bitmap(32, 8));
    clear_to_color(logo.get(), 0);
    putpixel(logo.get(), 1, 2, makecol(255, 255, 255));
    BitmapPtr sprite(create_bitmap(4, 3));
    clear_to_color(sprite.get(), makecol(100, 100, 100));
    set_trans_blender(0, 0, 0, 64);  // whatever ran before must not matter
    const int left = 1 * 4 - (32 * 4) / 2 + 320;  // 260
    const int top = 2 * 3 + 10;                   // 16

    // Where the copy swings 10 pixels right, both stand apart; where the
    // wave is 0 the copy adds onto the original: twice the brightness.
    const int t = 628;
    // 628 / 600 + 2 * pi / 12 is about 1.570, almost exactly the peak of the sine.
    ASSERT_EQ(MENU_LogoWave(t, 2), 10);
    MENU_DrawLogo(bmp.get(), logo.get(), sprite.get(), t);
    const int single = getr(at(left, top));
    // Grey 100 added onto black should stay near 100, with a little room for the blender's
    // rounding. At the strength of 64 set above it would be about 25.
    EXPECT_GE(single, 98) << "added at full strength, not at the blender set before";
    EXPECT_EQ(at(left + 10, top), at(left, top));
    EXPECT_EQ(at(left + 13, top + 2), at(left, top));
    // The original covers left to left + 3 and the copy left + 10 to left + 13, so this pixel lies
    // in the gap between them.
    EXPECT_EQ(at(left + 5, top), 0);
    EXPECT_EQ(at(left - 1, top), 0);
    EXPECT_EQ(at(left + 14, top), 0);
    EXPECT_EQ(at(left, top + 3), 0);

    // Drawing adds to what is already there, so the earlier picture has to go before brightness is
    // measured again.
    clear_to_color(bmp.get(), 0);
    ASSERT_EQ(MENU_LogoWave(-314, 2), 0);
    MENU_DrawLogo(bmp.get(), logo.get(), sprite.get(), -314);
    EXPECT_NEAR(getr(at(left, top)), 2 * single, 1);
    EXPECT_NEAR(getr(at(left + 3, top + 2)), 2 * single, 1);
    EXPECT_EQ(at(left + 4, top), 0);
}

TEST_F(MenuTest, FooterStandsRightAlignedAtTheBottomOfTheLayout)
{
    MENU_DrawFooter(bmp.get());
    const int th = text_height(font);
    // Start values outside the bitmap, so the first lit pixel replaces them. If nothing is drawn,
    // rightmost stays at -1 and fails its check below.
    int rightmost = -1, top = 480, lines_lit[2] = {0, 0};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            if (at(x, y)) {
                rightmost = std::max(rightmost, x);
                top = std::min(top, y);
                if (y >= 479 - 2 * th && y < 479 - th)
                    lines_lit[0]++;
                else if (y >= 479 - th)
                    lines_lit[1]++;
            }
    EXPECT_GE(top, 479 - 2 * th);
    // The last character cell is 8 pixels wide and its glyph need not fill it, so the rightmost
    // lit pixel may fall anywhere from 631 to 639.
    EXPECT_GE(rightmost, 639 - 8);
    EXPECT_LE(rightmost, 639);
    EXPECT_GT(lines_lit[0], 0);
    EXPECT_GT(lines_lit[1], 0);
    const int width = text_length(font, "Ruvo  v1.30-beta - Brenjat 2001");
    // Only the upper line is checked here: everything left of its measured width must be dark,
    // which a line starting too far left would break.
    for (int y = 479 - 2 * th; y < 479 - th; y++)
        for (int x = 0; x < 639 - width; x++)
            ASSERT_EQ(at(x, y), 0) << x << "," << y;
}

}  // namespace
