// The star field and the warp rays behind a game.
//
// Owns two unordered global lists: single-pixel stars streaming outward from the
// centre of the 640x480 playfield (brighter towards the edges), and warp rays,
// coloured lines in depth that rush outward until they pass the viewer. The game
// loop creates the stars and clears both lists, the rules tick adds rays, the
// scene draws them into the work bitmap after the rings and before the particles.
// Everything drawn is marked with the dirty-rectangle updater, pixel by pixel,
// together with what was drawn in the previous frame.
#ifndef RUVO_STAR_H
#define RUVO_STAR_H

#include <allegro.h>

struct STAR {
    fixed x, y;              // position in playfield pixels
    fixed vx, vy;            // velocity in pixels per second
    int colour;              // colour given at creation, in the current depth
    int r, g, b;             // its red, green and blue, 0..255
    int last_x, last_y;      // pixel drawn at last (0, 0 before the first draw)
};

struct RAY {
    float near_x, near_y, near_z;  // near end: x, y around the playfield centre, depth
    float far_x, far_y, far_z;     // far end, likewise
    int last_x1, last_x2, last_y1, last_y2;  // playfield ends of the line drawn last
    int colour;                    // line colour
};

extern STAR **Star;  // NumStars entries, NULL when never filled or cleared
extern int NumStars;
extern RAY **Ray;    // NumRays entries
extern int NumRays;

// Creates and lists a star near (x, y), kept at least 5 pixels off the centre on
// each axis, moving straight away from the centre. NULL when memory runs out.
STAR *create_star(int x, int y, int colour);
// Unlists and frees a star; marks nothing. NULL, or a star not listed, is ignored.
void destroy_star(STAR *star);
// Adds one ray on a random line of sight through the centre, in a random hue.
// Draws rand() three times: x, y, hue. Nothing happens when memory runs out.
void add_ray();
// do_line point callback: marks the pixel (x, y) as a 1x1 rectangle.
void line_drs_callback(BITMAP *bmp, int x, int y, int d);
// Intersection of the infinite lines (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4), in
// single precision; the lines must not be parallel.
void line_intersect(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    float *ox, float *oy);
// The 10 ms task: moves stars and rays; idle while GamePaused. Returns 0.
int process_stars(int user_data);
// Registers process_stars with the game timer on the first call only. Returns 0.
int install_star();
// Draws every ray, then every star, into dest and marks the pixels of this and
// the previous draw. Leaves the drawing mode as it found it.
void draw_stars(BITMAP *dest);
// Destroys every star (no marks) and every ray (marking its last line), frees both arrays.
void clear_stars();

// Slots allocated in the star and the ray array, for tests and diagnostics.
int star_capacity();
int ray_capacity();

#endif
