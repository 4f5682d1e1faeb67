// The players' control configuration through real "ruvo.cfg" files that the
// library reads and writes, in a private directory per test.
#include "controls.h"

#include "special_file.h"
#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// destroy_input takes the address of a pointer, so the deleter hands it the address of its own
// by-value copy. unique_ptr skips the deleter for null, so a load that returned nullptr never
// reaches destroy_input.
struct InputDeleter {
    void operator()(INPUT *input) const { destroy_input(&input); }
};
using InputPtr = std::unique_ptr<INPUT, InputDeleter>;

// The order is tied to expect_keys, which pairs this array with its list of wanted keys by index.
// Reordering one without the other would compare, say, the Up binding with the Down key.
const int ALL[] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};

// Expected key codes for one player. A 0 stands for a control that must be left without a key.
struct Keys {
    int up, down, right, left, fire;
};
const Keys PLAYER1_KEYS = {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL};
const Keys PLAYER2_KEYS = {KEY_W, KEY_S, KEY_D, KEY_A, KEY_LCONTROL};

// The ASSERT lines return from this helper alone, not from the calling test. They stop it before
// it queries a null INPUT or reads keys from one that is not a keyboard, and the caller then
// carries on with its next statement.
void expect_keys(INPUT *in, const Keys &k)
{
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(get_input_type(in), INPUT_TYPE_KEYBOARD);
    const int want[] = {k.up, k.down, k.right, k.left, k.fire};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(get_input_key(in, ALL[i]), want[i]) << "control " << ALL[i];
}

// The joystick globals and the current configuration belong to the library and outlive a test, so
// the fixture saves, replaces and restores them. The INPUTs that a test body holds are locals and
// are gone before TearDown runs.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(saved_joy, joy, sizeof saved_joy);
        saved_num = num_joysticks;
        // Tests start with no joystick whatever the machine has plugged in; those that need some
        // call fake_joysticks after this.
        std::memset(joy, 0, sizeof saved_joy);
        num_joysticks = 0;
    }
    void TearDown() override
    {
        std::memcpy(joy, saved_joy, sizeof saved_joy);
        num_joysticks = saved_num;
        set_config_data("", 0);  // nothing of this directory stays selected
    }
    static void write_cfg(const std::string &text) { ScopedTempDir::write("ruvo.cfg", text); }
    static std::string read_cfg() { return ScopedTempDir::read("ruvo.cfg"); }
    // Two joysticks with two sticks of two axes each and four buttons.
    static void fake_joysticks()
    {
        // Just the library's tables are filled, no driver is involved. These counts set the limits
        // that the range cases rely on: joysticks 0 and 1, sticks 0 and 1, buttons 0 to 3.
        num_joysticks = 2;
        for (int j = 0; j < 2; j++) {
            joy[j].num_sticks = 2;
            joy[j].stick[0].num_axis = 2;
            joy[j].stick[1].num_axis = 2;
            joy[j].num_buttons = 4;
        }
    }
    // As a member, the directory exists before SetUp and is removed after TearDown, so the
    // configuration is deselected while the directory is still there.
    ScopedTempDir dir;
    JOYSTICK_INFO saved_joy[MAX_JOYSTICKS];
    int saved_num;
};

TEST_F(ControlsTest, WithoutAFileBothPlayersGetTheirDefaultKeys)
{
    InputPtr p1(load_player_input_config(1));
    InputPtr p2(load_player_input_config(2));
    expect_keys(p1.get(), PLAYER1_KEYS);
    expect_keys(p2.get(), PLAYER2_KEYS);
    EXPECT_EQ(access("ruvo.cfg", F_OK), -1) << "loading creates no file";
}

// A FIFO, a device or a directory in place of ruvo.cfg reads as no file, and
// is never opened.
TEST_F(ControlsTest, ASpecialFileInPlaceOfTheConfigGivesTheDefaultKeys)
{
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        // Made anew in each round and destroyed at its end, so the name is free for the next kind.
        // The count checked below covers both players' loads.
        SpecialFile special("ruvo.cfg", kind);
        InputPtr p1(load_player_input_config(1));
        InputPtr p2(load_player_input_config(2));
        expect_keys(p1.get(), PLAYER1_KEYS);
        expect_keys(p2.get(), PLAYER2_KEYS);
        EXPECT_EQ(special.opened(), 0);
    }
}

