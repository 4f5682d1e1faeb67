// The screens on a simulated clock: step timing, the title menu, the flight
// of one life and the story screens, with keys written into the key array.
#include "lander_fixture.h"

#include "lander.h"
#include "screens.h"
#include "ship.h"
#include "timing.h"
#include "typechar.h"

#include <cstring>
#include <map>
#include <set>

namespace {

class ScreensTest : public LanderTest {
protected:
    SimClock clock_;

    // Sets the held keys before the given steps: step -> {key, held}.
    void script_keys(std::multimap<int, std::pair<int, int>> script)
    {
        clock_.before_step = [script](int step) {
            auto range = script.equal_range(step);
            for (auto it = range.first; it != range.second; ++it)
                key[it->second.first] = static_cast<char>(it->second.second);
        };
    }

    // Stuffs a key press into the keyboard buffer before the given step.
    void script_press(int press_step)
    {
        clock_.before_step = [press_step](int step) {
            if (step == press_step)
                simulate_keypress(KEY_SPACE << 8 | ' ');
        };
    }
};

TEST_F(ScreensTest, LogicKeepsToTheTicksWhateverTheDrawingCosts)
{
    for (int draw_ticks : {0, 1, 3, 10}) {
        SimClock clock;
        clock.draw_ticks = draw_ticks;
        clock.install();
        key[KEY_ENTER] = 1;
        EXPECT_EQ(title_screen(), TITLE_START);
        EXPECT_EQ(fpscounter, 256) << "Enter is taken on step 256 at draw cost " << draw_ticks;
        EXPECT_GE(fps.load(), fpscounter);
        EXPECT_LE(fps.load(), fpscounter + draw_ticks) << "logic caught up with the ticks";
        EXPECT_LE(clock.max_ahead, 1) << "logic never runs more than one step ahead";
        EXPECT_EQ(clock.frames_behind, 0) << "no frame is drawn while behind";
        if (draw_ticks <= 1) {
            EXPECT_EQ(clock.frames, 256);
        } else {
            EXPECT_NEAR(clock.frames, 256.0 / draw_ticks, 2) << "frames are dropped, steps are not";
        }
    }
}

TEST_F(ScreensTest, TitleMenuChoices)
{
    struct Case {
        const char *name;
        std::multimap<int, std::pair<int, int>> script;
        int result;
        int last_step;
    };
    const Case cases[] = {
        {"Enter during the fade-in is ignored",
         {{1, {KEY_ENTER, 1}}, {200, {KEY_ENTER, 0}}, {300, {KEY_ENTER, 1}}},
         TITLE_START,
         300},
        {"Escape only moves to Quit", {{260, {KEY_ESC, 1}}, {261, {KEY_ESC, 0}}, {270, {KEY_ENTER, 1}}}, TITLE_QUIT, 270},
        {"Escape and Enter together quit", {{2, {KEY_ESC, 1}}, {2, {KEY_ENTER, 1}}}, TITLE_QUIT, 256},
        {"Down for one step toggles", {{260, {KEY_DOWN, 1}}, {261, {KEY_DOWN, 0}}, {280, {KEY_ENTER, 1}}}, TITLE_QUIT, 280},
        {"Down for two steps toggles back", {{260, {KEY_DOWN, 1}}, {262, {KEY_DOWN, 0}}, {280, {KEY_ENTER, 1}}}, TITLE_START, 280},
        {"Up toggles as Down does", {{260, {KEY_UP, 1}}, {261, {KEY_UP, 0}}, {280, {KEY_ENTER, 1}}}, TITLE_QUIT, 280},
    };
    for (const Case &c : cases) {
        for (int i = 0; i < KEY_MAX; i++)
            key[i] = 0;
        clock_ = SimClock();
        script_keys(c.script);
        if (c.script.count(1))
            clock_.before_step(1);
        clock_.install();
        EXPECT_EQ(title_screen(), c.result) << c.name;
        EXPECT_EQ(fpscounter, c.last_step) << c.name;
    }
}

TEST_F(ScreensTest, TitleFadesInThenShowsTheMenu)
{
    const int sky = makecol(10, 10, 40);
    clock_.install();
    int sky_at_1 = -1, sky_at_128 = -1, sky_at_255 = -1;
    clock_.before_step = [&](int step) {
        if (step == 2)
            sky_at_1 = getpixel(buffer, 5, 150);
        if (step == 129)
            sky_at_128 = getpixel(buffer, 5, 150);
        if (step == 256) {
            sky_at_255 = getpixel(buffer, 5, 150);
            key[KEY_ENTER] = 1;
        }
    };
    title_screen();
    EXPECT_EQ(fpscounter, 256);
    EXPECT_EQ(sky_at_1, makecol(0, 0, 0));
    EXPECT_GT(getb(sky_at_128), 10);
    EXPECT_LT(getb(sky_at_128), 30);
    EXPECT_EQ(sky_at_255, sky);
    // The final frame: the cursor ship on Start, "Start" in red, "Quit" in grey.
    EXPECT_EQ(getpixel(buffer, 126, 196), sprite_colour(LDAT_SHIP));
    EXPECT_GT(count_colour(makecol(255, 0, 0), 140, 200, 40, 8), 0);
    EXPECT_GT(count_colour(makecol(50, 50, 50), 140, 216, 40, 8), 0);
    EXPECT_GT(count_colour(makecol(125, 0, 0), 141, 201, 40, 8), 0);
    // The logo has slid down to y 20.
    EXPECT_EQ(getpixel(buffer, 87, 20), sprite_colour(LDAT_LOGO));
    EXPECT_NE(getpixel(buffer, 87, 19), sprite_colour(LDAT_LOGO));
}

// The menu rows of the final frame: the chosen row in red over its dark red
// shadow, the other in grey over a black one, the cursor ship on the choice.
TEST_F(ScreensTest, TitleMenuRowsShowTheChoice)
{
    struct Case {
        const char *name;
        std::multimap<int, std::pair<int, int>> script;
        int chosen_y, other_y; // rows of the texts
        int cursor_y;
    };
    const Case cases[] = {
        {"Start", {{256, {KEY_ENTER, 1}}}, 200, 216, 196},
        {"Quit", {{260, {KEY_DOWN, 1}}, {261, {KEY_DOWN, 0}}, {300, {KEY_ENTER, 1}}}, 216, 200, 212},
    };
    const int red = makecol(255, 0, 0), shadow = makecol(125, 0, 0), grey = makecol(50, 50, 50);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < KEY_MAX; i++)
            key[i] = 0;
        clock_ = SimClock();
        script_keys(c.script);
        clock_.install();
        title_screen();
        // Each row's area reaches one pixel further for its shadow.
        EXPECT_GT(count_colour(red, 140, c.chosen_y, 41, 9), 0);
        EXPECT_GT(count_colour(shadow, 140, c.chosen_y, 41, 9), 0);
        EXPECT_EQ(count_colour(grey, 140, c.chosen_y, 41, 9), 0);
        EXPECT_GT(count_colour(grey, 140, c.other_y, 41, 9), 0);
        EXPECT_GT(count_colour(makecol(0, 0, 0), 140, c.other_y, 41, 9), 0);
        EXPECT_EQ(count_colour(red, 140, c.other_y, 41, 9), 0);
        EXPECT_EQ(count_colour(shadow, 140, c.other_y, 41, 9), 0);
        EXPECT_EQ(getpixel(buffer, 126, c.cursor_y), sprite_colour(LDAT_SHIP));
        EXPECT_NE(getpixel(buffer, 126, c.cursor_y - 1), sprite_colour(LDAT_SHIP));
    }
}

