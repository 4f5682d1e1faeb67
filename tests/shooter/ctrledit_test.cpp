// The controls editor against a real "ruvo.cfg" in a private directory, with
// the library's key[] and joy[] state filled in by the tests (input_state.h).
#include "ctrledit.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls.h"
#include "input_state.h"
#include "temp_dir.h"

namespace {

// Drives the controls editor through its calls and checks the text rows it produces, the bindings
// behind them and the saved file. A test opens a player's bindings, chooses rows by number, and
// for a control row runs a capture: start, poll with CTRLEDIT_CaptureTest, then
// CTRLEDIT_EndCapture. Presses are faked by writing to Allegro's key[], joy[] and num_joysticks,
// which stay as set until the test changes them. The row order is title, input, up, down, left,
// right, fire, default, back, counted from 0.
class CtrlEditTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CTRLEDIT_Init(&e), 0); }
    void TearDown() override { CTRLEDIT_Free(&e); }

    // The config file is selected again on each call because saved_file() leaves another one
    // current.
    void open(int player)
    {
        set_config_file("ruvo.cfg");
        ASSERT_EQ(CTRLEDIT_Open(&e, player), 0);
    }

    // Copies the text, so a result kept from before an action can be compared with the rows after
    // it.
    std::vector<std::string> rows() const
    {
        return std::vector<std::string>(e.rows, e.rows + CTRLEDIT_ROWS);
    }

    // The file as the library wrote it, after it let go of it.
    static std::string saved_file()
    {
        set_config_file("other.cfg");
        return ScopedTempDir::read("ruvo.cfg");
    }

    // Members are destroyed in reverse order after TearDown has freed the editor, so the directory
    // and the input state outlast it.
    ScopedInputState input_state;
    ScopedTempDir dir;
    CTRLEDIT e;
};

// Rows with a value are 26 characters long, the value ending at the last one: "Fire:" takes 5,
// RCONTROL 8, and 13 blanks lie between.
const std::vector<std::string> player1_default_rows = {
    "Player 1 Controls",
    "Input:            Keyboard",
    "Accelerate:             UP",
    "Slow Down:            DOWN",
    "Turn Left:            LEFT",
    "Turn Right:          RIGHT",
    "Fire:             RCONTROL",
    "Default",
    "Back",
};

TEST_F(CtrlEditTest, RowsShowEachPlayersDefaultKeysRightAligned)
{
    open(1);
    EXPECT_EQ(rows(), player1_default_rows);
    EXPECT_EQ(e.input != nullptr, true);

    open(2);
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "Player 2 Controls",
                          "Input:            Keyboard",
                          "Accelerate:              W",
                          "Slow Down:               S",
                          "Turn Left:               A",
                          "Turn Right:              D",
                          "Fire:             LCONTROL",
                          "Default",
                          "Back",
                      }));
}

TEST_F(CtrlEditTest, JoystickRowsNameTheLibrarysAxesAndButtons)
{
    fake_joysticks(2);
    // The file counts joysticks and buttons from 0, the rows from 1: Joy1 is Joystick 2 and button
    // 3 is B4. For a direction the first number is the stick and the second the axis with its
    // sign. Zero or more is the axis itself, shown with a minus, so 1 gives Y-; a negative n is
    // axis -n - 1, shown with a plus, so -2 gives Y+.
    ScopedTempDir::write("ruvo.cfg",
                         "[controls]\nPlayer1_Type = Joystick\n"
                         "Player1_Up = Joy1 0 -2\nPlayer1_Down = Joy1 0 1\n"
                         "Player1_Left = Joy1 0 -1\nPlayer1_Right = Joy1 1 0\nPlayer1_Fire = Joy1 3 0\n");
    open(1);
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "Player 1 Controls",
                          "Input:          Joystick 2",
                          "Accelerate:             Y+",
                          "Slow Down:              Y-",
                          "Turn Left:              X+",
                          "Turn Right:      Throttle-",
                          "Fire:                   B4",
                          "Default",
                          "Back",
                      }));
    EXPECT_EQ(CTRLEDIT_CaptureJoystick(&e), 1);
}

