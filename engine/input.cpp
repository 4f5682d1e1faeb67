// Input devices and bindings: polling, naming and parsing of INPUT records.
#include "input.h"

#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// Where one control has to be picked from a set, the order of CONTROL_ORDER decides it: INPUT_LEFT
// with INPUT_FIRE gives INPUT_LEFT, since fire comes last. Reordering the entries changes which
// binding the setters and getters act on.
constexpr int NUM_CONTROLS = 5;
constexpr int CONTROL_ORDER[NUM_CONTROLS] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};

// The name of each scancode of the linked library, taken from its constant so
// that the table follows the library's numbering.
struct KeyNameDef {
    int scancode;
    const char *name;
};

// The argument is used only with # and ##, so it is not macro-expanded first: KEY_DEF(A) becomes
// {KEY_A, "A"}. The name therefore has to match the library's constant after KEY_, and a scancode
// whose stored name differs needs an entry written out by hand.
#define KEY_DEF(k) {KEY_##k, #k}
constexpr KeyNameDef KEY_DEFS[] = {
    KEY_DEF(A), KEY_DEF(B), KEY_DEF(C), KEY_DEF(D), KEY_DEF(E), KEY_DEF(F), KEY_DEF(G),
    KEY_DEF(H), KEY_DEF(I), KEY_DEF(J), KEY_DEF(K), KEY_DEF(L), KEY_DEF(M), KEY_DEF(N),
    KEY_DEF(O), KEY_DEF(P), KEY_DEF(Q), KEY_DEF(R), KEY_DEF(S), KEY_DEF(T), KEY_DEF(U),
    KEY_DEF(V), KEY_DEF(W), KEY_DEF(X), KEY_DEF(Y), KEY_DEF(Z),
    KEY_DEF(0), KEY_DEF(1), KEY_DEF(2), KEY_DEF(3), KEY_DEF(4), KEY_DEF(5), KEY_DEF(6),
    KEY_DEF(7),
    {KEY_8, "_8"},  // the one digit stored with an underscore; saved files rely on it
    KEY_DEF(9),
    KEY_DEF(0_PAD), KEY_DEF(1_PAD), KEY_DEF(2_PAD), KEY_DEF(3_PAD), KEY_DEF(4_PAD),
    KEY_DEF(5_PAD), KEY_DEF(6_PAD), KEY_DEF(7_PAD), KEY_DEF(8_PAD), KEY_DEF(9_PAD),
    KEY_DEF(F1), KEY_DEF(F2), KEY_DEF(F3), KEY_DEF(F4), KEY_DEF(F5), KEY_DEF(F6),
    KEY_DEF(F7), KEY_DEF(F8), KEY_DEF(F9), KEY_DEF(F10), KEY_DEF(F11), KEY_DEF(F12),
    KEY_DEF(ESC), KEY_DEF(TILDE), KEY_DEF(MINUS), KEY_DEF(EQUALS), KEY_DEF(BACKSPACE),
    KEY_DEF(TAB), KEY_DEF(OPENBRACE), KEY_DEF(CLOSEBRACE), KEY_DEF(ENTER), KEY_DEF(COLON),
    KEY_DEF(QUOTE), KEY_DEF(BACKSLASH), KEY_DEF(BACKSLASH2), KEY_DEF(COMMA), KEY_DEF(STOP),
    KEY_DEF(SLASH), KEY_DEF(SPACE), KEY_DEF(INSERT), KEY_DEF(DEL), KEY_DEF(HOME),
    KEY_DEF(END), KEY_DEF(PGUP), KEY_DEF(PGDN), KEY_DEF(LEFT), KEY_DEF(RIGHT), KEY_DEF(UP),
    KEY_DEF(DOWN), KEY_DEF(SLASH_PAD), KEY_DEF(ASTERISK), KEY_DEF(MINUS_PAD),
    KEY_DEF(PLUS_PAD), KEY_DEF(DEL_PAD), KEY_DEF(ENTER_PAD), KEY_DEF(PRTSCR), KEY_DEF(PAUSE),
    KEY_DEF(ABNT_C1), KEY_DEF(YEN), KEY_DEF(KANA), KEY_DEF(CONVERT), KEY_DEF(NOCONVERT),
    KEY_DEF(AT), KEY_DEF(CIRCUMFLEX), KEY_DEF(COLON2), KEY_DEF(KANJI),
    KEY_DEF(EQUALS_PAD), KEY_DEF(BACKQUOTE), KEY_DEF(SEMICOLON), KEY_DEF(COMMAND),
    KEY_DEF(UNKNOWN1), KEY_DEF(UNKNOWN2), KEY_DEF(UNKNOWN3), KEY_DEF(UNKNOWN4),
    KEY_DEF(UNKNOWN5), KEY_DEF(UNKNOWN6), KEY_DEF(UNKNOWN7), KEY_DEF(UNKNOWN8),
    KEY_DEF(LSHIFT), KEY_DEF(RSHIFT), KEY_DEF(LCONTROL), KEY_DEF(RCONTROL), KEY_DEF(ALT),
    KEY_DEF(ALTGR), KEY_DEF(LWIN), KEY_DEF(RWIN), KEY_DEF(MENU), KEY_DEF(SCRLOCK),
    KEY_DEF(NUMLOCK), KEY_DEF(CAPSLOCK),
};
#undef KEY_DEF
// This checks only the number of entries. Together with every_entry_named below it proves that
// each scancode appears once: KEY_MAX - 1 entries can fill KEY_MAX - 1 slots only if none repeats.
static_assert(sizeof KEY_DEFS / sizeof KEY_DEFS[0] == KEY_MAX - 1, "one name per scancode 1 to KEY_MAX - 1");

