// The controls editor: the state and operations behind two of DoMenu's menus
// (menu.h), the controls menu of nine rows showing one player's bindings and
// the capture prompt that waits for a key, stick direction or button. The menu
// loop opens it from the Configure menu, hands it the chosen rows, runs its
// capture test once per frame of the prompt and ends the prompt through it.
// Leaving saves the bindings to "ruvo.cfg" (controls.h). Main thread only.
#ifndef RUVO_CTRLEDIT_H
#define RUVO_CTRLEDIT_H

#include "input.h"

constexpr int CTRLEDIT_ROWS = 9;          // the title, Input, five controls, Default, Back
constexpr int CTRLEDIT_ROW_SIZE = 35;     // bytes per row text (34 characters)
constexpr int CTRLEDIT_BLOCK_SIZE = 350;  // the one block holding the rows
constexpr int CTRLEDIT_PROMPT_SIZE = 60;  // bytes of the prompt text

// Rows of the controls menu.
constexpr int CTRLEDIT_ROW_INPUT = 1;
constexpr int CTRLEDIT_ROW_FIRST_CONTROL = 2;  // Accelerate, Slow Down, Turn Left, Turn Right, Fire
constexpr int CTRLEDIT_ROW_LAST_CONTROL = 6;
constexpr int CTRLEDIT_ROW_DEFAULT = 7;
constexpr int CTRLEDIT_ROW_BACK = 8;

struct CTRLEDIT {
    int player;           // 1 or 2
    INPUT *input;         // owned: the bindings being edited; NULL while closed
    int capture_control;  // the control flag of the row being captured
    int capture_row;      // 2 to 6
    int key;              // the scancode a key capture binds
    int stick;            // what a joystick capture binds: stick and axis code
    int axis;             //   for a steering row,
    int button;           //   the button for the fire row
    char *block;          // owned: CTRLEDIT_BLOCK_SIZE bytes, row r at block + r * CTRLEDIT_ROW_SIZE
    char *prompt;         // owned: CTRLEDIT_PROMPT_SIZE bytes, the capture prompt's title
    char *rows[CTRLEDIT_ROWS];  // the row texts inside block, in dialog order
};

// What the menu loop does after a choice in the controls menu.
enum CTRLEDIT_NEXT {
    CTRLEDIT_STAY,     // the controls menu again
    CTRLEDIT_CAPTURE,  // the capture prompt
    CTRLEDIT_CLOSED,   // saved and closed: the Configure menu
};

// Makes the row block and then the prompt buffer, leaving the editor closed.
// 0, or -1 when either can't be made (then nothing is left allocated).
int CTRLEDIT_Init(CTRLEDIT *e);
// Frees the buffers and any input still held. Safe on a zeroed or freed editor.
void CTRLEDIT_Free(CTRLEDIT *e);

// Opens the editor on the player's stored bindings and fills every row.
// -1 (editor stays closed) when they can't be read into an INPUT.
int CTRLEDIT_Open(CTRLEDIT *e, int player);
// Acts on row d2 of the controls menu: Input steps the device, Default
// restores the default keys, a control row starts its capture (the waits
// below), Back saves to "ruvo.cfg" and closes the editor.
CTRLEDIT_NEXT CTRLEDIT_Choose(CTRLEDIT *e, int row);

// Formats one row (0 to 8) from the edited input, bounded to its buffer; a
// binding with no name shows blank.
void CTRLEDIT_FormatRow(CTRLEDIT *e, int row);
void CTRLEDIT_Refresh(CTRLEDIT *e);  // rows 0 to 8 in order

// Keyboard, then Joystick 1 ... N for the joysticks present, then keyboard
// again with the player's default keys. When a new INPUT can't be made the
// old one stays.
void CTRLEDIT_StepDevice(CTRLEDIT *e);

// The joystick a joystick capture listens to: the edited input's.
int CTRLEDIT_CaptureJoystick(CTRLEDIT *e);
// Prepares the capture for a control row and writes the prompt. A keyboard
// capture first waits until no key is down and then empties the keyboard
// buffer; a joystick capture waits while button 0 of joystick 0 is down.
void CTRLEDIT_StartCapture(CTRLEDIT *e, int row);
// Once per frame of the prompt: non-zero when a key (the lowest scancode down,
// 1 to KEY_MAX - 1), a stick direction (steering rows) or a button (the fire
// row) has been captured.
int CTRLEDIT_CaptureTest(CTRLEDIT *e);
// Binds the captured (or the row's unchanged) values and formats the row.
void CTRLEDIT_EndCapture(CTRLEDIT *e);

#endif
