// A small program for the end-to-end high-score test: it chooses the scores
// that enter, which a real game cannot (two players' entries in one run, a
// given rank). It opens the game's window, loads the game data
// (for DigitFont) and enters each "score:player" argument with
// ProcessHighScore, as the end of a game does, printing "rank R"; shows the
// table when any score entered ("view K") and then the credits ("credits K"),
// K being the readkey() value of the key that closed the screen. Before each
// screen it prints what comes: "enter N", "view", "credits"; first of all
// "font H X": DigitFont's height and the x where names stand.
#include "credits.h"
#include "data.h"
#include "gfx.h"
#include "hiscore.h"

#include <allegro.h>

#include <cstdio>
#include <cstdlib>

static void say(const char *format, int value)
{
    std::printf(format, value);
    std::fflush(stdout);
}

int main(int argc, char **argv)
{
    set_uformat(U_ASCII);
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0) {
        std::fprintf(stderr, "hiscore_probe: cannot start the library: %s\n", allegro_error);
        return 1;
    }
    set_config_file("ruvo.cfg");
    if (GFX_Init(640, 480, 32) != 0)
        return 1;
    set_window_title("hiscore probe");
    BackBuffer = create_bitmap(SCREEN_W, SCREEN_H);
    if (!BackBuffer || LoadData() != 0)
        return 1;

    // Where the rows stand, for the test to find them on the screen.
    std::printf("font %i %i\n", text_height(DigitFont), text_length(DigitFont, " 0. ") + 5);
    std::fflush(stdout);
    bool entered = false;
    for (int i = 1; i < argc; i++) {
        int score = 0, player = 1;
        if (std::sscanf(argv[i], "%i:%i", &score, &player) != 2)
            return 1;
        say("enter %i\n", i);
        int rank = ProcessHighScore(score, player);
        entered = entered || rank >= 0;
        say("rank %i\n", rank);
    }
    if (entered) {
        say("view%.0i\n", 0);
        say("view %i\n", ViewHighScore());
    }
    say("credits%.0i\n", 0);
    say("credits %i\n", ShowCredits());
    UnloadData();
    destroy_bitmap(BackBuffer);
    BackBuffer = nullptr;
    return 0;
}
END_OF_MAIN()
