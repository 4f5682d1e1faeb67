// The game clock and its periodic tasks. GameTime counts milliseconds on the
// library's timer thread; the main loops call GTIME_Poll once per frame, which
// runs every due task once per whole interval it missed, in order of
// registration. The engine modules and the game loop register their tasks here.
//
// Reading the clock: GameTime is the true count. Code that runs as a task reads
// the time through GTIME_Now(), which during a GTIME_SKIP task's call returns
// that task's scheduled time instead (no task of the game uses GTIME_SKIP, so
// the two agree everywhere else). Tests drive time by storing into GameTime.
#ifndef RUVO_GTIME_H
#define RUVO_GTIME_H

#include <atomic>

// A periodic task: called with its user data; non-zero ends its catch-up runs
// for this poll and makes the poll look at the same table slot again (a task
// that removes tasks while it runs must return non-zero).
typedef int (*GTIME_CALLBACK)(int user_data);

#define GTIME_SKIP 1  // a late task runs once, not once per missed interval

struct GTIME_FUNCTION {
    GTIME_CALLBACK function;  // may be NULL: the schedule still advances
    int interval;             // milliseconds, at least 1
    int flags;                // GTIME_SKIP or 0
    int last_time;            // GameTime of the last scheduled run
    int user_data;            // passed to function; with it identifies the task
};

// Milliseconds since GTIME_Install, not counted while frozen. Only
// GTIME_Handler (and tests) store into it; everyone else loads it.
extern std::atomic<int> GameTime;

// The time as a task sees it: the scheduled time while a GTIME_SKIP task runs,
// else GameTime. Main thread only.
int GTIME_Now();

// Starts the 1 ms handler on the library's timer and registers GTIME_Remove
// with atexit (once). Returns -1, the library's "true".
int GTIME_Install();
// Stops the handler and frees the task table. Safe to call more than once.
void GTIME_Remove();
// The timer callback: GameTime + 1 unless frozen.
void GTIME_Handler();

// Appends a task whose last run is now. 0, or -1 when the table can't grow or
// the interval is below 1 (then nothing changes).
int GTIME_AddFunction(GTIME_CALLBACK function, int interval, int user_data, int flags);
// Removes every task with this function and user data. Always 0.
int GTIME_RemoveFunction(GTIME_CALLBACK function, int user_data);
// Makes every task's last run now: time that has passed is never caught up.
int GTIME_Reset();
// Runs the due tasks (see the header paragraph). Always 0.
int GTIME_Poll();

int GTIME_FreezeTimer();    // GameTime stops; 0
int GTIME_UnFreezeTimer();  // GameTime counts again; 0
int GTIME_IsFrozen();       // -1 while frozen, else 0

#endif
