// The credits screen and the grey-dot backdrop it shares with the high-score
// screens (hiscore.h). The main menu calls ShowCredits; the other helpers are
// for the credits and high-score code only. Everything is drawn into
// BackBuffer (gfx.h) and then copied to the screen.
#ifndef RUVO_CREDITS_H
#define RUVO_CREDITS_H

// Clears BackBuffer and sprinkles 400 grey dots over its 640x480 top-left
// part from the fixed seed 0, so the backdrop is the same picture every time;
// reseeds rand() from the clock afterwards.
void draw_star_backdrop();

// Draws the credits in the caller's text mode, shows them and waits for a key
// pressed while they show (keys typed before are discarded). Returns the
// readkey() value of that key.
int ShowCredits();

// Copies the whole of BackBuffer onto the whole screen. Does nothing when
// there is no screen (the library running headless).
void copy_back_buffer_to_screen();

// Discards the keys waiting in the keyboard buffer, waits for a new one and
// returns its readkey() value.
int wait_for_new_key();

#endif