TEST_F(CtrlEditTest, LongLibraryNamesStayInsideTheirRows)
{
    fake_joysticks(1);
    // Static because joy[] keeps only the pointer, which can still be there after the test body
    // has ended.
    static const char long_name[] = "An axis name far longer than any row of the menu could hold";
    joy[0].stick[0].axis[0].name = long_name;
    joy[0].button[0].name = long_name;
    open(1);
    CTRLEDIT_StepDevice(&e);
    ASSERT_EQ(get_input_type(e.input), INPUT_TYPE_JOYSTICK);
    CTRLEDIT_Refresh(&e);
    // Formatting one row at a time shows a write past it in the next row.
    std::memset(e.block, '#', CTRLEDIT_BLOCK_SIZE);
    // The order must be ascending: row r is written while row r + 1 still holds its '#' marks, so
    // an overrun by even one character, the terminator included, is seen.
    for (int r = 0; r < CTRLEDIT_ROWS; r++) {
        CTRLEDIT_FormatRow(&e, r);
        EXPECT_LT(std::strlen(e.rows[r]), static_cast<size_t>(CTRLEDIT_ROW_SIZE)) << r;
        if (r + 1 < CTRLEDIT_ROWS) {
            EXPECT_EQ(e.rows[r + 1][0], '#') << "row " << r << " ran into the next";
        }
    }
    // The name is cut to 13 characters, here "An axis name " with its blank. After the 12
    // characters of "Accelerate: " the sign then falls on the 26th and last place.
    EXPECT_EQ(e.rows[2], std::string("Accelerate: An axis name -"));
    EXPECT_EQ(e.rows[6], std::string("Fire:        An axis name "));

    // The prompt takes the first 11 characters of the row.
    CTRLEDIT_StartCapture(&e, 6);
    EXPECT_STREQ(e.prompt, "Press a button for Fire:      ");
}

TEST_F(CtrlEditTest, UnnamedBindingShowsBlank)
{
    fake_joysticks(1);
    open(1);
    CTRLEDIT_StepDevice(&e);
    // The input still has joystick bindings at this point; only the library's count drops, so the
    // lookup of their names has to cope with an index out of range.
    num_joysticks = 0;  // the joystick is gone: its bindings name nothing
    CTRLEDIT_Refresh(&e);
    EXPECT_EQ(e.rows[2], std::string("Accelerate:               "));
}

TEST_F(CtrlEditTest, InputRowStepsThroughTheJoysticksBackToDefaultKeys)
{
    fake_joysticks(2);
    open(1);
    // The changed key makes the third step telling: coming round to the keyboard shows UP again,
    // not Q.
    set_input_key(e.input, INPUT_UP, KEY_Q);
    struct Step {
        const char *input_row;
        int joystick;  // the capture joystick, for a joystick input
        const char *up_row;
    };
    const Step steps[] = {
        {"Input:          Joystick 1", 0, "Accelerate:             X-"},
        {"Input:          Joystick 2", 1, "Accelerate:             X-"},
        {"Input:            Keyboard", -1, "Accelerate:             UP"},
        {"Input:          Joystick 1", 0, "Accelerate:             X-"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.input_row);
        EXPECT_EQ(CTRLEDIT_Choose(&e, CTRLEDIT_ROW_INPUT), CTRLEDIT_STAY);
        EXPECT_EQ(e.rows[1], std::string(step.input_row));
        EXPECT_EQ(e.rows[2], std::string(step.up_row));
        if (step.joystick >= 0) {
            EXPECT_EQ(CTRLEDIT_CaptureJoystick(&e), step.joystick);
        }
    }
}

TEST_F(CtrlEditTest, InputRowStaysOnTheKeyboardWithoutJoysticks)
{
    open(1);
    set_input_key(e.input, INPUT_UP, KEY_Q);
    // With no joystick to step to, the same INPUT object must remain and keep its Q. A trip round
    // to the keyboard would have brought back UP.
    INPUT *before = e.input;
    CTRLEDIT_Choose(&e, CTRLEDIT_ROW_INPUT);
    EXPECT_EQ(e.input, before);
    EXPECT_EQ(e.rows[2], std::string("Accelerate:              Q"));
}

TEST_F(CtrlEditTest, MovingToAJoystickWithoutTheBoundStickKeepsTheJoystick)
{
    // The second joystick has no stick: set_input refuses it.
    fake_joysticks(2);
    joy[1].num_sticks = 0;
    open(1);
    // The first choice moves from the keyboard to joystick 0, the second tries joystick 1 and has
    // to leave the input as it was.
    CTRLEDIT_Choose(&e, CTRLEDIT_ROW_INPUT);
    CTRLEDIT_Choose(&e, CTRLEDIT_ROW_INPUT);
    EXPECT_EQ(get_input_type(e.input), INPUT_TYPE_JOYSTICK);
    EXPECT_EQ(CTRLEDIT_CaptureJoystick(&e), 0);
    EXPECT_EQ(e.rows[1], std::string("Input:          Joystick 1"));
}

