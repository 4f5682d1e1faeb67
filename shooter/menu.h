// The menus: DoMenu runs the main menu, the Configure menu, the controls
// editor (ctrledit.h) and its capture prompt from the end of start-up until the
// player quits; main calls it once. Every menu is a dialog of the library's
// dialog engine holding one RuvoMenu object (a framed box with a title and a
// list of items, one highlighted), drawn over a backdrop of turning dots, the
// game's name in Bullet sprites with a waving copy, and a footer. All menu
// drawing goes into BackBuffer in a 640x480 layout, copied to the top-left
// corner of a larger screen. Main thread only.
#ifndef RUVO_MENU_H
#define RUVO_MENU_H

#include <allegro.h>

// One dot of the backdrop: it turns about the screen centre (320, 240).
struct MENU_DOT {
    float x, y;    // position on the back buffer, recomputed each frame
    float radius;  // signed distance from the centre, -320 to 319 (negative: far side of the angle)
    float angle;   // current angle, radians
    float phase;   // the angle at GameTime 0, radians
    int colour;    // makecol(192, 192, 192)
};

constexpr int MENU_DOTS = 100;

// The dialog procedure of every menu. It uses x, y, w, h (the box), fg (the
// texts), bg (their background, -1 transparent), d1 (title plus items), d2
// (the selected item, 1 to d1 - 1), dp (d1 text pointers: the title, then the
// items; a NULL item stays blank), dp2 (the FONT) and dp3 (the BITMAP drawn
// on). Up and Down move the selection without wrapping and play Tick; Enter,
// Enter on the keypad and Space close the dialog. Drawing leaves the
// library's text mode at bg. A NULL d gives D_O_K.
int RuvoMenu(int msg, DIALOG *d, int c);

// Runs the menus until Quit (or Esc in the main menu); returns at once when
// its set-up fails. Needs LoadData and BackBuffer.
void DoMenu();

// The backdrop's pieces, drawn by every menu frame in this order.
// Fills the dots: per dot one rand() for the radius, then one for the phase.
void MENU_InitDots(MENU_DOT *dots, int n);
// Turns the dots to the angle of the given GameTime and plots them.
void MENU_DrawDots(BITMAP *bmp, MENU_DOT *dots, int n, int time);
// The 32x8 bitmap holding "Ruvo" in the library's 8x8 font (white on 0), in
// the current colour depth; NULL when it can't be made. Leaves the library's
// text mode transparent.
BITMAP *MENU_CreateLogo();
// Draws each set logo pixel as a sprite, centred on x = 320 with its top at
// y = 10, and again shifted by the wave of the given GameTime (at most 10
// pixels to either side). The sprites are added at full strength: the add
// blender at 255, or in 8-bit colour transmaparray's last table as color_map.
void MENU_DrawLogo(BITMAP *bmp, BITMAP *logo, BITMAP *sprite, int time);
// The sideways shift of the logo copy's row py at the given GameTime.
int MENU_LogoWave(int time, int py);
// The two footer lines in the library's font, right-aligned at x = 639.
void MENU_DrawFooter(BITMAP *bmp);

#endif
