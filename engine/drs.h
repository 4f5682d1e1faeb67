// Dirty-rectangle screen updater. It owns the screen-sized work bitmap
// `DRS_work` that every game frame is drawn into, and copies to the screen only
// what changed. Drawing code (particles, ring effects, stars, the heads-up
// display) marks each area it draws with DRS_add_rectangle; the game loop calls
// DRS_start_frame before drawing and DRS_update_screen after it; main starts the
// module with DRS_init after the display mode is set and stops it with DRS_exit.
//
// Per frame the updater repaints last frame's marks from the background (a bitmap
// or a plain colour) and copies this frame's marks, together with the areas just
// repainted, to the screen. Both jobs go through one band sweep that turns the
// unordered, overlapping rectangles into horizontal bands of disjoint merged
// spans: every pixel of the union is painted once, one blit or rectfill per span.
// A full redraw stands in whenever the lists cannot describe the change.
//
// Every function belongs to the main thread; the module takes no locks. A
// request from another thread (the display switch-in callback) must be handed
// to the main thread, which then calls DRS_restart itself. While the module is
// not started every call but DRS_init is ignored, except that the double-buffer
// and vsync settings are stored (they outlast DRS_init and DRS_exit).
#ifndef RUVO_DRS_H
#define RUVO_DRS_H

#include <allegro.h>

struct DRS_RECT {
    int x; // left column, work-bitmap coordinates
    int y; // top row, work-bitmap coordinates
    int w; // width, > 0
    int h; // height, > 0
};

struct DRS_SPAN {
    int x0; // first column
    int x1; // end column (exclusive)
};

// The work bitmap, SCREEN_W x SCREEN_H in the current colour depth; NULL while
// the module is not started.
extern BITMAP *DRS_work;

// Starts (or restarts) the module for the current screen: each rectangle list
// holds 2 * n marks; repainting uses background (borrowed, may be NULL) or else
// colour. Returns 0, or -1 when n < 0, n is too large, there is no screen, or an
// allocation fails; on failure the module is left stopped.
int DRS_init(int n, BITMAP *background, int colour);

// Releases everything DRS_init obtained; a second call does nothing.
void DRS_exit(void);

// Changes the background; forces a full redraw unless neither the old nor the
// new one is a bitmap and the colour stays the same.
void DRS_set_background(BITMAP *background, int colour);

// Sets the position in the background bitmap shown at the work bitmap's
// top-left corner; a change forces a full redraw only with a background bitmap.
void DRS_set_offset(int x, int y);

// Empties both lists, sets the offset to (0, 0) and forces a full redraw.
// Main thread only: other threads pass their request to the main thread.
void DRS_restart(void);

// Repaints where last frame drew, then exchanges the lists. Once per frame,
// before drawing.
void DRS_start_frame(void);

// Marks an area drawn this frame (background coordinates): it is copied to the
// screen now and repainted at the next frame start. Marks wholly off the work
// bitmap or of zero size are dropped; a full list makes this frame's update a
// whole copy and the next frame a full redraw (whole repaint, whole copy).
void DRS_add_rectangle(int x, int y, int w, int h);

// Marks an area whose background changed: repainted and copied next frame; a
// full list makes this frame's update and the next frame full, as above.
void DRS_background_changed(int x, int y, int w, int h);

// Marks an area of DRS_work that changed and needs no restoring: copied now; a
// full list makes this frame's update a whole copy.
void DRS_buffer_changed(int x, int y, int w, int h);

// Copies the marked areas (or everything, after a full redraw request) from
// DRS_work to the screen and empties the update list. Once per frame, after
// drawing.
void DRS_update_screen(void);

// While on, marks are ignored and every frame is repainted and copied whole.
void DRS_use_double_buffer(int on);

// Makes DRS_update_screen wait for the vertical retrace before copying.
void DRS_wait_for_vsync(int on);

// Test seam, unused by the game. While a seam is installed the module reports
// every paint to `hook` (fills of DRS_work, blits to DRS_work or to the screen,
// and each wait for the retrace, which the seam then replaces); `screen`, when
// not NULL, stands in for the library's screen at the next DRS_init (its size
// and row addresses) and in every copy; `skip_paint` non-zero leaves out the
// library calls, so only the sorting and the sweep run. Pass NULL to remove it.
enum { DRS_SEAM_FILL, DRS_SEAM_BLIT, DRS_SEAM_VSYNC };
struct DRS_SEAM {
    BITMAP *screen;
    void (*hook)(void *user, int what, BITMAP *dest, int x, int y, int w, int h);
    void *user;
    int skip_paint;
};
void DRS_set_seam(const DRS_SEAM *seam);

#endif