TEST_F(ControlsTest, OnlyPlayersOneAndTwoExist)
{
    // The values just outside both ends of the valid range, and a negative one.
    for (int player : {0, 3, -1}) {
        EXPECT_EQ(load_player_input_config(player), nullptr) << player;
        InputPtr in(create_input(INPUT_TYPE_KEYBOARD));
        // Q is in neither player's defaults, so finding it again after get_default_player_config
        // shows that the call changed nothing for this player number.
        set_input_key(in.get(), INPUT_UP, KEY_Q);
        EXPECT_EQ(save_player_config(player, in.get()), -1);
        get_default_player_config(player, in.get());
        EXPECT_EQ(get_input_key(in.get(), INPUT_UP), KEY_Q);
    }
    EXPECT_EQ(access("ruvo.cfg", F_OK), -1) << "nothing written";
    EXPECT_EQ(save_player_config(1, nullptr), -1);
    // Nothing is checked afterwards: the call passes by returning normally when given a null
    // INPUT.
    get_default_player_config(1, nullptr);
}

TEST_F(ControlsTest, SavedKeysAreRightAlignedAndLoadBackBare)
{
    // A section that the controls code does not own, there to show that saving keeps it.
    write_cfg("[screen]\nwidth = 800\n");
    InputPtr p1(load_player_input_config(1));
    set_input_key(p1.get(), INPUT_LEFT, KEY_8);
    ASSERT_EQ(save_player_config(1, p1.get()), 0);
    // Key names are padded on the left to ten characters after "= ": UP gets eight blanks,
    // RCONTROL two. The type is not padded. The digit key 8 is written as _8.
    EXPECT_EQ(read_cfg(),
              "[screen]\n"
              "width = 800\n"
              "\n"
              "[controls]\n"
              "Player1_Type = Keyboard\n"
              "Player1_Up =         UP\n"
              "Player1_Down =       DOWN\n"
              "Player1_Right =      RIGHT\n"
              "Player1_Left =         _8\n"
              "Player1_Fire =   RCONTROL\n");

    // Saving player 2 leaves player 1's lines exactly as they were.
    InputPtr p2(load_player_input_config(2));
    ASSERT_EQ(save_player_config(2, p2.get()), 0);
    EXPECT_EQ(read_cfg(),
              "[screen]\n"
              "width = 800\n"
              "\n"
              "[controls]\n"
              "Player1_Type = Keyboard\n"
              "Player1_Up =         UP\n"
              "Player1_Down =       DOWN\n"
              "Player1_Right =      RIGHT\n"
              "Player1_Left =         _8\n"
              "Player1_Fire =   RCONTROL\n"
              "Player2_Type = Keyboard\n"
              "Player2_Up =          W\n"
              "Player2_Down =          S\n"
              "Player2_Right =          D\n"
              "Player2_Left =          A\n"
              "Player2_Fire =   LCONTROL\n");

    // The library holds the new file, read afresh: values come back bare.
    EXPECT_STREQ(get_config_string("controls", "Player1_Up", ""), "UP");
    // The section is given with brackets here and without them above; the library takes both
    // forms.
    EXPECT_EQ(get_config_int("[screen]", "width", 0), 800);

    // Left must come back as 8, not as the default, so the name _8 has to be readable as well as
    // writable.
    InputPtr again(load_player_input_config(1));
    expect_keys(again.get(), {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_8, KEY_RCONTROL});
    InputPtr again2(load_player_input_config(2));
    expect_keys(again2.get(), PLAYER2_KEYS);
}

