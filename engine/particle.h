// Particles: every moving sprite of the asteroid game (ships, asteroids,
// bullets, power-ups, dust, debris, exhaust). The module owns the global,
// unordered list `Particle`, every listed record, its frame array and its
// render bitmap. The game creates particles, keeps pointers to them, reads and
// writes several fields directly and walks the list for its collision pairs;
// the 10 ms task `move_particles` moves, wraps, ages, fades and animates them,
// and `draw_particles` (particle_draw.cpp) draws them into the work bitmap,
// marking their old and new places with the dirty-rectangle updater.
//
// Main thread only. A particle pointer is invalid once the particle has been
// destroyed: by the game, by `move_particles` when its life runs out, or by
// `clear_particles`. Every operation that takes a particle ignores NULL.
#ifndef RUVO_PARTICLE_H
#define RUVO_PARTICLE_H

#include <allegro.h>

// Property flags, bits of PARTICLE::property.
constexpr int PARTICLE_WRAP = 0x01;      // wraps into the playfield; drawn and marked across the edges
constexpr int PARTICLE_LIFE = 0x02;      // life counts down per tick; destroyed at 0 or less
constexpr int PARTICLE_FADE = 0x04;      // alpha changes by alpha_speed per tick
constexpr int PARTICLE_ADDITIVE = 0x08;  // drawn additively at alpha
constexpr int PARTICLE_ROTATE = 0x10;    // drawn rotated by angle
constexpr int PARTICLE_COLLIDE = 0x20;   // paired by the game's collision test; cleared by fading out
constexpr int PARTICLE_HIDDEN = 0x40;    // not drawn; everything else goes on
constexpr int PARTICLE_OSC_V = 0x80;     // carried only
constexpr int PARTICLE_OSC_H = 0x100;    // carried only
constexpr int PARTICLE_LOOP = 0x200;     // carried only: every animation loops

// Type codes, values of PARTICLE::type; stored here, interpreted by the game.
constexpr int PTYPE_ASTEROID = 'A';
constexpr int PTYPE_PLAYER = 'P';
constexpr int PTYPE_BULLET = 'B';
constexpr int PTYPE_HEALTH = 'h';
constexpr int PTYPE_RAPIDFIRE = 'r';
constexpr int PTYPE_LASERGUN = 'l';
constexpr int PTYPE_DUST = 'D';
constexpr int PTYPE_DEBRIS = 'E';
constexpr int PTYPE_EXHAUST = 'F';

// last_x of a particle that has never been drawn.
constexpr int PARTICLE_NEVER_DRAWN = -9999999;

// Radians convert with this pi, not M_PI: stored angles and the tests rely on exactly it.
constexpr double PARTICLE_PI = 3.14159;

// One moving sprite on the 640 x 480 playfield. Angles are fixed-point with
// 256 units to a full turn; a tick is 10 ms.
struct PARTICLE {
    float x, y;                 // centre, pixels
    float vx, vy;               // pixels per second
    int last_x;                 // left edge of the render bitmap at the last draw; PARTICLE_NEVER_DRAWN before
    int last_y;                 // top edge at the last draw
    fixed angle;                // never wrapped: a spinning particle's angle grows past +-256
    fixed rotation_speed;       // angle units per second
    fixed render_angle;         // angle of the last rendering
    BITMAP **bitmaps;           // animation frames; the array is the particle's, the bitmaps are not
    // Cached picture of the current frame, rotated under PARTICLE_ROTATE; drawn
    // and collided. Owned by the particle. Its contents change in place whenever
    // it is rendered again (new frame index, angle moved, flags changed), so a
    // cache keyed by this pointer (a collision mask) must not outlive a redraw.
    BITMAP *render_bitmap;
    int num_bitmaps;            // entries in bitmaps
    fixed frame;                // current frame; its integer part indexes bitmaps
    fixed start_frame;          // loop start
    fixed end_frame;            // loop end, never shown by a running loop
    fixed anim_speed;           // frames per second
    int render_frame;           // frame index of the last rendering
    int alpha;                  // additive strength, 255 full; never clamped
    int alpha_speed;            // added to alpha per tick under PARTICLE_FADE; written by the game
    int property;               // PARTICLE_* flags
    int last_property;          // property at the last draw
    int life;                   // ticks left under PARTICLE_LIFE
    int type;                   // PTYPE_* code
    fixed power;                // hit points a bullet takes off an asteroid
    int osc_v_mag;              // oscillation settings: stored and carried, unused
    int osc_h_mag;
    fixed osc_v_speed;
    fixed osc_h_speed;
    int blink_time;             // the scene drawer's blink clock; the engine never touches it
    PARTICLE *owner;            // the particle that fired this one; borrowed, never followed here
};

