// The sound-effects module: each call reaches the hook with its arguments,
// and a NULL sample reaches nothing, neither the hook nor the library.
#include "sfx.h"

#include <gtest/gtest.h>

#include "sfx_log.h"

namespace {

int stand_in;
const SAMPLE *const SAMPLE_STAND_IN = reinterpret_cast<const SAMPLE *>(&stand_in);

struct Case {
    const char *name;
    void (*call)(const SAMPLE *spl);
    SFX_CALL expected;
};

const Case cases[] = {
    {"play", [](const SAMPLE *s) { SFX_Play(s, 200, 64, 1500, 1); },
     {SFX_PLAY, SAMPLE_STAND_IN, 200, 64, 1500, 1}},
    {"adjust", [](const SAMPLE *s) { SFX_Adjust(s, 17, 128, 900, 1); },
     {SFX_ADJUST, SAMPLE_STAND_IN, 17, 128, 900, 1}},
    {"stop", [](const SAMPLE *s) { SFX_Stop(s); }, {SFX_STOP, SAMPLE_STAND_IN, 0, 0, 0, 0}},
};

TEST(Sfx, EachCallReachesTheHookWithItsArguments)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SfxLog log;
        c.call(SAMPLE_STAND_IN);
        EXPECT_EQ(log.calls, std::vector<SFX_CALL>{c.expected});
    }
}

// Without a hook a NULL that got through would reach the library, which
// dereferences the sample.
TEST(Sfx, NullSampleIsSkipped)
{
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            SfxLog log;
            c.call(nullptr);
            EXPECT_TRUE(log.calls.empty());
        }
        c.call(nullptr);
    }
}

}  // namespace