// After Down the cursor ship glides from Start to Quit one pixel a step.
TEST_F(ScreensTest, TitleCursorGlidesOnePixelAStep)
{
    std::map<int, int> cursor_top; // frame of step n -> top row of the cursor ship
    clock_.before_step = [&](int step) {
        key[KEY_DOWN] = step == 260;
        key[KEY_ENTER] = step == 290;
        if (step < 262)
            return;
        for (int y = 190; y < 230; y++)
            if (getpixel(buffer, 126, y) == sprite_colour(LDAT_SHIP)) {
                cursor_top[step - 1] = y;
                break;
            }
    };
    clock_.install();
    EXPECT_EQ(title_screen(), TITLE_QUIT);
    for (int n = 261; n <= 285; n++)
        EXPECT_EQ(cursor_top[n], n < 275 ? 196 + n - 259 : 212) << "frame of step " << n;
}

// The background's ground starts at row 220: a ship left alone from the
// flight start crashes; the life ends at the first key press after that.
TEST_F(ScreensTest, CrashEndsTheLifeAtTheFirstKeyAfterTouchdown)
{
    int touchdown_step = 0;
    clock_.before_step = [&](int step) {
        if (step == 20)
            simulate_keypress(KEY_SPACE << 8 | ' ');
        if (ship.landed && !touchdown_step)
            touchdown_step = step - 1;
        if (touchdown_step && step == touchdown_step + 30)
            simulate_keypress(KEY_SPACE << 8 | ' ');
    };
    clock_.install();
    play_game();
    EXPECT_EQ(ship.alive, 0);
    ASSERT_GT(touchdown_step, 20);
    EXPECT_EQ(fpscounter, touchdown_step + 30);
    EXPECT_EQ(ship.fuel, 500);
}

