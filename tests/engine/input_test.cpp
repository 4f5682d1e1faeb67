// Input bindings: the key-name table of the linked library, parsing and naming
// of keyboard and joystick texts, and polling against a key[] and joy[] state
// that the tests fill in (the library's plain globals).
#include "input.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "input_state.h"

namespace {

// The tests drive the input module through its C functions: a binding goes in as raw numbers
// (set_input_key, set_input_joy) or as text (set_input), and comes back through the getters,
// through name_of or by polling with get_input. The raw setters store what they are given, while
// set_input checks a joystick text against joy[], so fake_joysticks has to run before such a text
// can be accepted. InputPtr owns each input a test polls or binds. The key[] and joy[] globals are
// shared by the module and the tests, and the fixture member clears them around each test.
struct InputDeleter {
    void operator()(INPUT *input) const { destroy_input(&input); }
};
using InputPtr = std::unique_ptr<INPUT, InputDeleter>;

// For a type that create_input refuses the pointer is empty, and unique_ptr does not call its
// deleter on null.
InputPtr make_input(int type)
{
    return InputPtr(create_input(type));
}

// The text get_input_name writes into a buffer of exactly len + 1 bytes, on
// the heap so that the sanitizer build catches a write past it.
std::string name_of(INPUT *input, int controls, int len)
{
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(len) + 1]);
    const char *text = get_input_name(input, controls, buf.get(), len);
    // The text is copied before buf is freed. A null result becomes the word <NULL>, so that
    // tables can list refusals beside names and std::string is never built from null.
    return text ? std::string(text) : std::string("<NULL>");
}

// Every case starts from a cleared key and joystick state.
class InputTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this is constructed before the body
    // runs and destroyed after the body's own inputs are gone.
    ScopedInputState input_state;
};

// A round trip: the name printed for Up is stripped of its padding and parsed into Down, which
// must then hold the scancode Up was given.
TEST_F(InputTest, EveryKeyNameReadsBackToItsOwnScancode)
{
    InputPtr in = make_input(INPUT_TYPE_KEYBOARD);
    // Starts at 1 because 0 means unbound; its name "(none)" is not accepted as a key text.
    for (int s = 1; s < KEY_MAX; s++) {
        SCOPED_TRACE(s);
        set_input_key(in.get(), INPUT_UP, s);
        // Keyboard names are right-aligned in len - 1 columns, so a len of 11 gives 10 characters.
        std::string text = name_of(in.get(), INPUT_UP, 11);
        ASSERT_EQ(text.size(), 10u) << "no name is longer than 10 characters";
        // set_input does not skip leading spaces, so the padding has to come off first.
        std::string bare = text.substr(text.find_first_not_of(' '));
        // Down is reset so that a text that binds nothing leaves 0, which equals no scancode in
        // the loop.
        set_input_key(in.get(), INPUT_DOWN, 0);
        EXPECT_EQ(set_input(in.get(), INPUT_DOWN, bare.c_str()), 0) << bare;
        EXPECT_EQ(get_input_key(in.get(), INPUT_DOWN), s) << bare;
    }
}

