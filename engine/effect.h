// Ring effects: additive filled discs that grow from nothing to a radius (or
// shrink from it to nothing) while their colour moves from a start to an end
// colour, then vanish. Used for exploding ships and picked-up power-ups.
//
// Owns the global unordered list Effect. A ring stands at a fixed place or
// follows a borrowed anchor particle, which must outlive the ring. The rules
// tick adds rings, a 10 ms timer task advances them, the scene draws them into
// the work bitmap with copies shifted by the playfield size on all four sides,
// marking this and the previous draw with the dirty-rectangle updater.
#ifndef RUVO_EFFECT_H
#define RUVO_EFFECT_H

#include <allegro.h>

#include "particle.h"

struct EFFECT {
    PARTICLE *anchor;     // borrowed; NULL for a ring at a fixed place
    float x, y;           // offset from the anchor, or the centre without one
    int radius;           // largest radius in pixels
    int end_colour;       // colour at progress 1000, in the current depth
    int start_colour;     // colour at progress 0
    int shrink;           // non-zero: shrinks from radius to 0 instead of growing
    int progress;         // 0 at creation; the ring ends on reaching 1000
    int speed;            // progress added every 10 ms
    int last_x, last_y, last_w, last_h;  // square marked at the last draw; w 0 before it
};

extern EFFECT **Effect;  // NumEffects entries; NULL when empty
extern int NumEffects;

// Appends a new ring at progress 0. Out of memory: nothing is added.
void add_effect(PARTICLE *anchor, float x, float y, int radius, int end_colour, int start_colour,
                int shrink, int speed);
// Unlists and frees a ring; NULL is ignored.
void destroy_effect(EFFECT *effect);
// Destroys every ring and frees the list. Call before destroying anchor particles.
void clear_effects();
// Registers process_effects with the game timer on the first call only. Returns 0.
int install_effects();
// The 10 ms task: advances every ring and destroys those that have run their
// course; idle while GamePaused. Returns 0.
int process_effects(int user_data);
// Draws every ring additively into dest and marks the areas of this and the last
// draw. Leaves the solid drawing mode; in 8-bit colour color_map stays on the
// alpha-255 additive table. NULL dest does nothing.
void draw_effects(BITMAP *dest);

// Slots allocated in Effect, for tests and diagnostics.
int effect_capacity();

#endif
