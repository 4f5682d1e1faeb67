// A small program for the end-to-end game test, until the menus can start a
// game: it starts up as ruvo does (display, devices, updater, clock, data and
// the engine's tasks), plays DoGame(1) and then DoGame(2), and shuts down.
//
// It prints "game <n>" when game n starts, "end <n>" when it is over and
// "paused <0|1>" whenever the pause flag changes (seen by a 10 ms task of its
// own), so the test knows what the screen shows. Ends with status 0, or 1 when
// start-up fails.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "data.h"
#include "drs.h"
#include "effect.h"
#include "game.h"
#include "gfx.h"
#include "gtime.h"
#include "particle.h"
#include "player.h"
#include "star.h"
#include "startup.h"

static int watch_pause(int)
{
    static int shown = -1;
    if (GamePaused != shown) {
        shown = GamePaused;
        std::printf("paused %i\n", shown);
        std::fflush(stdout);
    }
    return 0;
}

int main(int, char **argv)
{
    ChangeToProgramDirectory(argv[0]);
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) != 0)
        return 1;
    set_config_file("ruvo.cfg");
    SETTINGS settings = ReadSettings();
    if (GFX_Init(settings.width, settings.height, settings.color) != 0)
        return 1;
    set_window_title("ruvo game run");
    set_display_switch_callback(SWITCH_IN, SwitchCallback);
    install_keyboard();
    install_joystick(JOY_TYPE_AUTODETECT);
    install_timer();
    reserve_voices(16, -1);
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    set_volume(settings.master_volume, -1);
    if (DRS_init(2000, nullptr, 0) != 0)
        return 1;
    BackBuffer = DRS_work;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    set_keyboard_rate(0, 0);
    GTIME_Install();
    if (LoadData() != 0)
        return 1;
    install_particle();
    install_effects();
    install_star();
    install_player();
    GTIME_AddFunction(watch_pause, 10, 0, 0);

    for (int players = 1; players <= 2; players++) {
        std::printf("game %i\n", players);
        std::fflush(stdout);
        DoGame(players);
        std::printf("end %i\n", players);
        std::fflush(stdout);
        // The next game starts once Esc is up again, as after the menu's choice.
        while (key[KEY_ESC])
            rest(5);
    }

    DRS_exit();
    clear_particles();
    UnloadData();
    GFX_Shutdown();
    return 0;
}
END_OF_MAIN()
