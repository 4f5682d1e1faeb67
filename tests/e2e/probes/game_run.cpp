// A small program for the end-to-end game test, until the menus can start a
// game: it starts up through ruvo's own StartUp (display, devices, updater,
// clock, data and the engine's tasks), plays DoGame(1) and then DoGame(2), and
// shuts down through ShutDown.
//
// It prints "game <n>" when game n starts, "end <n>" when it is over and
// "paused <0|1>" whenever the pause flag changes (seen by a 10 ms task of its
// own), so the test knows what the screen shows. Ends with status 0, or 1 when
// start-up fails.
#include <allegro.h>

#include <cstdio>

#include "game.h"
#include "gtime.h"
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

int main(int argc, char **argv)
{
    if (StartUp(argc, argv, "ruvo game run") != 0)
        return 1;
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

    ShutDown();
    return 0;
}
END_OF_MAIN()