TEST_F(InputTest, KeyNamesFollowTheLinkedLibrarysConstants)
{
    struct Case {
        int scancode;
        const char *name;
    };
    // Names are the library's constants without their prefix, except that the digit 8 has an
    // underscore. The name table runs on past the real keys: KEY_MAX and the three numbers after
    // it still print a word, although set_input takes none of those words as a key.
    const Case cases[] = {
        {0, "(none)"},          {KEY_A, "A"},
        {KEY_7, "7"},           {KEY_8, "_8"},
        {KEY_9, "9"},           {KEY_8_PAD, "8_PAD"},
        {KEY_F12, "F12"},       {KEY_BACKSLASH2, "BACKSLASH2"},
        {KEY_UP, "UP"},         {KEY_KANJI, "KANJI"},
        {KEY_EQUALS_PAD, "EQUALS_PAD"}, {KEY_COMMAND, "COMMAND"},
        {KEY_UNKNOWN8, "UNKNOWN8"}, {KEY_LSHIFT, "LSHIFT"},
        {KEY_LCONTROL, "LCONTROL"}, {KEY_RCONTROL, "RCONTROL"},
        {KEY_CAPSLOCK, "CAPSLOCK"}, {KEY_MAX, "MAX"},
        {KEY_MAX + 1, "(none)"}, {KEY_MAX + 2, "Keyboard"},
        {KEY_MAX + 3, "Mouse"},
    };
    InputPtr in = make_input(INPUT_TYPE_KEYBOARD);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        set_input_key(in.get(), INPUT_FIRE, c.scancode);
        std::string text = name_of(in.get(), INPUT_FIRE, 11);
        // Builds the padding from the name's length: "A" gets nine spaces, "BACKSLASH2" none. A
        // table entry longer than 10 characters would wrap this unsigned subtraction, so keep
        // names within that.
        EXPECT_EQ(text, std::string(10 - std::strlen(c.name), ' ') + c.name);
    }
    // Caps lock is the last real scancode, so the loops that stop before KEY_MAX still reach it.
    EXPECT_EQ(KEY_CAPSLOCK, KEY_MAX - 1);
    for (int outside : {-1, int(KEY_MAX) + 5, 100000}) {
        set_input_key(in.get(), INPUT_FIRE, outside);
        EXPECT_EQ(name_of(in.get(), INPUT_FIRE, 11), "<NULL>") << outside;
    }
}

// The results on a keyboard are 0 for a known key name and 1 for a text that names no key, which
// leaves the bindings alone. Case does not matter but spaces do, in front or behind. Each control
// in the mask is bound, as the "space" case shows for Left and Fire, and an empty mask with a good
// name succeeds without binding anything.
TEST_F(InputTest, SetInputOnTheKeyboard)
{
    struct Case {
        const char *text;
        int controls;
        int result;
        int up, left, fire;  // bindings afterwards; all start on KEY_Z
    };
    // No text in the table names Z, and KEY_Z is not 0, so both a wrong binding and an unwanted
    // reset would show.
    const int Z = KEY_Z;
    const Case cases[] = {
        {"(none)", INPUT_UP, 1, Z, Z, Z},
        {"", INPUT_UP, 1, Z, Z, Z},
        {"NOSUCHKEY", INPUT_UP, 1, Z, Z, Z},
        {"8", INPUT_UP, 1, Z, Z, Z},
        {"_8", INPUT_UP, 0, KEY_8, Z, Z},
        {"UP", INPUT_UP, 0, KEY_UP, Z, Z},
        {"Up", INPUT_UP, 0, KEY_UP, Z, Z},
        {"up", INPUT_UP, 0, KEY_UP, Z, Z},
        {"RControl", INPUT_FIRE, 0, Z, Z, KEY_RCONTROL},
        {"LControl", INPUT_FIRE, 0, Z, Z, KEY_LCONTROL},
        {"capslock", INPUT_FIRE, 0, Z, Z, KEY_CAPSLOCK},
        {"unknown8", INPUT_FIRE, 0, Z, Z, KEY_UNKNOWN8},
        {"space", INPUT_LEFT | INPUT_FIRE, 0, Z, KEY_SPACE, KEY_SPACE},
        {"MAX", INPUT_UP, 1, Z, Z, Z},
        {"Keyboard", INPUT_UP, 1, Z, Z, Z},
        {"Mouse", INPUT_UP, 1, Z, Z, Z},
        {" UP", INPUT_UP, 1, Z, Z, Z},
        {"UP ", INPUT_UP, 1, Z, Z, Z},
        {"Joy0 0 0", INPUT_UP, 1, Z, Z, Z},
        {"A", 0, 0, Z, Z, Z},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        InputPtr in = make_input(INPUT_TYPE_KEYBOARD);
        set_input_key(in.get(), INPUT_UP | INPUT_DOWN | INPUT_RIGHT | INPUT_LEFT | INPUT_FIRE, Z);
        EXPECT_EQ(set_input(in.get(), c.controls, c.text), c.result);
        EXPECT_EQ(get_input_key(in.get(), INPUT_UP), c.up);
        EXPECT_EQ(get_input_key(in.get(), INPUT_LEFT), c.left);
        EXPECT_EQ(get_input_key(in.get(), INPUT_FIRE), c.fire);
        // No case names Down, so it must keep its starting key whatever the text did to the
        // others.
        EXPECT_EQ(get_input_key(in.get(), INPUT_DOWN), Z);
    }
}

