// The game clock and its table of periodic tasks.
#include "gtime.h"

#include <allegro.h>

#include <cstdlib>

#include "alloc.h"

std::atomic<int> GameTime{0};

static std::atomic<int> frozen{0};
static GTIME_FUNCTION *table = nullptr;
static int count = 0;
static bool installed = false;
static bool exit_registered = false;

// What GTIME_Now reports while a GTIME_SKIP task runs (main thread only).
static bool showing = false;
static int shown_time = 0;

int GTIME_Now()
{
    return showing ? shown_time : GameTime.load();
}

void GTIME_Handler()
{
    if (!frozen.load(std::memory_order_relaxed))
        GameTime.fetch_add(1, std::memory_order_relaxed);
}

static void remove_at_exit()
{
    GTIME_Remove();
}

int GTIME_Install()
{
    if (!installed) {
        install_int_ex(GTIME_Handler, 1193);
        installed = true;
    }
    if (!exit_registered) {
        std::atexit(remove_at_exit);
        exit_registered = true;
    }
    return -1;
}

void GTIME_Remove()
{
    if (installed) {
        remove_int(GTIME_Handler);
        installed = false;
    }
    std::free(table);
    table = nullptr;
    count = 0;
}

// Resizes the table to exactly n entries; false (table unchanged) on failure.
static bool resize_table(int n)
{
    if (n == 0) {
        std::free(table);
        table = nullptr;
        return true;
    }
    void *block = ALLOC_Realloc(table, sizeof(GTIME_FUNCTION) * static_cast<std::size_t>(n));
    if (!block)
        return false;
    table = static_cast<GTIME_FUNCTION *>(block);
    return true;
}

int GTIME_AddFunction(GTIME_CALLBACK function, int interval, int user_data, int flags)
{
    if (interval < 1 || !resize_table(count + 1))
        return -1;
    table[count] = GTIME_FUNCTION{function, interval, flags, GameTime.load(), user_data};
    count++;
    return 0;
}

int GTIME_RemoveFunction(GTIME_CALLBACK function, int user_data)
{
    int i = 0;
    while (i < count) {
        if (table[i].function != function || table[i].user_data != user_data) {
            i++;
            continue;
        }
        table[i] = table[count - 1];
        count--;
        // A table that can't shrink keeps its larger block.
        resize_table(count);
    }
    return 0;
}

int GTIME_Reset()
{
    int now = GameTime.load();
    for (int i = 0; i < count; i++)
        table[i].last_time = now;
    return 0;
}

// Calls a GTIME_SKIP task with its scheduled time shown as the game time.
static int call_skip_task(GTIME_CALLBACK function, int user_data, int scheduled)
{
    bool was_showing = showing;
    int was_shown = shown_time;
    showing = true;
    shown_time = scheduled;
    int result = function(user_data);
    showing = was_showing;
    shown_time = was_shown;
    return result;
}

int GTIME_Poll()
{
    const int now = GameTime.load();
    // Entries are reached by index after every call: a task may add or remove
    // tasks, and the table may move.
    int i = 0;
    while (i < count) {
        int elapsed = now - table[i].last_time;
        int interval = table[i].interval;
        if (elapsed <= interval) {
            i++;
            continue;
        }
        int result = 0;
        if (table[i].flags & GTIME_SKIP) {
            table[i].last_time += (elapsed / interval) * interval;
            if (table[i].function)
                result = call_skip_task(table[i].function, table[i].user_data, table[i].last_time);
        } else {
            int runs = elapsed / interval;
            for (int k = 0; k < runs && i < count; k++) {
                table[i].last_time += interval;
                if (table[i].function) {
                    result = table[i].function(table[i].user_data);
                    if (result)
                        break;
                }
            }
        }
        if (!result)
            i++;
    }
    return 0;
}

int GTIME_FreezeTimer()
{
    frozen.store(-1);
    return 0;
}

int GTIME_UnFreezeTimer()
{
    frozen.store(0);
    return 0;
}

int GTIME_IsFrozen()
{
    return frozen.load() ? -1 : 0;
}