// Written by the type-name calls: room for "Joystick 8" and its terminator.
char joystick_name[11] = "Joystick  ";

// Slot KEY_MAX holds "MAX", so the type names start one later, and a type's name is at
// TYPE_NAME_BASE plus its INPUT_TYPE_ value.
constexpr int TYPE_NAME_BASE = KEY_MAX + 1;  // entry of INPUT_TYPE_NONE
constexpr int KEY_NAME_COUNT = TYPE_NAME_BASE + 4;

struct KeyNameTable {
    const char *name[KEY_NAME_COUNT];
};

// Runs at compile time, where an index outside the array is a compile error. Slots are filled by
// scancode, so the order of KEY_DEFS doesn't matter, and a slot left unfilled stays NULL for
// every_entry_named to find.
constexpr KeyNameTable build_key_names()
{
    KeyNameTable t{};
    t.name[0] = "(none)";
    for (const KeyNameDef &d : KEY_DEFS)
        t.name[d.scancode] = d.name;
    t.name[KEY_MAX] = "MAX";
    t.name[TYPE_NAME_BASE + INPUT_TYPE_NONE] = "(none)";
    t.name[TYPE_NAME_BASE + INPUT_TYPE_KEYBOARD] = "Keyboard";
    t.name[TYPE_NAME_BASE + INPUT_TYPE_MOUSE] = "Mouse";
    // The table is constant but this entry points at a writable buffer: the pointer is fixed while
    // the text behind it changes with the type-name calls.
    t.name[TYPE_NAME_BASE + INPUT_TYPE_JOYSTICK] = joystick_name;
    return t;
}

constexpr bool every_entry_named(const KeyNameTable &t)
{
    for (const char *n : t.name)
        if (n == nullptr)
            return false;
    return true;
}

constexpr KeyNameTable key_name = build_key_names();
static_assert(every_entry_named(key_name), "the scancodes are listed in order without gaps or repeats");

// Returns a single flag, or 0 when the set names none of the five controls; other bits are
// ignored.
int first_control(int controls)
{
    for (int c : CONTROL_ORDER)
        if (controls & c)
            return c;
    return 0;
}

