// Input devices and bindings: one INPUT binds a player's five controls to the
// keyboard (a key per control) or to one joystick (a stick direction per
// steering control, a button for fire). This module polls bindings against the
// library's key[] and joy[] state (it never polls the joystick itself), names
// them for the menus and for "ruvo.cfg", and reads configuration text back.
// Made by the control configuration (controls.h) and by the controls editor,
// held by a player, polled through get_input during a game.
//
// Every operation accepts a NULL INPUT and then does nothing and returns 0 or
// NULL (set_input returns -1). Where an operation acts on one control only it
// takes the first control named, in the order Up, Down, Right, Left, Fire.
//
// Key names: one table indexed by scancode, entry 0 "(none)", then every
// scancode from 1 to KEY_MAX - 1 of the linked library, spelled like its
// constant after the prefix (KEY_RCONTROL is RCONTROL; the 8 key alone is
// "_8"), then "MAX" at KEY_MAX and the four type names after it.
#ifndef RUVO_INPUT_H
#define RUVO_INPUT_H

// Control flags; every operation takes a set of them.
constexpr int INPUT_UP = 1;
constexpr int INPUT_DOWN = 2;
constexpr int INPUT_RIGHT = 4;
constexpr int INPUT_LEFT = 8;
constexpr int INPUT_FIRE = 16;

// Device types.
constexpr int INPUT_TYPE_NONE = 0;
constexpr int INPUT_TYPE_KEYBOARD = 1;
constexpr int INPUT_TYPE_MOUSE = 2;  // can be made, binds nothing
constexpr int INPUT_TYPE_JOYSTICK = 3;

// The length get_input_name is given for the text stored in "ruvo.cfg".
constexpr int INPUT_CONFIG_TEXT_LEN = 11;

struct INPUT {
    int type;        // INPUT_TYPE_*
    void *bindings;  // owned: INPUT_KEYS, INPUT_JOY, or three unused ints for the mouse
};

// Keyboard bindings: library scancodes, 0 for nothing bound (never down).
struct INPUT_KEYS {
    int key_up;
    int key_down;
    int key_right;
    int key_left;
    int key_fire;
};

// Joystick bindings. An axis code c >= 0 is axis c in its positive direction
// (the library's d2 flag), c < 0 is axis -1-c in its negative direction (d1):
// a stick with n axes takes the codes -n to n - 1.
struct INPUT_JOY {
    int joystick;  // index into the library's joy[], one joystick for all controls
    int axis_up;
    int axis_down;
    int axis_right;
    int axis_left;
    int stick_up;
    int stick_down;
    int stick_right;
    int stick_left;
    int button_fire;
};

// A new INPUT of a keyboard, mouse or joystick type with zeroed bindings
// (joystick 0, stick 0, axis code 0, button 0); NULL for any other type or
// when memory runs out.
INPUT *create_input(int type);
// Frees *input and its bindings and sets *input to NULL.
void destroy_input(INPUT **input);

// Non-zero when any of the named controls is active now. Bindings outside the
// key table or outside the joysticks present are never active.
int get_input(INPUT *input, int controls);

// Keyboard only: binds every named control to the scancode (not range-tested).
void set_input_key(INPUT *input, int controls, int scancode);
// Joystick only: a joystick >= 0 becomes the INPUT's joystick; then the first
// control named gets stick and axis code, or for fire the button (axis_code
// ignored). No range tests here; set_input tests first.
void set_input_joy(INPUT *input, int controls, int joystick, int stick_or_button, int axis_code);

int get_input_type(INPUT *input);
// "(none)", "Keyboard", "Mouse" or "Joystick": the word stored in "ruvo.cfg";
// NULL for a type outside 0 to 3. The joystick text lives in one shared buffer
// that the next call of this or get_input_type_full_name rewrites.
const char *get_input_type_name(INPUT *input);
// The same, except that a joystick shows as "Joystick N" with N counted from 1.
const char *get_input_type_full_name(INPUT *input);

// Keyboard only: the scancode of the first control named, else 0.
int get_input_key(INPUT *input, int controls);
// Joystick only: button_fire when fire is named, else 0.
int get_input_joy_button(INPUT *input, int controls);
// Joystick only: stick, or axis code, of the first steering control named, else 0.
int get_input_joy_stick(INPUT *input, int controls);
int get_input_joy_axis(INPUT *input, int controls);

// Writes the text of a binding into buf (which holds len + 1 bytes) and
// returns buf; NULL for a NULL buf, a len below 11, or nothing to name.
//   keyboard: the key's name right-aligned in len - 1 characters;
//   joystick, len 11: "Joy%i %i %i" with the joystick and the stick and axis
//     code (steering), the button and 0 (fire), or -1 -1 (no control named);
//   joystick, len 12 or more: the library's name of the axis right-aligned in
//     len - 1 characters and '+' for a negative axis code, '-' for the others,
//     or the button's name right-aligned in len - 1; NULL for no control named
//     or for a binding outside the joysticks present.
// Names longer than len - 1 characters are cut to fit.
char *get_input_name(INPUT *input, int controls, char *buf, int len);

// Binds controls from a text as get_input_name writes it with len 11: a key
// name in any letter case (keyboard) or "Joy%i %i %i" (joystick, "Joy" in that
// case, numbers as the C library's %i reads them). 0 bound (or nothing to bind
// for a mouse or none INPUT), 1 text not recognised, -1 NULL argument or a
// number outside the joysticks present. On a joystick only the first control
// named is bound and range-tested; with no control named only the joystick
// changes.
int set_input(INPUT *input, int controls, const char *text);

#endif
