// A small program for the end-to-end input test: opens a full-screen window as
// the game does (without a window manager the keys xdotool sends reach the
// window under the pointer), loads both players' bindings from "ruvo.cfg" in
// its working directory, and prints a line "P<player> <control> <0|1>"
// whenever get_input reports a change. It prints "ready" once the keyboard is
// installed and ends on Escape (status 0) or after 60 seconds (status 2).
#include "controls.h"

#include <allegro.h>

#include <cstdio>

int main()
{
    set_uformat(U_ASCII);
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0) {
        std::fprintf(stderr, "input_probe: cannot start the library: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "input_probe: cannot open a window: %s\n", allegro_error);
        return 1;
    }
    set_window_title("input probe");

    static const struct {
        int flag;
        const char *name;
    } controls[] = {{INPUT_UP, "UP"}, {INPUT_DOWN, "DOWN"}, {INPUT_RIGHT, "RIGHT"}, {INPUT_LEFT, "LEFT"},
                    {INPUT_FIRE, "FIRE"}};
    INPUT *players[2] = {load_player_input_config(1), load_player_input_config(2)};
    int state[2][5] = {};
    std::printf("ready\n");
    std::fflush(stdout);

    for (int waited = 0; !key[KEY_ESC]; waited += 5) {
        if (waited > 60000)
            return 2;
        for (int p = 0; p < 2; p++) {
            for (int c = 0; c < 5; c++) {
                int now = get_input(players[p], controls[c].flag) != 0;
                if (now != state[p][c]) {
                    state[p][c] = now;
                    std::printf("P%i %s %i\n", p + 1, controls[c].name, now);
                    std::fflush(stdout);
                }
            }
        }
        rest(5);
    }
    destroy_input(&players[0]);
    destroy_input(&players[1]);
    return 0;
}
END_OF_MAIN()