// The type field is the only record of what bindings points to, so keyboard code goes through this
// test before the cast. A mouse or joystick INPUT gives NULL, as a NULL one does.
INPUT_KEYS *keys_of(INPUT *input)
{
    return input && input->type == INPUT_TYPE_KEYBOARD ? static_cast<INPUT_KEYS *>(input->bindings) : nullptr;
}

INPUT_JOY *joy_of(INPUT *input)
{
    return input && input->type == INPUT_TYPE_JOYSTICK ? static_cast<INPUT_JOY *>(input->bindings) : nullptr;
}

// Takes exactly one flag; a combined set falls to the default. Callers pass an entry of
// CONTROL_ORDER or a non-zero result of first_control, which is why they dereference the result
// untested.
int *key_slot(INPUT_KEYS *k, int control)
{
    switch (control) {
    case INPUT_UP: return &k->key_up;
    case INPUT_DOWN: return &k->key_down;
    case INPUT_RIGHT: return &k->key_right;
    case INPUT_LEFT: return &k->key_left;
    case INPUT_FIRE: return &k->key_fire;
    default: return nullptr;
    }
}

// The stick and axis code fields of a steering control; false for fire or none.
bool joy_direction_slots(INPUT_JOY *j, int control, int **stick, int **axis)
{
    switch (control) {
    case INPUT_UP: *stick = &j->stick_up; *axis = &j->axis_up; return true;
    case INPUT_DOWN: *stick = &j->stick_down; *axis = &j->axis_down; return true;
    case INPUT_RIGHT: *stick = &j->stick_right; *axis = &j->axis_right; return true;
    case INPUT_LEFT: *stick = &j->stick_left; *axis = &j->axis_left; return true;
    default: return false;
    }
}

int first_steering(int controls)
{
    return first_control(controls & ~INPUT_FIRE);
}

// The library's joystick records, or NULL when the numbers name nothing
// present; nothing outside joy[] and its arrays is ever read.
const JOYSTICK_INFO *present_joystick(int joystick)
{
    // num_joysticks says how many are present and MAX_JOYSTICKS how many records joy[] has; the
    // index must be below both.
    if (joystick < 0 || joystick >= num_joysticks || joystick >= MAX_JOYSTICKS)
        return nullptr;
    return &joy[joystick];
}

const JOYSTICK_AXIS_INFO *present_axis(int joystick, int stick, int code)
{
    const JOYSTICK_INFO *j = present_joystick(joystick);
    if (!j || stick < 0 || stick >= j->num_sticks || stick >= MAX_JOYSTICK_STICKS)
        return nullptr;
    const JOYSTICK_STICK_INFO &s = j->stick[stick];
    // Undoes the axis code: -1 is axis 0, -2 is axis 1, while 0 and 1 stand for themselves. The
    // result can't be negative, so only upper limits are tested below, and even INT_MIN maps to
    // INT_MAX without overflowing.
    int axis = code < 0 ? -1 - code : code;
    if (axis >= s.num_axis || axis >= MAX_JOYSTICK_AXIS)
        return nullptr;
    return &s.axis[axis];
}

const JOYSTICK_BUTTON_INFO *present_button(int joystick, int button)
{
    const JOYSTICK_INFO *j = present_joystick(joystick);
    if (!j || button < 0 || button >= j->num_buttons || button >= MAX_JOYSTICK_BUTTONS)
        return nullptr;
    return &j->button[button];
}

// An absent joystick, stick or axis reads as not pushed, so a stored binding can outlast the
// device it names.
int get_joy_direction(int joystick, int stick, int code)
{
    const JOYSTICK_AXIS_INFO *a = present_axis(joystick, stick, code);
    if (!a)
        return 0;
    return code < 0 ? a->d1 : a->d2;
}

