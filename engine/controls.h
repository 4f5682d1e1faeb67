// The players' control configuration: the section "controls" of "ruvo.cfg",
// keys "Player%i_Type" ("Keyboard" or "Joystick") and "Player%i_Up", "_Down",
// "_Right", "_Left", "_Fire" holding the binding texts of input.h (key names
// right-aligned in 10 characters, or "Joy%i %i %i"). Players are 1 and 2.
// Used by the players when a game starts and by the controls editor.
//
// Every call selects "ruvo.cfg" in the library again, so other code may select
// other files in between; "ruvo.cfg" stays selected afterwards. Loads read it
// through datcheck_set_config_file: anything but a regular file of at most
// 4 MiB reads as no file, every key at its default.
#ifndef RUVO_CONTROLS_H
#define RUVO_CONTROLS_H

#include "input.h"

// A new INPUT, owned by the caller, with the player's stored bindings; NULL
// for a player other than 1 or 2. No file or no entries: the player's default
// keys. An unknown type text: keyboard with the default keys. A key or
// joystick text that names nothing present leaves that control unbound.
INPUT *load_player_input_config(int player);

// Replaces the player's entries in "ruvo.cfg" with input's type and bindings.
// The file is replaced whole and atomically (safefile.h): 0 when the new file
// is in place, -1 when it could not be written (the old file stays as it was)
// or for a player other than 1 or 2 or a NULL input (nothing written).
int save_player_config(int player, INPUT *input);

// Binds the five controls of a keyboard INPUT to the player's default keys:
// Up, Down, Right, Left, RControl for player 1, W, S, D, A, LControl for
// player 2. A joystick INPUT does not change.
void get_default_player_config(int player, INPUT *input);

#endif