TEST_F(CtrlEditTest, DefaultRestoresKeysAndLeavesAJoystickAlone)
{
    open(2);
    // The control flags combine, so one call binds Q to both rows and Default has two keys to
    // restore.
    set_input_key(e.input, INPUT_UP | INPUT_FIRE, KEY_Q);
    CTRLEDIT_Refresh(&e);
    EXPECT_EQ(CTRLEDIT_Choose(&e, CTRLEDIT_ROW_DEFAULT), CTRLEDIT_STAY);
    EXPECT_EQ(e.rows[2], std::string("Accelerate:              W"));
    EXPECT_EQ(e.rows[6], std::string("Fire:             LCONTROL"));

    fake_joysticks(1);
    CTRLEDIT_StepDevice(&e);
    set_input(e.input, INPUT_FIRE, "Joy0 2 0");
    CTRLEDIT_Refresh(&e);
    std::vector<std::string> before = rows();
    CTRLEDIT_Choose(&e, CTRLEDIT_ROW_DEFAULT);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(e.rows[6], std::string("Fire:                   B3"));
}

TEST_F(CtrlEditTest, KeyCaptureTakesTheLowestScancodeOfTheWholeTable)
{
    open(1);
    CTRLEDIT_StartCapture(&e, 6);
    EXPECT_STREQ(e.prompt, "Enter key for Fire:      ");
    EXPECT_EQ(e.key, KEY_RCONTROL) << "the current key is kept until a new one comes";
    EXPECT_EQ(CTRLEDIT_CaptureTest(&e), 0) << "nothing down";

    struct Case {
        std::vector<int> down;
        int captured;
    };
    // Esc, Enter and the modifiers are keys like any other here; the
    // modifiers sit at the top of the library's scancodes.
    const Case cases[] = {
        {{KEY_X}, KEY_X},
        {{KEY_ESC, KEY_X}, KEY_X},
        {{KEY_ENTER, KEY_SPACE}, KEY_ENTER},
        {{KEY_LCONTROL}, KEY_LCONTROL},
        {{KEY_CAPSLOCK}, KEY_CAPSLOCK},
        {{KEY_MAX - 1}, KEY_MAX - 1},
    };
    // With Esc and X both down X wins, since its scancode is lower. The table is cleared for each
    // case, or the X of an earlier one would beat Enter.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.captured);
        // Allegro declares key[] volatile, which memset does not accept without the cast.
        std::memset(const_cast<char *>(key), 0, KEY_MAX);
        for (int k : c.down)
            key[k] = 1;
        EXPECT_NE(CTRLEDIT_CaptureTest(&e), 0);
        EXPECT_EQ(e.key, c.captured);
    }
    std::memset(const_cast<char *>(key), 0, KEY_MAX);

    key[KEY_X] = 1;
    ASSERT_NE(CTRLEDIT_CaptureTest(&e), 0);
    CTRLEDIT_EndCapture(&e);
    EXPECT_EQ(get_input_key(e.input, INPUT_FIRE), KEY_X);
    EXPECT_EQ(e.rows[6], std::string("Fire:                    X"));
    std::vector<std::string> expected = player1_default_rows;
    expected[6] = "Fire:                    X";
    EXPECT_EQ(rows(), expected) << "only the captured row changes";
}

TEST_F(CtrlEditTest, PromptClosedWithoutACaptureChangesNothing)
{
    open(1);
    for (int row = CTRLEDIT_ROW_FIRST_CONTROL; row <= CTRLEDIT_ROW_LAST_CONTROL; row++) {
        SCOPED_TRACE(row);
        EXPECT_EQ(CTRLEDIT_Choose(&e, row), CTRLEDIT_CAPTURE);
        EXPECT_EQ(e.capture_row, row);
        // The capture began with the current binding as its value, so ending it without a press
        // leaves the rows the same.
        CTRLEDIT_EndCapture(&e);
        EXPECT_EQ(rows(), player1_default_rows);
    }
    // Turn Left comes before Turn Right in the rows.
    CTRLEDIT_Choose(&e, 4);
    EXPECT_EQ(e.capture_control, INPUT_LEFT);
    EXPECT_STREQ(e.prompt, "Enter key for Turn Left: ");
}