int get_joy_button(int joystick, int button)
{
    const JOYSTICK_BUTTON_INFO *b = present_button(joystick, button);
    return b ? b->b : 0;
}

// One number as the C library's %i reads it (blanks first, a sign, decimal,
// 0x hexadecimal or 0 octal). 0 when there is no number; *overflow is set when
// it does not fit an int, which the caller treats as out of range.
bool scan_int(const char **text, int *value, bool *overflow)
{
    char *end;
    // strtol sets errno on a range error but doesn't clear it on success, so an old ERANGE would
    // otherwise count against this number.
    errno = 0;
    long v = std::strtol(*text, &end, 0);
    if (end == *text)
        return false;
    // The INT_MIN and INT_MAX tests matter where long is wider than int; where they are equal,
    // ERANGE alone catches the excess. The flag is set but not cleared here, so one variable can
    // gather the result of several calls.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        *overflow = true;
    *value = static_cast<int>(v);
    *text = end;
    return true;
}

int set_input_from_key_name(INPUT *input, int controls, const char *text)
{
    // Searches real scancodes only, so "(none)", "MAX" and the type names return 1 and leave the
    // binding as it was. ustricmp ignores letter case but compares the whole text, blanks
    // included.
    for (int s = 1; s < KEY_MAX; s++) {
        if (ustricmp(key_name.name[s], text) == 0) {
            set_input_key(input, controls, s);
            return 0;
        }
    }
    return 1;
}

int set_input_from_joy_text(INPUT *input, int controls, const char *text)
{
    // The tests stop at the first mismatch, so a text shorter than three characters is not read
    // past its terminator.
    if (text[0] != 'J' || text[1] != 'o' || text[2] != 'y')
        return 1;
    const char *p = text + 3;
    int j = 0, n = 0, c = 0;
    bool overflow = false;
    // Each call moves p past the number it read. "Joy0 1 -1" gives joystick 0, stick 1 and axis
    // code -1, which is axis 0 in its negative direction. Text after the third number is ignored.
    if (!scan_int(&p, &j, &overflow) || !scan_int(&p, &n, &overflow) || !scan_int(&p, &c, &overflow))
        return 1;
    // Overflow is tested first because the numbers may have been cut to fit an int and must not be
    // used then.
    if (overflow || !present_joystick(j))
        return -1;
    // The test follows what set_input_joy binds: the first control named.
    // With no control named the stick and axis code are still tested, so that
    // selecting a joystick with "Joy%i 0 0" refuses one without a first stick
    // and axis (the controls editor then keeps the joystick it had).
    int control = first_control(controls);
    if (control == INPUT_FIRE) {
        if (!present_button(j, n))
            return -1;
    } else if (!present_axis(j, n, c)) {
        return -1;
    }
    // Binding comes after every test, so a refused text leaves the INPUT unchanged. With no
    // control named, n and c have been tested but are not stored.
    set_input_joy(input, controls, j, n, c);
    return 0;
}

}  // namespace

INPUT *create_input(int type)
{
    size_t size;
    switch (type) {
    case INPUT_TYPE_KEYBOARD: size = sizeof(INPUT_KEYS); break;
    case INPUT_TYPE_MOUSE: size = 3 * sizeof(int); break;
    case INPUT_TYPE_JOYSTICK: size = sizeof(INPUT_JOY); break;
    default: return nullptr;
    }
    INPUT *input = static_cast<INPUT *>(std::malloc(sizeof(INPUT)));
    if (!input)
        return nullptr;
    input->type = type;
    // Zeroed memory is a valid start: scancode 0 means no key is bound. For a joystick, zeros are
    // real bindings, to joystick 0 and its first stick, axis and button.
    input->bindings = std::calloc(1, size);
    if (!input->bindings) {
        std::free(input);
        return nullptr;
    }
    return input;
}