extern PARTICLE **Particle;  // the list: NumParticles entries, unordered, never NULL, no duplicates
extern int NumParticles;

// Lifecycle and list.
// A zeroed record with alpha 255 and last_x PARTICLE_NEVER_DRAWN, appended to
// the list. NULL when it can't be allocated; when the list can't grow, the
// particle is returned unlisted (never moved, drawn or destroyed here).
PARTICLE *create_particle();
// Marks the last drawn place and its four shifted copies, frees the render
// bitmap, the frame array and the record. Ignores a particle not in the list.
// Removal moves the last entry into the freed slot.
void destroy_particle(PARTICLE *p);
int find_particle(PARTICLE *p);  // -1 when p is in the list, else 0
void clear_particles();          // destroys every particle and frees the list
int install_particle();          // registers move_particles (10 ms) on the first call; returns 0
int move_particles(int user_data);  // the 10 ms task; idle while GamePaused; returns 0
// Entries the list's array has room for (0 when it is freed); for tests and diagnostics.
int get_particle_capacity();

// Frames. Every frame has the size of frame 0; a NULL frame is accepted only
// as frame 0, and a particle whose frame 0 is NULL takes no further frame.
// Adding a frame drops the render bitmap unmarked; the next draw makes a new one.
void add_particle_bitmap(PARTICLE *p, BITMAP *b);
// Frees the frame array (not the bitmaps); num_bitmaps and frame become 0;
// a render bitmap is marked as by destroy_particle and destroyed.
void remove_particle_bitmaps(PARTICLE *p);

// Accessors. Setters store without checks except the frame clamp: a frame is
// kept in [0, num_bitmaps) at the time of the call, so add frames first.
void set_particle_coord(PARTICLE *p, float x, float y);
void set_particle_velocity(PARTICLE *p, float vx, float vy);
void set_particle_angle(PARTICLE *p, float radians);
float get_particle_angle(PARTICLE *p);  // radians in [0, 2 pi) from the angle's low 24 bits
void set_particle_rotation_speed(PARTICLE *p, fixed units_per_second);
void set_particle_alpha(PARTICLE *p, int alpha);
void set_particle_life(PARTICLE *p, int ticks);
void set_particle_type(PARTICLE *p, int type);
void set_particle_property(PARTICLE *p, int flags);  // replaces every flag
void set_particle_owner(PARTICLE *p, PARTICLE *owner);
void set_particle_power(PARTICLE *p, fixed power);
void set_particle_anim_speed(PARTICLE *p, float frames_per_second);
void set_particle_frame(PARTICLE *p, float frame);
void set_particle_frames(PARTICLE *p, float first, float last);
void set_particle_osc_v(PARTICLE *p, int magnitude, float speed);
void set_particle_osc_h(PARTICLE *p, int magnitude, float speed);
void get_particle_coord(PARTICLE *p, float *x, float *y);       // nothing unless all three are non-NULL
void get_particle_velocity(PARTICLE *p, float *vx, float *vy);  // likewise
int get_particle_bitmap_w(PARTICLE *p);  // frame 0's width; 0 without frames or a NULL frame 0
int get_particle_bitmap_h(PARTICLE *p);
// The frame at the integer part of `frame`; NULL without frames, or when the
// frame is negative, past end_frame or not below num_bitmaps.
BITMAP *get_particle_current_bitmap(PARTICLE *p);
// The image the game collides: the render bitmap when there is one, else the
// current bitmap; NULL under the same tests.
BITMAP *get_particle_current_frame(PARTICLE *p);

// Drawing (particle_draw.cpp): draws every listed particle into dest, masked
// or additive, rotated and with wrap copies across the playfield's edges,
// marking its new and its last drawn place. Once per frame, main thread.
void draw_particles(BITMAP *dest);

#endif
