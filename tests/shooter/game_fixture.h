// Test stand-ins for a running game: a display the library reports through
// SCREEN_W, SCREEN_H and vsync() without opening one, and a clean Game record.
#ifndef RUVO_TEST_GAME_FIXTURE_H
#define RUVO_TEST_GAME_FIXTURE_H

#include <allegro.h>

#include <cstring>

#include "level.h"

// While it lives, the library's graphics driver is a dummy of the given size
// whose vsync calls `on_vsync` (when set), so code that reads the screen's size
// or waits for the retrace runs headless. The previous driver comes back after.
class FakeDisplay {
public:
    FakeDisplay(int w, int h, void (*on_vsync)() = nullptr) : saved_(gfx_driver)
    {
        std::memset(&driver_, 0, sizeof driver_);
        driver_.name = driver_.desc = driver_.ascii_name = "test display";
        driver_.vsync = on_vsync;
        driver_.w = w;
        driver_.h = h;
        gfx_driver = &driver_;
    }
    ~FakeDisplay() { gfx_driver = saved_; }
    FakeDisplay(const FakeDisplay &) = delete;
    FakeDisplay &operator=(const FakeDisplay &) = delete;

private:
    GFX_DRIVER driver_;
    GFX_DRIVER *saved_;
};

// Game as no level has set it: no asteroids, empty slots, every timer off.
inline void reset_game_record()
{
    std::memset(&Game, 0, sizeof Game);
    Game.title_timer = Game.game_over_timer = Game.level_complete_timer = TIMER_OFF;
}

#endif