// Takes the address of the caller's pointer so that it can be cleared, which makes a second call
// harmless. Other copies of the pointer are left dangling.
void destroy_input(INPUT **input)
{
    if (!input || !*input)
        return;
    std::free((*input)->bindings);
    std::free(*input);
    *input = nullptr;
}

int get_input(INPUT *input, int controls)
{
    if (!input || controls == 0)
        return 0;
    if (INPUT_KEYS *k = keys_of(input)) {
        for (int c : CONTROL_ORDER) {
            if (!(controls & c))
                continue;
            int s = *key_slot(k, c);
            // set_input_key stores any number, so the scancode is range-tested here before it
            // indexes key[]. This also skips 0, the unbound value.
            if (s > 0 && s < KEY_MAX && key[s])
                return 1;
        }
        return 0;
    }
    if (INPUT_JOY *j = joy_of(input)) {
        int active = 0;
        for (int c : CONTROL_ORDER) {
            int *stick, *axis;
            // Fire has no stick or axis, so joy_direction_slots refuses it here and the button is
            // read after the loop.
            if ((controls & c) && joy_direction_slots(j, c, &stick, &axis))
                active |= get_joy_direction(j->joystick, *stick, *axis);
        }
        if (controls & INPUT_FIRE)
            active |= get_joy_button(j->joystick, j->button_fire);
        return active;
    }
    return 0;
}

void set_input_key(INPUT *input, int controls, int scancode)
{
    INPUT_KEYS *k = keys_of(input);
    if (!k)
        return;
    // Unlike set_input_joy, this binds every control in the set: INPUT_UP with INPUT_FIRE puts
    // both on the same key.
    for (int c : CONTROL_ORDER)
        if (controls & c)
            *key_slot(k, c) = scancode;
}

void set_input_joy(INPUT *input, int controls, int joystick, int stick_or_button, int axis_code)
{
    INPUT_JOY *j = joy_of(input);
    if (!j)
        return;
    // A negative number keeps the current joystick. Changing it moves all five controls to the new
    // joystick, since their stick, axis and button numbers are kept.
    if (joystick >= 0)
        j->joystick = joystick;
    // With no control named this is 0 and neither branch below runs, so only the joystick changes.
    int control = first_control(controls);
    int *stick, *axis;
    if (joy_direction_slots(j, control, &stick, &axis)) {
        *stick = stick_or_button;
        *axis = axis_code;
    } else if (control == INPUT_FIRE) {
        j->button_fire = stick_or_button;
    }
}

int get_input_type(INPUT *input)
{
    return input ? input->type : 0;
}

const char *get_input_type_name(INPUT *input)
{
    if (!input || input->type < INPUT_TYPE_NONE || input->type > INPUT_TYPE_JOYSTICK)
        return nullptr;
    // The buffer may still hold a numbered name such as "Joystick 2" from
    // get_input_type_full_name, so the plain word is written again on each call.
    if (input->type == INPUT_TYPE_JOYSTICK)
        std::snprintf(joystick_name, sizeof joystick_name, "Joystick");
    return key_name.name[TYPE_NAME_BASE + input->type];
}

const char *get_input_type_full_name(INPUT *input)
{
    // For a joystick this already points at joystick_name, so the numbered text written there
    // below is what the caller sees.
    const char *name = get_input_type_name(input);
    if (INPUT_JOY *j = joy_of(input)) {
        // A joystick number beyond the library's eight is cut, never written past the buffer.
        char text[32];
        // The sum is made in long long because adding 1 to an int of INT_MAX would overflow.
        // Joystick 0 shows as "Joystick 1".
        std::snprintf(text, sizeof text, "Joystick %lld", static_cast<long long>(j->joystick) + 1);
        ustrzcpy(joystick_name, sizeof joystick_name, text);
    }
    return name;
}

int get_input_key(INPUT *input, int controls)
{
    INPUT_KEYS *k = keys_of(input);
    int control = first_control(controls);
    return k && control ? *key_slot(k, control) : 0;
}

