// Typewriter text.
#include "typechar.h"

#include "lander.h"

// Types one line at a time: init_tchar_string loads the line chosen by `t_string_pos`, then each
// typechar_processing call brightens one cell until `typechar_done` turns -1. The caller moves
// `t_string_pos` on and must keep it below TCHAR_LINES for both calls.
TYPECHAR t_string[TCHAR_LINES][TCHAR_CELLS];
int t_string_pos = 0;
int typechar_pos = 0;
int typechar_done = -1;

// Width of a character of the library's 8x8 font.
#define TCHAR_ADVANCE 8

void init_tchar_string(const char *text, int x, int y)
{
    TYPECHAR *line = t_string[t_string_pos];
    int i = 0;
    // The last cell always stays empty: it ends the line for the typing.
    for (; text[i] && i < TCHAR_CELLS - 1; i++) {
        line[i].ch = text[i];
        line[i].brightness = 0;
        line[i].x = static_cast<int16_t>(x + TCHAR_ADVANCE * i);
        line[i].y = static_cast<int16_t>(y);
    }
    // Clears what a longer earlier text left in this line.
    for (; i < TCHAR_CELLS; i++)
        line[i].ch = 0;
    typechar_pos = 0;
    typechar_done = 0;
}

void typechar_processing()
{
    TYPECHAR *line = t_string[t_string_pos];
    if (typechar_pos >= TCHAR_CELLS) {
        typechar_done = -1;
        return;
    }
    TYPECHAR &cell = line[typechar_pos];
    // Six steps per character: 50, 100, 150, 200, 250, then 300, which is capped to 255 and moves
    // on to the next cell.
    cell.brightness += 50;
    if (cell.brightness > 255) {
        cell.brightness = 255;
        typechar_pos++;
    }
    if (typechar_pos >= TCHAR_CELLS || !line[typechar_pos].ch)
        typechar_done = -1;
}

void draw_typechar(int line)
{
    for (const TYPECHAR &cell : t_string[line]) {
        if (!cell.ch)
            continue;
        int b = cell.brightness;
        textprintf_ex(buffer, font, cell.x, cell.y, makecol(b, b, b), -1, "%c", cell.ch);
    }
}
