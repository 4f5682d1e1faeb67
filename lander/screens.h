// The four screens of the game and their shared pieces: the title with its
// Start/Quit menu, the story prologue, one life of flight with the lives and
// fuel display, and the game-over screen. main() runs them in order; each one
// runs on the step timing of timing.h and draws into `buffer`.
#ifndef LANDER_SCREENS_H
#define LANDER_SCREENS_H

#define TITLE_START -1
#define TITLE_QUIT 0

// Fades the title in, slides the logo down and runs the menu: TITLE_START or
// TITLE_QUIT.
int title_screen();

// The ship rises and hovers, the pilot's portrait grows and four lines are
// typed; then the picture sinks and fades out. A key press ends it at once.
void prologue();

// One life: ends on Escape while the ship is intact, or on a key press after
// a crash.
void play_game();

// The panicking pilot and his last words, until a key press.
void game_over();

// One main() game: the title, then on Start the prologue and the lives.
void run_game();

#endif
