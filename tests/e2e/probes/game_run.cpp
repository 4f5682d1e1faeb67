// A small program for the end-to-end game test, until the menus can start a
// game: it starts up through ruvo's own StartUp (display, devices, updater,
// clock, data and the engine's tasks), plays DoGame(1) and then DoGame(2), and
// shuts down through ShutDown.
//
// It prints "game <n>" when game n starts, "end <n>" when it is over,
// "paused <0|1>" whenever the pause flag changes and "key <NAME> <0|1>"
// whenever the game's key state of one of the keys the test drives changes
// (both seen by a 10 ms task of its own, which runs before the game's tasks in
// each poll), so the test knows what the game has seen and what the screen
// shows. Every pause change is printed before the key line of the poll that
// saw F12 up, so after "key F12 0" the pause has settled. Ends with status 0,
// or 1 when start-up fails.
#include <allegro.h>

#include <cstdio>

#include "game.h"
#include "gtime.h"
#include "startup.h"

struct WATCHED_KEY {
    int scancode;
    const char *name;
    int shown;  // the state printed last; keys start up
};
static WATCHED_KEY watched[] = {
    {KEY_F12, "F12", 0}, {KEY_UP, "UP", 0}, {KEY_RIGHT, "RIGHT", 0}, {KEY_RCONTROL, "RCONTROL", 0},
};

static int watch_game(int)
{
    static int shown = -1;
    if (GamePaused != shown) {
        shown = GamePaused;
        std::printf("paused %i\n", shown);
    }
    for (WATCHED_KEY &k : watched) {
        const int held = key[k.scancode] ? 1 : 0;
        if (held != k.shown) {
            k.shown = held;
            std::printf("key %s %i\n", k.name, held);
        }
    }
    std::fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    if (StartUp(argc, argv, "ruvo game run") != 0)
        return 1;
    GTIME_AddFunction(watch_game, 10, 0, 0);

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