TEST_F(ControlsTest, HandEditedFilesFallBackSafely)
{
    struct Case {
        const char *name;
        const char *file;
        Keys keys;  // player 1, keyboard
    };
    // A missing or empty entry gives the default key, but a present entry with an unknown name
    // gives 0. In the first case UPP, (none) and the joystick text become 0, while Right and Left,
    // which have no line, keep their defaults. A type that is not recognised discards the whole
    // set: Gamepad with Up = Q still yields the Up key.
    const Case cases[] = {
        {"misspelt, none and unknown names leave controls unbound",
         "[controls]\nPlayer1_Up = UPP\nPlayer1_Down = (none)\nPlayer1_Fire = Joy0 0 0\n",
         {0, 0, KEY_RIGHT, KEY_LEFT, 0}},
        {"blanks and letter case around names",
         "[controls]\nPlayer1_Type =   KEYBOARD  \nPlayer1_Up =    up   \nPlayer1_Down=\tspace\t\r\n",
         {KEY_UP, KEY_SPACE, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL}},
        {"an empty value reads as a missing key",
         "[controls]\nPlayer1_Up =\nPlayer1_Type =\n",
         PLAYER1_KEYS},
        {"an unknown type ignores the section's keys",
         "[controls]\nPlayer1_Type = Gamepad\nPlayer1_Up = Q\n",
         PLAYER1_KEYS},
        {"a type written for an INPUT without bindings",
         "[controls]\nPlayer1_Type = (none)\nPlayer1_Up = Q\n",
         PLAYER1_KEYS},
        {"other players' and sections' keys are not ours",
         "[screen]\nPlayer1_Up = Q\n[controls]\nPlayer2_Up = Q\nplayer1_up = Q\n",
         {KEY_Q, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL}},
        {"a value far longer than any name",
         "[controls]\nPlayer1_Up = AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\n",
         {0, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL}},
        {"bytes that are no text",
         "\xFD\x80\x80\x80\x80\x80\n[controls]\n\xFF\xFE=\x01\nPlayer1_Fire = \xC3\xA9\n",
         {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT, 0}},
        {"no section at all", "Player1_Up = Q\n", PLAYER1_KEYS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round overwrites the same file, so the table can pass only if a load picks up the
        // new content instead of settings held from the round before.
        write_cfg(c.file);
        InputPtr in(load_player_input_config(1));
        expect_keys(in.get(), c.keys);
    }
}

TEST_F(ControlsTest, TypeAndKeyNamesTakeAnyCase)
{
    // The library compares key names exactly ("player1_up" above is another key);
    // the type and the key names themselves take any case.
    write_cfg("[controls]\nPlayer1_Type = kEyBoArD\nPlayer1_Up = rcontrol\n");
    InputPtr in(load_player_input_config(1));
    // Right Control ends up on both Up and Fire, since Fire has no line and takes its default. The
    // same key on two controls is accepted.
    expect_keys(in.get(), {KEY_RCONTROL, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL});
}

// Q and SPACE are valid key names but are ignored because of the type. Player 2 is used so that a
// fallback to player 1's keys would be noticed.
TEST_F(ControlsTest, MouseTypeForPlayerTwoGivesPlayerTwosDefaults)
{
    write_cfg("[controls]\nPlayer2_Type = Mouse\nPlayer2_Up = Q\nPlayer2_Fire = SPACE\n");
    InputPtr in(load_player_input_config(2));
    expect_keys(in.get(), PLAYER2_KEYS);
}

TEST_F(ControlsTest, JoystickTypeInAnyCase)
{
    fake_joysticks();
    const char *types[] = {"JOYSTICK", "joystick", "Joystick", "jOySTicK"};
    for (const char *type : types) {
        SCOPED_TRACE(type);
        // A direction reads as joystick, stick, axis; Fire as joystick, button and a 0. Up (-2)
        // and Down (1) use the two ends of the axis range for a stick with two axes, where -2 to 1
        // is accepted and 2 is not.
        write_cfg(std::string("[controls]\nPlayer1_Type = ") + type +
                  "\nPlayer1_Up = Joy0 1 -2\nPlayer1_Down = Joy0 1 1\nPlayer1_Right = Joy1 0 0\n"
                  "Player1_Left = Joy0 0 -1\nPlayer1_Fire = Joy1 3 0\n");
        InputPtr in(load_player_input_config(1));
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(get_input_type(in.get()), INPUT_TYPE_JOYSTICK);
        char buf[12];
        // The INPUT has one joystick number for its controls, not one per control. Up, Down and
        // Left name Joy0, yet Fire is read last and leaves Joy1. Control 0 matches no binding, so
        // both of its numbers come back as -1.
        EXPECT_STREQ(get_input_name(in.get(), 0, buf, 11), "Joy1 -1 -1") << "the last joystick accepted";
        EXPECT_EQ(get_input_joy_stick(in.get(), INPUT_UP), 1);
        EXPECT_EQ(get_input_joy_axis(in.get(), INPUT_UP), -2);
        EXPECT_EQ(get_input_joy_axis(in.get(), INPUT_DOWN), 1);
        EXPECT_EQ(get_input_joy_axis(in.get(), INPUT_LEFT), -1);
        EXPECT_EQ(get_input_joy_button(in.get(), INPUT_FIRE), 3);
    }
}

// Unlike an unknown type, a joystick type whose texts are unusable does not fall back to the
// keyboard: the INPUT stays a joystick with zeros in its bindings.
TEST_F(ControlsTest, JoystickTextsThatNameNothingStayZeroed)
{
    struct Case {
        const char *name;
        int joysticks;  // 0: none present, else the fake pair
        const char *controls;
    };
    // In the range case each line breaks one limit of the fake pair: joystick 5 of 2, stick 9 of
    // 2, axis 2 of 2, a negative joystick and button 4 of 4. The last case shows that "Joy" must
    // have its capital, though type names take any case, and that the numbers may not be left out.
    const Case cases[] = {
        {"no joystick present", 0, "Player1_Up = Joy0 1 1\nPlayer1_Fire = Joy0 3 0\n"},
        {"keys missing: their default key names are no joystick texts", 2, ""},
        {"out of range", 2, "Player1_Up = Joy5 0 0\nPlayer1_Down = Joy0 9 0\nPlayer1_Right = Joy0 0 2\n"
                            "Player1_Left = Joy-1 0 0\nPlayer1_Fire = Joy0 4 0\n"},
        {"not joystick texts", 2, "Player1_Up = UP\nPlayer1_Down = joy0 1 1\nPlayer1_Fire = Joy0\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Joysticks faked in one round stay until changed, so a case without any must reset the
        // count itself and the order of the table does not matter.
        if (c.joysticks)
            fake_joysticks();
        else
            num_joysticks = 0;
        write_cfg(std::string("[controls]\nPlayer1_Type = Joystick\n") + c.controls);
        InputPtr in(load_player_input_config(1));
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(get_input_type(in.get()), INPUT_TYPE_JOYSTICK);
        char buf[12];
        for (int control : ALL)
            EXPECT_STREQ(get_input_name(in.get(), control, buf, 11), "Joy0 0 0") << control;
    }
}

TEST_F(ControlsTest, JoystickAndMouseBindingsSaveAndLoad)
{
    fake_joysticks();
    InputPtr pad(create_input(INPUT_TYPE_JOYSTICK));
    // Down, Right and Left are left unset on purpose. They keep zeros but share the joystick
    // number, which is why Down is expected in the file as Joy1 0 0.
    ASSERT_EQ(set_input(pad.get(), INPUT_UP, "Joy1 0 -2"), 0);
    ASSERT_EQ(set_input(pad.get(), INPUT_FIRE, "Joy1 2 0"), 0);
    ASSERT_EQ(save_player_config(1, pad.get()), 0);
    const std::string file = read_cfg();
    EXPECT_NE(file.find("Player1_Type = Joystick\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Player1_Up = Joy1 0 -2\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Player1_Down = Joy1 0 0\n"), std::string::npos) << file;
    EXPECT_NE(file.find("Player1_Fire = Joy1 2 0\n"), std::string::npos) << file;
    InputPtr back(load_player_input_config(1));
    for (int control : ALL) {
        // Two buffers, because both texts have to exist at the same time for the comparison.
        char saved[12], loaded[12];
        EXPECT_STREQ(get_input_name(back.get(), control, loaded, 11), get_input_name(pad.get(), control, saved, 11))
            << control;
    }
    EXPECT_EQ(get_input_joy_axis(back.get(), INPUT_UP), -2);
    EXPECT_EQ(get_input_joy_button(back.get(), INPUT_FIRE), 2);

    // A mouse binds nothing: its keys leave the file and the player falls
    // back to the keyboard defaults.
    InputPtr mouse(create_input(INPUT_TYPE_MOUSE));
    // This saves over the joystick entries of the same player, so the exact comparison below also
    // proves that the old Player1 lines are removed.
    ASSERT_EQ(save_player_config(1, mouse.get()), 0);
    EXPECT_EQ(read_cfg(), "[controls]\nPlayer1_Type = Mouse\n");
    InputPtr fallback(load_player_input_config(1));
    expect_keys(fallback.get(), PLAYER1_KEYS);
}

TEST_F(ControlsTest, DefaultsBindKeyboardsOnly)
{
    InputPtr keys(create_input(INPUT_TYPE_KEYBOARD));
    // One INPUT takes player 2's defaults and then player 1's, which shows that defaults replace
    // bindings already present.
    get_default_player_config(2, keys.get());
    expect_keys(keys.get(), PLAYER2_KEYS);
    get_default_player_config(1, keys.get());
    expect_keys(keys.get(), PLAYER1_KEYS);

    fake_joysticks();
    InputPtr pad(create_input(INPUT_TYPE_JOYSTICK));
    ASSERT_EQ(set_input(pad.get(), INPUT_UP, "Joy1 1 -1"), 0);
    // The joystick binding set just before must survive, as the defaults are key names and mean
    // nothing to a joystick.
    get_default_player_config(1, pad.get());
    char buf[12];
    EXPECT_STREQ(get_input_name(pad.get(), INPUT_UP, buf, 11), "Joy1 1 -1");
}

}  // namespace
