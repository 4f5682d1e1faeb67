// The library's keyboard and joystick state for tests: key[], joy[] and
// num_joysticks are plain globals, so tests fill them in directly. The guard
// saves and clears them and puts them back when it goes.
#ifndef RUVO_TESTS_INPUT_STATE_H
#define RUVO_TESTS_INPUT_STATE_H

#include <allegro.h>

#include <cstring>

class ScopedInputState {
public:
    ScopedInputState()
    {
        std::memcpy(saved_key_, const_cast<char *>(key), sizeof saved_key_);
        std::memcpy(saved_joy_, joy, sizeof saved_joy_);
        saved_num_ = num_joysticks;
        std::memset(const_cast<char *>(key), 0, KEY_MAX);
        std::memset(joy, 0, sizeof saved_joy_);
        num_joysticks = 0;
    }
    ~ScopedInputState()
    {
        std::memcpy(const_cast<char *>(key), saved_key_, sizeof saved_key_);
        std::memcpy(joy, saved_joy_, sizeof saved_joy_);
        num_joysticks = saved_num_;
    }
    ScopedInputState(const ScopedInputState &) = delete;
    ScopedInputState &operator=(const ScopedInputState &) = delete;

private:
    char saved_key_[KEY_MAX];
    JOYSTICK_INFO saved_joy_[MAX_JOYSTICKS];
    int saved_num_;
};

// Joysticks like a gamepad: stick 0 with axes "X" and "Y", stick 1 with one
// axis "Throttle", buttons "B1" to "B4".
inline void fake_joysticks(int count)
{
    static const char *const button_names[] = {"B1", "B2", "B3", "B4"};
    num_joysticks = count;
    for (int j = 0; j < count; j++) {
        JOYSTICK_INFO &info = joy[j];
        info.num_sticks = 2;
        info.stick[0].num_axis = 2;
        info.stick[0].axis[0].name = "X";
        info.stick[0].axis[1].name = "Y";
        info.stick[1].num_axis = 1;
        info.stick[1].axis[0].name = "Throttle";
        info.num_buttons = 4;
        for (int b = 0; b < 4; b++)
            info.button[b].name = button_names[b];
    }
}

#endif