TEST_F(ScreensTest, SoftLandingRestsUntilEscape)
{
    // Thrust up whenever the ship falls faster than 1 near the ground.
    int landed_step = 0;
    clock_.before_step = [&](int step) {
        key[KEY_UP] = ship.y > 150 && ship.vy > 0.8f;
        if (ship.landed && !landed_step)
            landed_step = step;
        if (landed_step && step == landed_step + 100)
            key[KEY_ESC] = 1;
    };
    clock_.install();
    play_game();
    EXPECT_EQ(ship.alive, 255);
    EXPECT_EQ(ship.landed, 255);
    EXPECT_EQ(fpscounter, landed_step + 100);
    // The display: lives in red, fuel in its shade of red and green.
    int fuel = ship.fuel;
    EXPECT_GT(count_colour(makecol(255, 0, 0), 0, 12, 80, 8), 0);
    EXPECT_GT(count_colour(makecol(255 - fuel / 2, fuel / 2, 0), 0, 0, 100, 8), 0);
}

TEST_F(ScreensTest, EscapeInFlightEndsTheLife)
{
    clock_.before_step = [](int step) {
        if (step == 10)
            key[KEY_ESC] = 1;
    };
    clock_.install();
    play_game();
    EXPECT_EQ(fpscounter, 10);
    EXPECT_EQ(ship.alive, 255);
    EXPECT_EQ(ship.landed, 0);
    // The last frame's display, pixel for pixel: "Lives: 3" in red on the row
    // at y 12 and "Fuel:  500" at the top in the full tank's green.
    ASSERT_EQ(ship.fuel, 500);
    BITMAP *want = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    blit(ldat_bitmap(LDAT_BACKGROUND), want, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    textout_ex(want, font, "Lives: 3", 0, 12, makecol(255, 0, 0), -1);
    textout_ex(want, font, "Fuel:  500", 0, 0, makecol(5, 250, 0), -1);
    int wrong = 0;
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 120; x++)
            wrong += getpixel(buffer, x, y) != getpixel(want, x, y);
    destroy_bitmap(want);
    EXPECT_EQ(wrong, 0);
}

TEST_F(ScreensTest, EmptyTankShowsZeroInPureRed)
{
    // play_game restarts the ship; the tank is emptied after its first step.
    clock_.before_step = [](int step) {
        if (step == 2)
            ship.fuel = 0;
        if (step == 4)
            key[KEY_ESC] = 1;
    };
    clock_.install();
    key[KEY_UP] = 1;
    play_game();
    EXPECT_EQ(ship.fuel, 0);
    EXPECT_EQ(ship.thrust, THRUST_NONE) << "only gravity acts";
    EXPECT_GT(count_colour(makecol(255, 0, 0), 0, 0, 100, 8), 0);
}

// Steps of the prologue without a key: the ship hovers from step 81, the
// portrait grows for 100 steps, each character takes 6 steps (a finished line
// hands over within the next line's first step), one step finds the last line
// done, then 127 steps of fading out.
TEST_F(ScreensTest, PrologueRunsItsWholeStory)
{
    const char *lines[] = {"This is Commodore, I am running low", "on fuel.  I'm going to try to land",
                           "on a nearby planet...", "..I'm going in....."};
    int steps = 80 + 100;
    for (const char *line : lines)
        steps += 6 * static_cast<int>(std::strlen(line));
    steps += 1 + 127;

    std::map<int, float> y_before; // the ship's y before step n
    clock_.before_step = [&](int step) { y_before[step] = ship.y; };
    clock_.install();
    prologue();
    EXPECT_EQ(fpscounter, steps);
    // While the picture fades the ship sinks 2 pixels a step.
    y_before[steps + 1] = ship.y;
    for (int n = steps - 126; n <= steps; n++)
        EXPECT_NEAR(y_before[n + 1] - y_before[n], 2.0f, 0.001f) << "step " << n;
    EXPECT_EQ(prologue_flag, -1);
    EXPECT_EQ(t_string_pos, 4);
    // The four lines start at x 5, 10 pixels apart from y 150.
    for (int line = 0; line < TCHAR_LINES; line++) {
        EXPECT_EQ(t_string[line][0].x, 5) << "line " << line;
        EXPECT_EQ(t_string[line][0].y, 150 + 10 * line) << "line " << line;
    }
    // The last frame is nearly black.
    EXPECT_LT(getr(getpixel(buffer, 5, 5)) + getg(getpixel(buffer, 5, 5)) + getb(getpixel(buffer, 5, 5)), 6);
}

