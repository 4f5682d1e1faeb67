// The game clock and its scheduler, driven by storing into GameTime (and by
// calling the handler directly) instead of waiting for real time.
#include "gtime.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "alloc.h"

namespace {

// Every task below records its user data and the time it was shown.
struct Call {
    int user_data;
    int now;        // GTIME_Now() during the call
    int game_time;  // GameTime during the call
};
std::vector<Call> calls;

int record(int user_data)
{
    calls.push_back({user_data, GTIME_Now(), GameTime.load()});
    return 0;
}

int other(int user_data)
{
    return record(user_data);
}

std::vector<int> user_data_of_calls()
{
    std::vector<int> out;
    for (const Call &c : calls)
        out.push_back(c.user_data);
    return out;
}

class GtimeTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        GTIME_Remove();
        GTIME_UnFreezeTimer();
        ALLOC_SetRealloc(nullptr);
        GameTime = 0;
        calls.clear();
    }
    // Polls at `now` and returns the number of calls it made.
    static int poll_at(int now)
    {
        std::size_t before = calls.size();
        GameTime = now;
        GTIME_Poll();
        return static_cast<int>(calls.size() - before);
    }
};

TEST_F(GtimeTest, CatchUpAdvancesByWholeIntervalsWithAStrictTest)
{
    struct Step {
        int now;
        int runs;
    };
    struct Case {
        const char *what;
        int interval;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"worked example", 20, {{1065, 3}, {1075, 0}, {1080, 0}, {1081, 1}}},
        {"first run only after more than one interval", 10, {{1001, 0}, {1010, 0}, {1011, 1}}},
        {"a second poll at the same time runs nothing", 10, {{1011, 1}, {1011, 0}, {1020, 0}, {1021, 1}}},
        {"a 95 ms stall gives 9 runs, the other 5 ms count on", 10, {{1095, 9}, {1100, 0}, {1101, 1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GTIME_Remove();
        GameTime = 1000;
        ASSERT_EQ(GTIME_AddFunction(record, c.interval, 0, 0), 0);
        for (const Step &s : c.steps)
            EXPECT_EQ(poll_at(s.now), s.runs) << "poll at " << s.now;
    }
}

TEST_F(GtimeTest, SkipTaskRunsOnceAndSeesItsScheduledTime)
{
    GameTime = 1000;
    GTIME_AddFunction(record, 20, 7, GTIME_SKIP);
    ASSERT_EQ(poll_at(1065), 1);
    EXPECT_EQ(calls[0].now, 1060);
    EXPECT_EQ(calls[0].game_time, 1065);  // the true count goes on
    EXPECT_EQ(GTIME_Now(), 1065);         // and is shown again after the call
    EXPECT_EQ(poll_at(1075), 0);
    EXPECT_EQ(poll_at(1080), 0);
    ASSERT_EQ(poll_at(1081), 1);
    EXPECT_EQ(calls[1].now, 1080);
}

// Removes itself (user data 1) on its first call and says so.
int remove_self(int user_data)
{
    record(user_data);
    GTIME_RemoveFunction(remove_self, user_data);
    return 1;
}

// Returns non-zero on every call but stays registered.
int stay_non_zero(int user_data)
{
    record(user_data);
    return 1;
}

TEST_F(GtimeTest, NonZeroResultEndsCatchUpAndReexaminesTheSlot)
{
    // Each task is due three times. The self-removing task runs once; the last
    // task moves into its slot and must run at once, before the middle one.
    GameTime = 1000;
    GTIME_AddFunction(remove_self, 10, 1, 0);
    GTIME_AddFunction(record, 10, 2, 0);
    GTIME_AddFunction(record, 10, 3, 0);
    poll_at(1035);
    EXPECT_EQ(user_data_of_calls(), (std::vector<int>{1, 3, 3, 3, 2, 2, 2}));

    // A task still there and still due after a non-zero result runs again.
    GTIME_Remove();
    calls.clear();
    GameTime = 1000;
    GTIME_AddFunction(stay_non_zero, 10, 4, 0);
    GTIME_AddFunction(record, 10, 5, 0);
    poll_at(1035);
    EXPECT_EQ(user_data_of_calls(), (std::vector<int>{4, 4, 4, 5, 5, 5}));
}

TEST_F(GtimeTest, RemovalTakesEveryMatchOfFunctionAndUserData)
{
    GameTime = 1000;
    GTIME_AddFunction(record, 10, 0, 0);
    GTIME_AddFunction(record, 10, 1, 0);
    GTIME_AddFunction(other, 10, 0, 0);
    GTIME_AddFunction(record, 10, 0, 0);
    GTIME_AddFunction(nullptr, 10, 0, 0);  // nothing to call, schedule still kept
    EXPECT_EQ(GTIME_RemoveFunction(record, 2), 0);  // no match: nothing changes
    EXPECT_EQ(poll_at(1011), 4);

    EXPECT_EQ(GTIME_RemoveFunction(record, 0), 0);
    calls.clear();
    poll_at(1022);
    ASSERT_EQ(calls.size(), 2u);
    // other(0) and record(1) remain, in whatever order the moves left them.
    EXPECT_EQ(calls[0].user_data + calls[1].user_data, 1);
}

// Adds a task during its own call, after the clock has moved on, and hands
// its slot over to it.
int add_during_poll(int user_data)
{
    record(user_data);
    GameTime = GameTime.load() + 20;
    GTIME_AddFunction(record, 10, 9, 0);
    GTIME_RemoveFunction(add_during_poll, user_data);
    return 1;
}

int calls_with(int user_data)
{
    int n = 0;
    for (const Call &c : calls)
        n += c.user_data == user_data;
    return n;
}

// A realloc that always moves the block, so any reference held across a call
// to a task points into freed memory (the sanitizer build catches it).
void *moving_realloc(void *block, std::size_t size)
{
    void *moved = std::malloc(size);
    if (moved && block) {
        std::size_t old = malloc_usable_size(block);
        std::memcpy(moved, block, old < size ? old : size);
    }
    std::free(block);
    return moved;
}

TEST_F(GtimeTest, TaskAddedDuringAPollIsNotDueInThatPoll)
{
    ALLOC_SetRealloc(moving_realloc);
    GameTime = 1000;
    GTIME_AddFunction(add_during_poll, 10, 8, 0);
    GTIME_AddFunction(record, 10, 2, 0);
    poll_at(1011);
    // The new task sits in the examined slot but is not due in this poll.
    EXPECT_EQ(user_data_of_calls(), (std::vector<int>{8, 2}));
    // Its last run is the time it was added (1031), not the poll's.
    poll_at(1041);
    EXPECT_EQ(calls_with(9), 0);
    poll_at(1042);
    EXPECT_EQ(calls_with(9), 1);
}

TEST_F(GtimeTest, FrozenClockStandsStillAndCausesNoBurst)
{
    GameTime = 1000;
    GTIME_AddFunction(record, 10, 0, 0);
    EXPECT_EQ(GTIME_IsFrozen(), 0);
    EXPECT_EQ(GTIME_FreezeTimer(), 0);
    EXPECT_EQ(GTIME_IsFrozen(), -1);
    for (int ms = 0; ms < 500; ms++)
        GTIME_Handler();
    EXPECT_EQ(GameTime.load(), 1000);
    EXPECT_EQ(GTIME_Poll(), 0);
    EXPECT_TRUE(calls.empty());

    EXPECT_EQ(GTIME_UnFreezeTimer(), 0);
    EXPECT_EQ(GTIME_IsFrozen(), 0);
    for (int ms = 0; ms < 25; ms++)
        GTIME_Handler();
    EXPECT_EQ(GameTime.load(), 1025);
    GTIME_Poll();
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(GtimeTest, ResetDropsTimeThatHasPassed)
{
    GameTime = 1000;
    GTIME_AddFunction(record, 10, 0, 0);
    GameTime = 1500;
    EXPECT_EQ(GTIME_Reset(), 0);
    EXPECT_EQ(poll_at(1510), 0);
    EXPECT_EQ(poll_at(1511), 1);
}

// Records the size of every table allocation and fails on request.
std::vector<std::size_t> table_sizes;
bool fail_next = false;

void *recording_realloc(void *block, std::size_t size)
{
    if (fail_next) {
        fail_next = false;
        return nullptr;
    }
    table_sizes.push_back(size / sizeof(GTIME_FUNCTION));
    return std::realloc(block, size);
}

TEST_F(GtimeTest, TableGrowsAndShrinksByExactlyOneEntry)
{
    table_sizes.clear();
    ALLOC_SetRealloc(recording_realloc);
    GameTime = 1000;
    GTIME_AddFunction(record, 10, 0, 0);
    GTIME_AddFunction(record, 10, 1, 0);
    GTIME_AddFunction(record, 10, 0, 0);
    GTIME_RemoveFunction(record, 0);
    EXPECT_EQ(table_sizes, (std::vector<std::size_t>{1, 2, 3, 2, 1}));
    // Removing the only task frees the table; realloc never sees size 0.
    GTIME_RemoveFunction(record, 1);
    EXPECT_EQ(table_sizes.size(), 5u);
    EXPECT_EQ(poll_at(2000), 0);
    GTIME_AddFunction(record, 10, 2, 0);
    EXPECT_EQ(table_sizes.back(), 1u);
    EXPECT_EQ(poll_at(2011), 1);
}

TEST_F(GtimeTest, AllocationFailureKeepsTheTableWorking)
{
    ALLOC_SetRealloc(recording_realloc);
    GameTime = 1000;
    GTIME_AddFunction(record, 10, 1, 0);
    GTIME_AddFunction(record, 10, 2, 0);
    fail_next = true;  // can't grow: not added
    EXPECT_EQ(GTIME_AddFunction(record, 10, 3, 0), -1);
    fail_next = true;  // can't shrink: removed all the same
    GTIME_RemoveFunction(record, 1);
    EXPECT_EQ(poll_at(1011), 1);
    EXPECT_EQ(calls.back().user_data, 2);
    EXPECT_EQ(GTIME_AddFunction(record, 10, 4, 0), 0);
    EXPECT_EQ(poll_at(1022), 2);
}

TEST_F(GtimeTest, IntervalBelowOneIsRefused)
{
    GameTime = 1000;
    EXPECT_EQ(GTIME_AddFunction(record, 0, 0, 0), -1);
    EXPECT_EQ(GTIME_AddFunction(record, -5, 0, 0), -1);
    EXPECT_EQ(poll_at(5000), 0);
}

}  // namespace
