// The fixed 60 Hz step timing every screen runs on: one logic step per timer
// tick, a frame drawn only when logic is not behind, and a wait (which yields
// the processor) while logic is ahead. The screens call run_screen(); tests
// replace the wait and the presentation of a frame through STEP_set_hooks so
// that they drive the tick counter themselves.
#ifndef LANDER_TIMING_H
#define LANDER_TIMING_H

#include <functional>

// Resets `fps` and `fpscounter`, then per turn: counts the step, runs `step`
// (true: this was the screen's last step), and when fpscounter >= fps runs
// `draw` into `buffer` and presents it; then waits while fpscounter > fps.
void run_screen(const std::function<bool()> &step, const std::function<void()> &draw);

// `wait` is called repeatedly while logic is ahead of the timer (default:
// rest(1)); `present` shows the drawn `buffer` (default: a blit to `screen`).
// NULL restores a default.
void STEP_set_hooks(void (*wait)(), void (*present)());

#endif