// A length below 11 is refused, and a greater one widens the padding: 14 gives 13 columns. With
// several controls the first one is named. Down is never set here, so its "(none)" also shows that
// a new keyboard input starts unbound.
TEST_F(InputTest, KeyboardNameLengths)
{
    InputPtr in = make_input(INPUT_TYPE_KEYBOARD);
    set_input_key(in.get(), INPUT_UP, KEY_UP);
    struct Case {
        int controls, len;
        std::string text;
    };
    const Case cases[] = {
        {INPUT_UP, 10, "<NULL>"},
        {INPUT_UP, 11, std::string(8, ' ') + "UP"},
        {INPUT_UP, 14, std::string(11, ' ') + "UP"},
        {INPUT_UP | INPUT_FIRE, 11, std::string(8, ' ') + "UP"},
        {INPUT_DOWN, 11, std::string(4, ' ') + "(none)"},
        {0, 11, "<NULL>"},
        {32, 11, "<NULL>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(name_of(in.get(), c.controls, c.len), c.text) << c.controls << " " << c.len;
    EXPECT_EQ(get_input_name(in.get(), INPUT_UP, nullptr, 11), nullptr);
}

// The text holds a joystick, then a stick and axis code for a direction, or a button and an
// ignored number for Fire. It gives 0 when bound, -1 when it parses but names something not
// present, and 1 when it does not parse. Code n from 0 up is axis n one way, and -1 - n is the
// same axis the other way, so -2 is axis 1.
TEST_F(InputTest, SetInputOnAJoystick)
{
    fake_joysticks(2);
    struct Case {
        const char *text;
        int controls;
        int result;
        int joystick, stick, axis, button;  // afterwards: joystick, Up's stick and code, fire's button
    };
    // Every case starts on joystick 0 with Up on stick 1, code -1 and fire on button 2.
    const Case cases[] = {
        {"Joy0 0 -1", INPUT_UP, 0, 0, 0, -1, 2},
        {"Joy0 0 1", INPUT_UP, 0, 0, 0, 1, 2},
        {"Joy0 0 -2", INPUT_UP, 0, 0, 0, -2, 2},
        {"Joy0 0 2", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy0 0 -3", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy0 1 1", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy0 2 0", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy0 -1 0", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy-1 0 0", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy2 0 0", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy4294967296 0 0", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy0 0 4294967295", INPUT_UP, -1, 0, 1, -1, 2},
        {"Joy1 0 1", INPUT_UP, 0, 1, 0, 1, 2},
        {"Joy0", INPUT_UP, 1, 0, 1, -1, 2},
        {"Joy0 0", INPUT_UP, 1, 0, 1, -1, 2},
        {"joy0 0 0", INPUT_UP, 1, 0, 1, -1, 2},
        {"JOY0 0 0", INPUT_UP, 1, 0, 1, -1, 2},
        {" Joy0 0 0", INPUT_UP, 1, 0, 1, -1, 2},
        {"UP", INPUT_UP, 1, 0, 1, -1, 2},
        {"", INPUT_UP, 1, 0, 1, -1, 2},
        {"Joy 0  0\t0 trailing words", INPUT_UP, 0, 0, 0, 0, 2},
        {"Joy0x1 0x1 -0x1", INPUT_UP, 0, 1, 1, -1, 2},
        {"Joy01 00 -01", INPUT_UP, 0, 1, 0, -1, 2},
        {"Joy0 3 0", INPUT_FIRE, 0, 0, 1, -1, 3},
        {"Joy0 0 99", INPUT_FIRE, 0, 0, 1, -1, 0},
        {"Joy0 4 0", INPUT_FIRE, -1, 0, 1, -1, 2},
        {"Joy0 -1 0", INPUT_FIRE, -1, 0, 1, -1, 2},
        {"Joy1 0 0", 0, 0, 1, 1, -1, 2},
        {"Joy2 0 0", 0, -1, 0, 1, -1, 2},
        // Selecting a joystick tests the stick and axis code against it too.
        {"Joy1 2 0", 0, -1, 0, 1, -1, 2},
        {"Joy1 0 2", 0, -1, 0, 1, -1, 2},
        {"Joy1 1 -1", 0, 0, 1, 1, -1, 2},
        {"Joy1 1 1", 0, -1, 0, 1, -1, 2},
        // Only the first control named is bound, and tested as what it is.
        {"Joy0 0 1", INPUT_UP | INPUT_FIRE, 0, 0, 0, 1, 2},
        {"Joy0 3 0", INPUT_UP | INPUT_FIRE, -1, 0, 1, -1, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        InputPtr in = make_input(INPUT_TYPE_JOYSTICK);
        // The raw setter takes the joystick, then the stick and axis code. For Fire the fourth
        // argument is the button instead, so the next call binds button 2.
        set_input_joy(in.get(), INPUT_UP, 0, 1, -1);
        set_input_joy(in.get(), INPUT_FIRE, 0, 2, 0);
        EXPECT_EQ(set_input(in.get(), c.controls, c.text), c.result);
        // With no control named, the short form prints the input's joystick and -1 for the rest,
        // which is how these tests read the joystick number. There is one joystick per input, so
        // binding Up on "Joy1 0 1" moves Fire to joystick 1 too.
        std::string id = name_of(in.get(), 0, 11);
        EXPECT_EQ(id, "Joy" + std::to_string(c.joystick) + " -1 -1");
        // Up and Fire are both read in each case, so a refused text must change nothing and an
        // accepted one must leave the other control's binding alone.
        EXPECT_EQ(get_input_joy_stick(in.get(), INPUT_UP), c.stick);
        EXPECT_EQ(get_input_joy_axis(in.get(), INPUT_UP), c.axis);
        EXPECT_EQ(get_input_joy_button(in.get(), INPUT_FIRE), c.button);
    }
}

// The controls editor moves an input to the next joystick with "Joy%i 0 0"
// and controls 0; the input stays where it is when that joystick has no stick
// or its first stick no axis.
TEST_F(InputTest, SelectingAJoystickNeedsItsFirstStickAndAxis)
{
    fake_joysticks(3);
    // Joystick 1 fails for want of a stick, and joystick 2 has a stick but fails for want of an
    // axis, so the two checks are tested apart.
    joy[1].num_sticks = 0;
    joy[2].stick[0].num_axis = 0;
    InputPtr in = make_input(INPUT_TYPE_JOYSTICK);
    EXPECT_EQ(set_input(in.get(), 0, "Joy1 0 0"), -1);
    EXPECT_EQ(name_of(in.get(), 0, 11), "Joy0 -1 -1");
    EXPECT_EQ(set_input(in.get(), 0, "Joy2 0 0"), -1);
    EXPECT_EQ(name_of(in.get(), 0, 11), "Joy0 -1 -1");
    // Buttons alone still serve the fire control.
    EXPECT_EQ(set_input(in.get(), INPUT_FIRE, "Joy1 3 0"), 0);
    EXPECT_EQ(name_of(in.get(), 0, 11), "Joy1 -1 -1");
}

TEST_F(InputTest, NoJoystickPresentRefusesEveryJoystickText)
{
    // fake_joysticks is not called, so the cleared state has no joystick. Even "Joy0 0 0" then
    // gives -1, not 1: the text parses but there is nothing to bind it to.
    InputPtr in = make_input(INPUT_TYPE_JOYSTICK);
    for (int controls : {0, INPUT_UP, INPUT_LEFT, INPUT_FIRE})
        for (const char *text : {"Joy0 0 0", "Joy0 0 -1", "Joy1 0 0"})
            EXPECT_EQ(set_input(in.get(), controls, text), -1) << controls << " " << text;
    EXPECT_EQ(name_of(in.get(), INPUT_UP, 14), "<NULL>");
    EXPECT_EQ(name_of(in.get(), INPUT_FIRE, 14), "<NULL>");
    // The axis and button are held down in the array although no joystick is counted as present;
    // polling must not report them.
    joy[0].stick[0].axis[0].d2 = 1;
    joy[0].button[0].b = 1;
    EXPECT_EQ(get_input(in.get(), INPUT_UP | INPUT_FIRE), 0);
}

// A length of 11 gives the numeric form that set_input reads back, without padding. From 12 up it
// gives the names the library reports, and then the joystick, stick and axis must exist. Axis
// names fill len characters including the sign, "+" for negative codes and "-" for the others,
// while button names fill len - 1.
TEST_F(InputTest, JoystickNames)
{
    fake_joysticks(1);
    // Static, because joy[] goes on pointing at it after the test body has returned.
    static const char long_name[] = "An axis name far longer than any row";
    InputPtr in = make_input(INPUT_TYPE_JOYSTICK);
    set_input_joy(in.get(), INPUT_UP, 0, 0, -2);
    set_input_joy(in.get(), INPUT_DOWN, 0, 0, 1);
    set_input_joy(in.get(), INPUT_RIGHT, 0, 1, 0);
    set_input_joy(in.get(), INPUT_LEFT, 0, 1, 5);  // no such axis
    set_input_joy(in.get(), INPUT_FIRE, 0, 3, 0);
    struct Case {
        int controls, len;
        std::string text;
    };
    const Case cases[] = {
        {INPUT_UP, 10, "<NULL>"},
        {INPUT_UP, 11, "Joy0 0 -2"},
        {INPUT_DOWN, 11, "Joy0 0 1"},
        {INPUT_FIRE, 11, "Joy0 3 0"},
        {0, 11, "Joy0 -1 -1"},
        {INPUT_UP | INPUT_FIRE, 11, "Joy0 0 -2"},
        {32, 11, "<NULL>"},
        {INPUT_UP, 12, std::string(10, ' ') + "Y+"},
        {INPUT_DOWN, 14, std::string(12, ' ') + "Y-"},
        {INPUT_RIGHT, 14, std::string(5, ' ') + "Throttle-"},
        {INPUT_LEFT, 14, "<NULL>"},
        {INPUT_FIRE, 14, std::string(11, ' ') + "B4"},
        {0, 14, "<NULL>"},
        {32, 14, "<NULL>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(name_of(in.get(), c.controls, c.len), c.text) << c.controls << " " << c.len;

    joy[0].stick[0].axis[1].name = long_name;
    joy[0].button[3].name = long_name;
    // The name is cut to 13 characters and the sign still follows it, so the axis text is 14
    // characters long and its terminator takes the last of the len + 1 bytes.
    EXPECT_EQ(name_of(in.get(), INPUT_UP, 14), std::string(long_name, 13) + "+");
    EXPECT_EQ(name_of(in.get(), INPUT_FIRE, 14), std::string(long_name, 13));

    // Bindings set without range tests never write past an 11-character text.
    set_input_joy(in.get(), INPUT_UP, 2000000000, -2000000000, -2000000000);
    std::string text = name_of(in.get(), INPUT_UP, 11);
    // The full text has 37 characters; what remains is "Joy20000000".
    EXPECT_EQ(text, std::string("Joy2000000000 -2000000000 -2000000000").substr(0, 11));
}

// Polling ORs the controls in the mask: Up is held and Down is unbound, so both together are
// active. Bits that name no control, such as 32, add nothing.
TEST_F(InputTest, PollingTheKeyboard)
{
    InputPtr in = make_input(INPUT_TYPE_KEYBOARD);
    set_input(in.get(), INPUT_UP, "Up");
    set_input(in.get(), INPUT_FIRE, "RControl");
    key[KEY_UP] = 1;
    key[0] = 1;  // scancode 0 means unbound, whatever the array holds
    struct Case {
        int controls, active;
    };
    const Case cases[] = {
        {INPUT_UP, 1}, {INPUT_DOWN, 0}, {INPUT_UP | INPUT_DOWN, 1}, {INPUT_FIRE, 0}, {0, 0}, {32, 0},
    };
    // Both sides are reduced to a truth value, since only zero or nonzero is fixed for get_input,
    // not which nonzero value it returns.
    for (const Case &c : cases)
        EXPECT_EQ(get_input(in.get(), c.controls) != 0, c.active != 0) << c.controls;
    key[KEY_RCONTROL] = 1;
    EXPECT_NE(get_input(in.get(), INPUT_FIRE), 0);
    EXPECT_EQ(get_input(in.get(), 0), 0);

    // Scancodes outside the library's array are never read.
    for (int s : {-1, int(KEY_MAX), KEY_MAX + 4, 1 << 30}) {
        set_input_key(in.get(), INPUT_DOWN, s);
        EXPECT_EQ(get_input(in.get(), INPUT_DOWN), 0) << s;
    }
}

// Codes from 0 up read an axis's d2 flag and negative codes its d1 flag. The near misses are set
// first and must not count; then the right flags are set one at a time.
TEST_F(InputTest, PollingAJoystick)
{
    fake_joysticks(2);
    InputPtr in = make_input(INPUT_TYPE_JOYSTICK);
    ASSERT_EQ(set_input(in.get(), INPUT_UP, "Joy1 0 -2"), 0);     // Y negative: d1
    ASSERT_EQ(set_input(in.get(), INPUT_RIGHT, "Joy1 0 0"), 0);   // X positive: d2
    ASSERT_EQ(set_input(in.get(), INPUT_FIRE, "Joy1 1 0"), 0);    // B2
    EXPECT_EQ(get_input(in.get(), INPUT_UP | INPUT_RIGHT | INPUT_FIRE), 0);

    joy[1].stick[0].axis[1].d2 = 1;  // down, not up
    joy[1].stick[0].axis[0].d1 = 1;  // left, not right
    joy[1].button[0].b = 1;
    joy[0].button[1].b = 1;          // the other joystick
    EXPECT_EQ(get_input(in.get(), INPUT_UP | INPUT_RIGHT | INPUT_FIRE), 0);

    // The opposite flag d2 is still set, so each direction is read by itself.
    joy[1].stick[0].axis[1].d1 = 1;
    EXPECT_NE(get_input(in.get(), INPUT_UP), 0);
    EXPECT_EQ(get_input(in.get(), INPUT_RIGHT), 0);
    joy[1].button[1].b = 1;
    EXPECT_NE(get_input(in.get(), INPUT_FIRE), 0);
    EXPECT_EQ(get_input(in.get(), 0), 0);

    // Bindings that name nothing present are never active and read nothing.
    const struct {
        // Some entries lie inside the library's arrays but beyond what is present, others beyond
        // the arrays. Code -3 stands for axis 2, which stick 0 does not have.
        int joystick, stick, code;
    } absent[] = {{2, 0, 0}, {MAX_JOYSTICKS, 0, 0}, {1, 2, 0}, {1, MAX_JOYSTICK_STICKS, 0},
                  {1, 0, 2}, {1, 0, -3}, {1, 0, MAX_JOYSTICK_AXIS}, {1, -1, 0}};
    for (auto a : absent) {
        InputPtr probe = make_input(INPUT_TYPE_JOYSTICK);
        set_input_joy(probe.get(), INPUT_LEFT, a.joystick, a.stick, a.code);
        // The joystick number -1 keeps the joystick set by the line before, so this call adds only
        // a button number past the end of the array and has to come second.
        set_input_joy(probe.get(), INPUT_FIRE, -1, MAX_JOYSTICK_BUTTONS, 0);
        EXPECT_EQ(get_input(probe.get(), INPUT_LEFT | INPUT_FIRE), 0) << a.joystick << " " << a.stick << " " << a.code;
    }
}

// The full name of a joystick input counts from 1, so joystick 0 is "Joystick 1" and "Joy2 0 0"
// leads to "Joystick 3".
TEST_F(InputTest, TypesAndTypeNames)
{
    EXPECT_EQ(create_input(INPUT_TYPE_NONE), nullptr);
    EXPECT_EQ(create_input(-1), nullptr);
    EXPECT_EQ(create_input(4), nullptr);

    struct Case {
        int type;
        const char *name, *full_name;
    };
    const Case cases[] = {
        {INPUT_TYPE_KEYBOARD, "Keyboard", "Keyboard"},
        {INPUT_TYPE_MOUSE, "Mouse", "Mouse"},
        {INPUT_TYPE_JOYSTICK, "Joystick", "Joystick 1"},
    };
    for (const Case &c : cases) {
        InputPtr in = make_input(c.type);
        ASSERT_NE(in, nullptr);
        EXPECT_EQ(get_input_type(in.get()), c.type);
        EXPECT_STREQ(get_input_type_name(in.get()), c.name);
        EXPECT_STREQ(get_input_type_full_name(in.get()), c.full_name);
    }

    fake_joysticks(3);
    InputPtr in = make_input(INPUT_TYPE_JOYSTICK);
    ASSERT_EQ(set_input(in.get(), 0, "Joy2 0 0"), 0);
    const char *full = get_input_type_full_name(in.get());
    EXPECT_STREQ(full, "Joystick 3");
    // The second call overwrites the text that full points to. A caller that needs both names must
    // copy the first before asking for the other.
    const char *word = get_input_type_name(in.get());
    EXPECT_EQ(word, full) << "one shared buffer";
    EXPECT_STREQ(full, "Joystick");

    // The number shown would be 2147483648, and only its first digit fits. A sum wrapped to a
    // negative int would show a minus sign there instead.
    set_input_joy(in.get(), 0, 2147483647, 0, 0);
    EXPECT_STREQ(get_input_type_full_name(in.get()), "Joystick 2");  // cut to the buffer

    in->type = 7;
    EXPECT_EQ(get_input_type_name(in.get()), nullptr);
    EXPECT_EQ(get_input_type_full_name(in.get()), nullptr);
    // The real type is put back before InputPtr passes the input to destroy_input.
    in->type = INPUT_TYPE_JOYSTICK;
}

// For a mouse, set_input reports success for key and joystick texts alike, yet there is no binding
// to name or poll.
TEST_F(InputTest, MouseBindsNothing)
{
    InputPtr in = make_input(INPUT_TYPE_MOUSE);
    key[KEY_UP] = 1;
    EXPECT_EQ(get_input(in.get(), INPUT_UP | INPUT_FIRE), 0);
    EXPECT_EQ(set_input(in.get(), INPUT_UP, "UP"), 0);
    EXPECT_EQ(set_input(in.get(), INPUT_UP, "Joy0 0 0"), 0);
    EXPECT_EQ(name_of(in.get(), INPUT_UP, 11), "<NULL>");
    EXPECT_EQ(name_of(in.get(), 0, 11), "<NULL>");
}

// Right comes before Left, and Up and Left before Fire, whatever the order in the mask. The button
// getter answers for Fire even when Up is named as well, and the stick and axis getters give 0 for
// Fire alone. A getter for another type of input gives 0.
TEST_F(InputTest, GettersTakeTheFirstControlNamedAndTheirOwnType)
{
    InputPtr keys = make_input(INPUT_TYPE_KEYBOARD);
    set_input_key(keys.get(), INPUT_LEFT, KEY_A);
    set_input_key(keys.get(), INPUT_FIRE, KEY_B);
    EXPECT_EQ(get_input_key(keys.get(), INPUT_LEFT | INPUT_FIRE), KEY_A);
    EXPECT_EQ(get_input_key(keys.get(), INPUT_FIRE), KEY_B);
    EXPECT_EQ(get_input_key(keys.get(), 0), 0);
    EXPECT_EQ(get_input_joy_stick(keys.get(), INPUT_LEFT), 0);
    EXPECT_EQ(get_input_joy_button(keys.get(), INPUT_FIRE), 0);

    InputPtr pad = make_input(INPUT_TYPE_JOYSTICK);
    set_input_joy(pad.get(), INPUT_RIGHT, 0, 1, -1);
    set_input_joy(pad.get(), INPUT_LEFT, 0, 2, 1);
    set_input_joy(pad.get(), INPUT_FIRE, 0, 5, 0);
    set_input_joy(pad.get(), INPUT_FIRE | INPUT_LEFT, 0, 3, 0);  // binds Left only
    EXPECT_EQ(get_input_joy_stick(pad.get(), INPUT_RIGHT | INPUT_LEFT), 1);
    EXPECT_EQ(get_input_joy_axis(pad.get(), INPUT_RIGHT | INPUT_LEFT), -1);
    EXPECT_EQ(get_input_joy_stick(pad.get(), INPUT_FIRE | INPUT_LEFT), 3);
    EXPECT_EQ(get_input_joy_axis(pad.get(), INPUT_FIRE | INPUT_LEFT), 0);
    EXPECT_EQ(get_input_joy_stick(pad.get(), INPUT_FIRE), 0);
    EXPECT_EQ(get_input_joy_button(pad.get(), INPUT_FIRE | INPUT_UP), 5);
    EXPECT_EQ(get_input_joy_button(pad.get(), INPUT_UP), 0);
    EXPECT_EQ(get_input_key(pad.get(), INPUT_UP), 0);
    set_input_key(pad.get(), INPUT_UP, KEY_A);  // ignored on a joystick
    EXPECT_EQ(get_input_joy_stick(pad.get(), INPUT_UP), 0);

    // A negative joystick number binds the control and keeps the joystick.
    set_input_joy(pad.get(), 0, 1, 0, 0);
    set_input_joy(pad.get(), INPUT_UP, -1, 1, -2);
    EXPECT_EQ(name_of(pad.get(), 0, 11), "Joy1 -1 -1");
    EXPECT_EQ(name_of(pad.get(), INPUT_UP, 11), "Joy1 1 -2");
}

// Null inputs give 0, a null pointer or -1 according to the function. The two raw setters return
// nothing, so for them the test is that the calls come back.
TEST_F(InputTest, NullInputsAndPointers)
{
    char buf[16];
    EXPECT_EQ(get_input(nullptr, INPUT_UP), 0);
    EXPECT_EQ(get_input_type(nullptr), 0);
    EXPECT_EQ(get_input_type_name(nullptr), nullptr);
    EXPECT_EQ(get_input_type_full_name(nullptr), nullptr);
    EXPECT_EQ(get_input_key(nullptr, INPUT_UP), 0);
    EXPECT_EQ(get_input_joy_button(nullptr, INPUT_FIRE), 0);
    EXPECT_EQ(get_input_joy_stick(nullptr, INPUT_UP), 0);
    EXPECT_EQ(get_input_joy_axis(nullptr, INPUT_UP), 0);
    EXPECT_EQ(get_input_name(nullptr, INPUT_UP, buf, 11), nullptr);
    EXPECT_EQ(set_input(nullptr, INPUT_UP, "UP"), -1);
    set_input_key(nullptr, INPUT_UP, KEY_A);
    set_input_joy(nullptr, INPUT_UP, 0, 0, 0);

    InputPtr in = make_input(INPUT_TYPE_KEYBOARD);
    // A null text is an error, unlike an empty one, which gives 1.
    EXPECT_EQ(set_input(in.get(), INPUT_UP, nullptr), -1);

    destroy_input(nullptr);
    INPUT *none = nullptr;
    destroy_input(&none);
    // A raw pointer, because destroy_input takes its address and sets it to null; through InputPtr
    // that would happen to the deleter's own copy.
    INPUT *made = create_input(INPUT_TYPE_JOYSTICK);
    destroy_input(&made);
    EXPECT_EQ(made, nullptr);
}

}  // namespace
