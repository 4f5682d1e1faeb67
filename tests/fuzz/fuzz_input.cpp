// Binding texts: set_input on any text for every device type and any set of
// controls, then get_input_name on the result at any length, with the output
// buffer exactly as large as promised so a write past it is caught. Two
// joysticks are faked in the library's joystick table so range tests run.
// A text get_input_name writes for "ruvo.cfg" must bind the same control
// again when read back (blanks the file reader trims are trimmed here too).
#include <cstdlib>
#include <cstring>

#include "fuzz_common.h"
#include "input.h"

namespace {

const int Types[] = {INPUT_TYPE_NONE, INPUT_TYPE_KEYBOARD, INPUT_TYPE_MOUSE, INPUT_TYPE_JOYSTICK, 7};
const int Controls[] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};
const char *const AxisNames[] = {"X", "Y", "Throttle"};
const char *const ButtonNames[] = {"B1", "B2", "a very long button name"};

void fake_joysticks()
{
    num_joysticks = 2;
    for (int j = 0; j < 2; j++) {
        JOYSTICK_INFO &info = joy[j];
        std::memset(&info, 0, sizeof info);
        info.num_sticks = 2 - j;
        for (int s = 0; s < info.num_sticks; s++) {
            info.stick[s].num_axis = 2 + s;
            info.stick[s].name = "Stick";
            for (int a = 0; a < info.stick[s].num_axis; a++)
                info.stick[s].axis[a].name = AxisNames[a];
        }
        info.num_buttons = 3 - j;
        for (int b = 0; b < info.num_buttons; b++)
            info.button[b].name = ButtonNames[b];
    }
}

// The joystick, stick or button and axis code bound for a control.
void binding(INPUT *in, int control, int out[3])
{
    out[0] = get_input_key(in, control);
    out[1] = control == INPUT_FIRE ? get_input_joy_button(in, control) : get_input_joy_stick(in, control);
    out[2] = get_input_joy_axis(in, control);
}

void check_read_back(INPUT *in, int type)
{
    for (int control : Controls) {
        char *buf = static_cast<char *>(std::malloc(INPUT_CONFIG_TEXT_LEN + 1));
        if (get_input_name(in, control, buf, INPUT_CONFIG_TEXT_LEN)) {
            const char *text = buf;
            while (*text == ' ')
                text++;
            INPUT *again = create_input(type);
            int r = set_input(again, control, text);
            int a[3], b[3];
            binding(in, control, a);
            binding(again, control, b);
            // A bound key always reads back; a joystick text may name a
            // binding that is not present (never set), which set_input refuses.
            if (type == INPUT_TYPE_KEYBOARD && a[0] != 0 && (r != 0 || a[0] != b[0]))
                std::abort();
            if (type == INPUT_TYPE_JOYSTICK && r == 0 && (a[1] != b[1] || a[2] != b[2]))
                std::abort();
            destroy_input(&again);
        }
        std::free(buf);
    }
}

}  // namespace

void fuzz_setup()
{
    fake_joysticks();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    int type = Types[data[0] % 5];
    int controls = data[1] & 0x1F;
    if (data[1] & 0x80)
        controls |= data[1] << 4;  // bits no control uses are ignored
    int len = data[2] % 40;
    char *text = fuzz_text(data + 3, size - 3);

    INPUT *in = create_input(type);
    if ((type == INPUT_TYPE_NONE || type == 7) != (in == nullptr))
        std::abort();
    int r = set_input(in, controls, text);
    if (r < -1 || r > 1 || (!in && r != -1))
        std::abort();
    get_input(in, controls);
    get_input_type_name(in);
    get_input_type_full_name(in);
    for (int c = 0; c <= 0x1F; c++) {
        char *buf = static_cast<char *>(std::malloc(static_cast<size_t>(len) + 1));
        char *name = get_input_name(in, c, buf, len);
        if (name && (name != buf || std::strlen(name) > static_cast<size_t>(len)))
            std::abort();
        std::free(buf);
    }
    if (in && r == 0)
        check_read_back(in, type);
    destroy_input(&in);
    std::free(text);
    return 0;
}