TEST_F(CtrlEditTest, JoystickCaptureListensToTheInputsJoystickForTheRowsKind)
{
    fake_joysticks(2);
    ScopedTempDir::write("ruvo.cfg", "[controls]\nPlayer1_Type = Joystick\nPlayer1_Up = Joy1 0 0\n");
    open(1);
    ASSERT_EQ(CTRLEDIT_CaptureJoystick(&e), 1);

    CTRLEDIT_Choose(&e, 2);
    EXPECT_STREQ(e.prompt, "Press a button for Accelerate:");
    joy[0].stick[0].axis[1].d1 = 1;  // the other joystick
    joy[1].button[2].b = 1;          // a button is no direction
    EXPECT_EQ(CTRLEDIT_CaptureTest(&e), 0);
    // Axis 0 in its negative direction is stored as -1, since 0 could not carry a sign, and the
    // row shows it as Throttle+.
    joy[1].stick[1].axis[0].d1 = 1;  // Throttle, negative direction
    ASSERT_NE(CTRLEDIT_CaptureTest(&e), 0);
    CTRLEDIT_EndCapture(&e);
    EXPECT_EQ(get_input_joy_stick(e.input, INPUT_UP), 1);
    EXPECT_EQ(get_input_joy_axis(e.input, INPUT_UP), -1);
    EXPECT_EQ(e.rows[2], std::string("Accelerate:      Throttle+"));

    // The positive direction of stick 0's second axis, ahead of stick 1.
    CTRLEDIT_Choose(&e, 3);
    // Stick 1 is still held from the step above, so the result Y- also shows that stick 0 is
    // searched first.
    joy[1].stick[0].axis[1].d2 = 1;
    ASSERT_NE(CTRLEDIT_CaptureTest(&e), 0);
    CTRLEDIT_EndCapture(&e);
    EXPECT_EQ(e.rows[3], std::string("Slow Down:              Y-"));

    // The fire row takes the lowest button down and ignores the sticks.
    CTRLEDIT_Choose(&e, 6);
    // Button 2 has been down since the first capture of this test. It wins over button 3 and
    // appears as B3.
    joy[1].button[3].b = 1;
    ASSERT_NE(CTRLEDIT_CaptureTest(&e), 0);
    CTRLEDIT_EndCapture(&e);
    EXPECT_EQ(get_input_joy_button(e.input, INPUT_FIRE), 2);
    EXPECT_EQ(e.rows[6], std::string("Fire:                   B3"));
}

TEST_F(CtrlEditTest, JoystickCaptureOnAJoystickNoLongerPresentFindsNothing)
{
    fake_joysticks(2);
    open(1);
    CTRLEDIT_StepDevice(&e);
    CTRLEDIT_StepDevice(&e);
    ASSERT_EQ(CTRLEDIT_CaptureJoystick(&e), 1);
    CTRLEDIT_Choose(&e, 6);
    // The entry joy[1] still reports a press, but index 1 now lies beyond the count and must not
    // be read as a capture.
    num_joysticks = 1;
    joy[1].button[0].b = 1;
    EXPECT_EQ(CTRLEDIT_CaptureTest(&e), 0);
}

TEST_F(CtrlEditTest, BackSavesRightAlignedNamesAndClosesTheEditor)
{
    open(1);
    CTRLEDIT_Choose(&e, 6);
    key[KEY_X] = 1;
    ASSERT_NE(CTRLEDIT_CaptureTest(&e), 0);
    // The key may be released before the capture ends, because the test call has already recorded
    // it in the editor.
    key[KEY_X] = 0;
    CTRLEDIT_EndCapture(&e);
    EXPECT_EQ(CTRLEDIT_Choose(&e, CTRLEDIT_ROW_BACK), CTRLEDIT_CLOSED);
    EXPECT_EQ(e.input, nullptr);
    // Names are padded to 10 characters after the "= " of the file, so UP gets 8 blanks in front.
    // Right is saved before Left, the reverse of the rows on screen.
    EXPECT_EQ(saved_file(),
              "[controls]\n"
              "Player1_Type = Keyboard\n"
              "Player1_Up =         UP\n"
              "Player1_Down =       DOWN\n"
              "Player1_Right =      RIGHT\n"
              "Player1_Left =       LEFT\n"
              "Player1_Fire =          X\n");

    // Opening again reads the saved key.
    open(1);
    EXPECT_EQ(e.rows[6], std::string("Fire:                    X"));
}

TEST_F(CtrlEditTest, OpeningFailsForAPlayerWithoutBindings)
{
    set_config_file("ruvo.cfg");
    // Players 1 and 2 have bindings; the numbers on either side, 3 and 0, must both be refused
    // with no input left behind.
    EXPECT_EQ(CTRLEDIT_Open(&e, 3), -1);
    EXPECT_EQ(e.input, nullptr);
    EXPECT_EQ(CTRLEDIT_Open(&e, 0), -1);
}

TEST_F(CtrlEditTest, FreeingIsSafeTwiceAndAfterOpening)
{
    open(1);
    // TearDown frees the editor once more after this test, so the cleared pointers have to hold
    // for a third call as well.
    CTRLEDIT_Free(&e);
    EXPECT_EQ(e.input, nullptr);
    EXPECT_EQ(e.block, nullptr);
    CTRLEDIT_Free(&e);
}

}  // namespace
