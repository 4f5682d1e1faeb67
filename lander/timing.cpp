// Step timing of the screens.
#include "timing.h"

#include "lander.h"

// Keeps logic in step with the timer by comparing `fpscounter`, the steps done, with `fps`, the
// ticks counted, and reaches waiting and presenting through two replaceable hooks.
static void wait_default()
{
    rest(1);
}

static void present_default()
{
    blit(buffer, screen, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

static void (*wait_hook)() = wait_default;
static void (*present_hook)() = present_default;

void STEP_set_hooks(void (*wait)(), void (*present)())
{
    wait_hook = wait ? wait : wait_default;
    present_hook = present ? present : present_default;
}

void run_screen(const std::function<bool()> &step, const std::function<void()> &draw)
{
    fps.store(0);
    fpscounter = 0;
    bool last = false;
    while (!last) {
        fpscounter++;
        last = step();
        // With 5 steps done and 7 ticks passed, drawing is skipped until the steps catch up.
        if (fpscounter >= fps.load()) {
            draw();
            present_hook();
        }
        while (fpscounter > fps.load())
            wait_hook();
    }
}
