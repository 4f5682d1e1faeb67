// Records every call of the sound module instead of playing it, for as long
// as a SfxLog lives.
#ifndef RUVO_TESTS_SFX_LOG_H
#define RUVO_TESTS_SFX_LOG_H

#include <ostream>
#include <vector>

#include "sfx.h"

// Routes the sound hook, a plain function, through one static pointer to the living log, so only
// one log may exist at a time; the operators let EXPECT_EQ compare and print the calls.
class SfxLog {
public:
    SfxLog()
    {
        // Set before the hook, since record() dereferences it unchecked; the destructor undoes
        // both in reverse.
        active() = this;
        SFX_SetHook(record);
    }
    ~SfxLog()
    {
        SFX_SetHook(nullptr);
        active() = nullptr;
    }
    // A copy's destructor would unhook the log still in use.
    SfxLog(const SfxLog &) = delete;
    SfxLog &operator=(const SfxLog &) = delete;

    std::vector<SFX_CALL> calls;

private:
    static SfxLog *&active()
    {
        static SfxLog *log = nullptr;
        return log;
    }
    static void record(const SFX_CALL &call) { active()->calls.push_back(call); }
};

inline bool operator==(const SFX_CALL &a, const SFX_CALL &b)
{
    return a.action == b.action && a.sample == b.sample && a.vol == b.vol && a.pan == b.pan &&
           a.freq == b.freq && a.loop == b.loop;
}

inline std::ostream &operator<<(std::ostream &os, const SFX_CALL &c)
{
    // Indexed by action, so the order must follow the values of SFX_PLAY, SFX_ADJUST and SFX_STOP.
    static const char *const names[] = {"play", "adjust", "stop"};
    return os << names[c.action] << " " << c.sample << " vol " << c.vol << " pan " << c.pan << " freq " << c.freq
              << " loop " << c.loop;
}

#endif
