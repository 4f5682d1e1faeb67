// The high-score table: the ten best scores with their players' names in
// "data/ruvo.hsc" (section "[scores]", keys Name0..Name9 and Score0..Score9;
// a missing file or key reads as "Vyn" with 0 points, and so does anything but
// a regular file of at most 4 MiB, see datcheck_set_config_file). The game
// loop enters each player's score after a game with ProcessHighScore; the main
// menu and the game loop show the table with ViewHighScore. Nothing of the table stays
// in memory between calls. Every access is bracketed by push_config_state and
// pop_config_state, so the program's own "ruvo.cfg" stays selected. The file
// is replaced whole through the crash-safe writer (safefile.h), never written
// in place by the library.
#ifndef RUVO_HISCORE_H
#define RUVO_HISCORE_H

#include <allegro.h>

#define HISCORE_FILE "data/ruvo.hsc"
enum {
    HISCORE_ENTRIES = 10,    // rows of the table, entry 0 the best
    HISCORE_NAME_SIZE = 80,  // bytes of the name buffer my_edit_proc edits, terminator included
    HISCORE_NAME_CHARS = 22  // most characters a typed name may have
};

// Enters score for player (1 or 2, shown in the prompt). Finds the first entry
// with a lower score (equal scores go below), moves the lower entries down
// (each moved name keeps its bytes in the file), shows the table with that
// row marked and lets the player type a name (Enter or Escape ends it; an
// empty name is stored as "_"). Returns the rank 0..9, or -1 when the score
// enters nowhere: then nothing is shown and the file is left untouched.
// When saving fails the old file stays whole.
int ProcessHighScore(int score, int player);

// Shows the table with "Press any key to continue" until a key is pressed;
// returns its readkey() value.
int ViewHighScore();

// Draws the title and the ten rows of the selected configuration file's table
// into BackBuffer in DigitFont. Title "Top Scores" when player is -1, else
// "Enter name for Player <player>". Row mark_row (-1: none) shows mark_score,
// a green outline and no name: the name field takes its place.
void draw_high_score_table(int mark_row, int mark_score, int player);

// Dialog procedure of the one-line name field: dp is the name buffer of
// HISCORE_NAME_SIZE bytes, d1 the most characters, d2 the cursor, dp3 the
// saved background (made at MSG_START, freed at MSG_END). Draws in DigitFont
// into BackBuffer and copies it to the screen. Enter closes a D_EXIT field.
// Takes only characters DigitFont has a glyph for (MSG_UCHAR of any other
// gives D_O_K and inserts nothing).
int my_edit_proc(int msg, DIALOG *d, int c);

// Test seam: how ProcessHighScore runs its name dialog (the dialog and the
// object with the focus). NULL restores do_dialog.
typedef int (*HISCORE_DIALOG_RUNNER)(DIALOG *dialog, int focus_obj);
void HISCORE_set_dialog_runner(HISCORE_DIALOG_RUNNER runner);

#endif
