// Typewriter text: loading lines, the fade-in of each character, drawing.
#include "lander_fixture.h"

#include "lander.h"
#include "typechar.h"

#include <cstring>
#include <set>

namespace {

class TypecharTest : public LanderTest {
protected:
    // Steps typing until the line is done; the number of steps it took.
    int type_line(int limit = 1000)
    {
        // The limit ends the loop when typing never finishes, so a test fails on the count instead
        // of hanging. A line that is already done gives 0.
        int steps = 0;
        while (!typechar_done && steps < limit) {
            typechar_processing();
            steps++;
        }
        return steps;
    }

    // The colours drawn in the 8x8 cell at (x, y), other than the clear colour.
    std::set<int> glyph_colours(int x, int y)
    {
        // A set drops repeats, so a glyph drawn in one brightness gives a single colour and an
        // untouched cell gives an empty set.
        std::set<int> colours;
        for (int j = y; j < y + 8; j++)
            for (int i = x; i < x + 8; i++)
                if (getpixel(buffer, i, j) != clear_colour())
                    colours.insert(getpixel(buffer, i, j));
        return colours;
    }

    // Blue is no shade of grey, so a waiting character drawn in black still stands out from the
    // background.
    static int clear_colour() { return makecol(0, 0, 255); }
};

TEST_F(TypecharTest, LoadPlacesCharactersEightPixelsApart)
{
    // The text goes into the line that t_string_pos selects, and loading must leave that choice as
    // it was.
    t_string_pos = 2;
    init_tchar_string("Hi!", 5, 170);
    EXPECT_EQ(typechar_pos, 0);
    EXPECT_EQ(typechar_done, 0);
    EXPECT_EQ(t_string_pos, 2);
    const char *text = "Hi!";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(t_string[2][i].ch, text[i]);
        EXPECT_EQ(t_string[2][i].brightness, 0);
        EXPECT_EQ(t_string[2][i].x, 5 + 8 * i);
        EXPECT_EQ(t_string[2][i].y, 170);
    }
    for (int i = 3; i < TCHAR_CELLS; i++)
        EXPECT_EQ(t_string[2][i].ch, 0);
    EXPECT_EQ(t_string[0][0].ch, 0) << "other lines untouched";
}

TEST_F(TypecharTest, EmptyTextIsDoneAfterOneStep)
{
    init_tchar_string("", 5, 150);
    EXPECT_EQ(typechar_done, 0);
    // Loading leaves the flag at 0 even for an empty text; it is the step meeting an empty first
    // cell that sets it to -1.
    typechar_processing();
    EXPECT_EQ(typechar_done, -1);
    EXPECT_EQ(typechar_pos, 0);
    clear_to_color(buffer, clear_colour());
    draw_typechar(0);
    EXPECT_EQ(count_colour(clear_colour(), 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT), SCREEN_WIDTH * SCREEN_HEIGHT);
}

TEST_F(TypecharTest, EachCharacterFadesInOverSixSteps)
{
    init_tchar_string("AB", 5, 150);
    // A step adds 50 until the sixth, where 250 + 50 would pass the top and the brightness stops
    // at 255.
    const int greys[] = {50, 100, 150, 200, 250, 255};
    for (int i = 0; i < 6; i++) {
        typechar_processing();
        EXPECT_EQ(t_string[0][0].brightness, greys[i]);
        // The position moves on in the same step that brings the brightness to 255, so the next
        // character starts one step later.
        EXPECT_EQ(typechar_pos, i < 5 ? 0 : 1);
        EXPECT_EQ(t_string[0][1].brightness, 0);
    }
    EXPECT_EQ(typechar_done, 0);
    EXPECT_EQ(type_line(), 6) << "done in the step the last character reaches 255";
    EXPECT_EQ(t_string[0][1].brightness, 255);
}

TEST_F(TypecharTest, LongestGameLineTakes210Steps)
{
    const char *text = "This is Commodore, I am running low";
    ASSERT_EQ(std::strlen(text), 35u);
    init_tchar_string(text, 5, 150);
    // 35 characters at 6 steps each make 210. The last one, at index 34, sits 34 * 8 = 272 pixels
    // right of the first.
    EXPECT_EQ(type_line(), 210);
    EXPECT_EQ(t_string[0][34].x, 5 + 272);
    EXPECT_EQ(typechar_pos, 35);
}

TEST_F(TypecharTest, ShorterTextOverALongerOne)
{
    init_tchar_string("ABCDEFGHIJ", 5, 150);
    type_line();
    init_tchar_string("XYZ", 5, 150);
    EXPECT_EQ(t_string[0][3].ch, 0);
    EXPECT_EQ(type_line(), 18) << "typing stops at the first empty cell";

    clear_to_color(buffer, clear_colour());
    draw_typechar(0);
    EXPECT_FALSE(glyph_colours(5 + 16, 150).empty()) << "Z is drawn";
    // The old text reached cell 9, so cells 3 to 9, seven of them starting 24 pixels in, must show
    // nothing but the clear colour.
    EXPECT_EQ(count_colour(clear_colour(), 5 + 24, 150, 8 * 7, 8), 8 * 8 * 7) << "old cells are not drawn";
}

TEST_F(TypecharTest, OverlongTextKeepsTheLastCellEmpty)
{
    std::string text(60, 'x');
    init_tchar_string(text.c_str(), 0, 0);
    EXPECT_EQ(t_string[0][TCHAR_CELLS - 2].ch, 'x');
    EXPECT_EQ(t_string[0][TCHAR_CELLS - 1].ch, 0);
    // 39 of the 60 characters fit in front of the empty last cell, which makes 234 steps.
    EXPECT_EQ(type_line(), 39 * 6);
    // Further steps on the finished line stay inside it.
    for (int i = 0; i < 20; i++)
        typechar_processing();
    EXPECT_LE(typechar_pos, TCHAR_CELLS);
    EXPECT_EQ(typechar_done, -1);
}

TEST_F(TypecharTest, DrawShowsTypedCurrentAndWaitingCharacters)
{
    init_tchar_string("MMM", 40, 100);
    // Six steps finish the first M, two more bring the second to 100, and the third still waits at
    // 0.
    for (int i = 0; i < 6 + 2; i++)
        typechar_processing();
    clear_to_color(buffer, clear_colour());
    draw_typechar(0);
    EXPECT_EQ(glyph_colours(40, 100), std::set<int>{makecol(255, 255, 255)});
    EXPECT_EQ(glyph_colours(48, 100), std::set<int>{makecol(100, 100, 100)});
    EXPECT_EQ(glyph_colours(56, 100), std::set<int>{makecol(0, 0, 0)});
}

} // namespace
