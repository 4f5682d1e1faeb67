// Typewriter text of the story screens: four lines of 40 character cells,
// each character fading in from black to white before the next one starts.
// The story screens (screens.cpp) load a line, advance the typing one logic
// step at a time and draw the lines; they read and set the three counters.
#ifndef LANDER_TYPECHAR_H
#define LANDER_TYPECHAR_H

#include <cstdint>

#define TCHAR_LINES 4
#define TCHAR_CELLS 40

struct TYPECHAR {
    char ch;             // 0 marks an empty cell, the end of the line
    uint16_t brightness; // grey level 0 to 255
    int16_t x;           // left edge, pixels
    int16_t y;           // top edge, pixels
};

extern TYPECHAR t_string[TCHAR_LINES][TCHAR_CELLS];
extern int t_string_pos;  // the current line, 0 to 3
extern int typechar_pos;  // the cell of the current line being typed
extern int typechar_done; // -1 when the current line is fully typed, 0 while typing

// Loads `text` (at most 39 characters are kept) into line t_string_pos, its
// characters 8 pixels apart from (x, y), and starts typing it.
void init_tchar_string(const char *text, int x, int y);

// One logic step of typing on the current line.
void typechar_processing();

// Draws the non-empty cells of `line` (0 to 3) into `buffer` in their greys.
void draw_typechar(int line);

#endif