TEST_F(ScreensTest, KeyPressEndsThePrologueAtOnce)
{
    script_press(150);
    clock_.install();
    prologue();
    EXPECT_EQ(fpscounter, 150);
    // The frame of that step: the portrait growing about (50, 75), the ship.
    EXPECT_EQ(getpixel(buffer, 50, 75), sprite_colour(LDAT_PORTRAIT_CALM));
    EXPECT_EQ(getpixel(buffer, 13, 75), makecol(40, 30, 60)) << "not yet full width";
    EXPECT_GT(count_colour(sprite_colour(LDAT_SHIP), 148, 90, 11, 30), 0);
}

TEST_F(ScreensTest, GameOverTypesFourLinesUntilAKey)
{
    int full_text_step = 0;
    clock_.before_step = [&](int step) {
        if (typechar_done && t_string_pos == 3 && !full_text_step)
            full_text_step = step - 1;
        if (step == 1200)
            simulate_keypress(KEY_SPACE << 8 | ' ');
    };
    clock_.install();
    game_over();
    EXPECT_EQ(fpscounter, 1200);
    // Portrait at full size, at (13, 25) to (85, 124); the text gone again.
    EXPECT_EQ(getpixel(buffer, 13, 25), sprite_colour(LDAT_PORTRAIT_PANIC));
    EXPECT_EQ(getpixel(buffer, 85, 124), sprite_colour(LDAT_PORTRAIT_PANIC));
    EXPECT_NE(getpixel(buffer, 86, 124), sprite_colour(LDAT_PORTRAIT_PANIC));
    EXPECT_EQ(count_colour(makecol(255, 255, 255), 0, 150, SCREEN_WIDTH, 40), 0);
    const char *lines[] = {"NAHALHALHALAHALHHL!!!!!!!!!!!", "........Help me, man!", "whoahaohoaa..halahlah!",
                           "........nahlahlahal!"};
    int typed = 100;
    for (const char *line : lines)
        typed += 6 * static_cast<int>(std::strlen(line));
    EXPECT_EQ(full_text_step, typed);
}

TEST_F(ScreensTest, GameOverShowsTheTextWhileTyping)
{
    script_press(400);
    clock_.install();
    game_over();
    EXPECT_GT(count_colour(makecol(255, 255, 255), 0, 150, SCREEN_WIDTH, 10), 0);
}

// The whole game with Enter held (Start is taken at once) and a key always
// waiting (the prologue, each crashed life and the game-over screen end at
// their first chance): three crashes, then the game-over screen.
TEST_F(ScreensTest, ThreeCrashesEndInTheGameOverScreen)
{
    std::set<int> lives_at_crashes; // 0: the wreck still there during game over
    clock_.before_step = [&](int) {
        key[KEY_ENTER] = 1;
        if (!keypressed())
            simulate_keypress(KEY_SPACE << 8 | ' ');
        if (ship.landed && !ship.alive)
            lives_at_crashes.insert(lives);
    };
    clock_.install();
    run_game();
    EXPECT_EQ(lives, 0);
    EXPECT_EQ(lives_at_crashes, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(t_string[0][0].ch, 'N') << "the game-over text was loaded";
}

// A soft landing (Up whenever the ship falls fast near the ground) ends the
// game at the Escape that follows: one life used, no game-over screen.
TEST_F(ScreensTest, LandingThenEscapeEndsTheGame)
{
    clock_.before_step = [&](int) {
        key[KEY_ENTER] = 1;
        if (!keypressed() && ship.y > 200)
            simulate_keypress(KEY_SPACE << 8 | ' ');
        key[KEY_UP] = ship.y > 150 && ship.vy > 0.8f && !ship.landed;
        key[KEY_ESC] = ship.landed && ship.alive;
    };
    clock_.install();
    run_game();
    EXPECT_EQ(lives, 2);
    EXPECT_EQ(ship.landed, 255);
    EXPECT_EQ(ship.alive, 255);
    EXPECT_EQ(t_string[0][0].ch, 'T') << "only the prologue text was loaded";
}

TEST_F(ScreensTest, QuitOnTheTitleEndsTheGame)
{
    clock_.before_step = [](int) {
        key[KEY_ESC] = 1;
        key[KEY_ENTER] = 1;
    };
    clock_.install();
    run_game();
    EXPECT_EQ(fpscounter, 256);
    EXPECT_EQ(lives, 3);
    EXPECT_EQ(t_string[0][0].ch, 0) << "no story screen ran";
}

} // namespace