int get_input_joy_button(INPUT *input, int controls)
{
    INPUT_JOY *j = joy_of(input);
    // Fire counts wherever it appears in the set, even beside a steering control. A result of 0
    // can also mean button 0.
    return j && (controls & INPUT_FIRE) ? j->button_fire : 0;
}

int get_input_joy_stick(INPUT *input, int controls)
{
    INPUT_JOY *j = joy_of(input);
    int *stick, *axis;
    // With only fire named, first_steering gives 0 and so does this call. As stick 0 is a real
    // stick, the result alone doesn't tell whether anything was named.
    return j && joy_direction_slots(j, first_steering(controls), &stick, &axis) ? *stick : 0;
}

int get_input_joy_axis(INPUT *input, int controls)
{
    INPUT_JOY *j = joy_of(input);
    int *stick, *axis;
    return j && joy_direction_slots(j, first_steering(controls), &stick, &axis) ? *axis : 0;
}

char *get_input_name(INPUT *input, int controls, char *buf, int len)
{
    if (!input || !buf || len < INPUT_CONFIG_TEXT_LEN)
        return nullptr;
    // The buffer's len + 1 bytes are just enough for the longest form, an axis name with its sign:
    // at len 12 that is 11 characters, the sign and the terminator.
    const size_t size = static_cast<size_t>(len) + 1;
    const int width = len - 1;
    int control = first_control(controls);

    if (INPUT_KEYS *k = keys_of(input)) {
        if (!control)
            return nullptr;
        int s = *key_slot(k, control);
        // The limit is the whole table rather than KEY_MAX, so scancode 0 is written as "(none)"
        // and the entries from KEY_MAX on have names too.
        if (s < 0 || s >= KEY_NAME_COUNT)
            return nullptr;
        // The first width pads on the left and the second cuts: at len 11, "A" becomes nine blanks
        // and the letter.
        std::snprintf(buf, size, "%*.*s", width, width, key_name.name[s]);
        return buf;
    }

    INPUT_JOY *j = joy_of(input);
    // An empty set goes on, as the configuration form can name the joystick alone, but a set
    // holding only unknown bits is refused.
    if (!j || (controls != 0 && !control))
        return nullptr;
    int *stick, *axis;
    bool steering = joy_direction_slots(j, control, &stick, &axis);
    // Exactly this length selects the configuration form. It writes the stored numbers without
    // looking at the devices, so a binding to an absent joystick can still be saved, while the
    // longer form needs the library's names and returns NULL.
    if (len == INPUT_CONFIG_TEXT_LEN) {
        if (steering)
            std::snprintf(buf, size, "Joy%i %i %i", j->joystick, *stick, *axis);
        else if (control == INPUT_FIRE)
            std::snprintf(buf, size, "Joy%i %i %i", j->joystick, j->button_fire, 0);
        else
            std::snprintf(buf, size, "Joy%i %i %i", j->joystick, -1, -1);
        return buf;
    }
    if (steering) {
        const JOYSTICK_AXIS_INFO *a = present_axis(j->joystick, *stick, *axis);
        if (!a || !a->name)
            return nullptr;
        std::snprintf(buf, size, "%*.*s%c", width, width, a->name, *axis < 0 ? '+' : '-');
        return buf;
    }
    if (control == INPUT_FIRE) {
        const JOYSTICK_BUTTON_INFO *b = present_button(j->joystick, j->button_fire);
        if (!b || !b->name)
            return nullptr;
        std::snprintf(buf, size, "%*.*s", width, width, b->name);
        return buf;
    }
    return nullptr;
}

int set_input(INPUT *input, int controls, const char *text)
{
    if (!input || !text)
        return -1;
    if (input->type == INPUT_TYPE_KEYBOARD)
        return set_input_from_key_name(input, controls, text);
    if (input->type == INPUT_TYPE_JOYSTICK)
        return set_input_from_joy_text(input, controls, text);
    return 0;
}
