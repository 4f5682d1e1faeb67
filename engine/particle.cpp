// Particle records, the global list, the accessors and the 10 ms motion task.
#include "particle.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "alloc.h"
#include "drs.h"
#include "gamelink.h"
#include "gtime.h"
#include "particle_private.h"
#include "ptrlist.h"

// Keeps heap-allocated records reachable through one growable pointer array and advances them in
// 10 ms steps. A caller creates a particle, adds its frames, then sets frame numbers, which are
// clamped against the frames present at that moment. From then on the timer task changes position,
// life, alpha and frame, while drawing fills in render_bitmap, last_x and last_y, which are read
// back here to mark a vanished picture's place. The array, its count and its capacity describe one
// block and have to change together.
PARTICLE **Particle = nullptr;
int NumParticles = 0;

static int particle_capacity = 0;  // entries allocated for Particle
static bool particle_installed = false;

// The list's array changes size only in steps of this many entries.
static const int LIST_STEP = 32;

// Needs a render bitmap, whose size is the size marked, so it has to run before
// drop_render_bitmap.
static void mark_last_place(const PARTICLE *p)
{
    mark_wrapped(p->last_x, p->last_y, p->render_bitmap->w, p->render_bitmap->h);
}

static void drop_render_bitmap(PARTICLE *p)
{
    if (p->render_bitmap) {
        destroy_bitmap(p->render_bitmap);
        p->render_bitmap = nullptr;
    }
}

// A failed reallocation leaves the old array and its capacity untouched, so the list stays usable.
static bool resize_list(int capacity)
{
    void *grown = ALLOC_Realloc(Particle, sizeof(PARTICLE *) * static_cast<size_t>(capacity));
    if (!grown)
        return false;
    Particle = static_cast<PARTICLE **>(grown);
    particle_capacity = capacity;
    return true;
}

static void remove_particle_from_list(PARTICLE *p)
{
    if (!ptrlist_remove(Particle, NumParticles, p))
        return;
    if (NumParticles == 0) {
        ptrlist_free(Particle, NumParticles, particle_capacity);
    } else if (particle_capacity - NumParticles > LIST_STEP) {
        // Shrinking waits until more than one step is spare, so the smaller array still has a free
        // slot and alternating adds and removals don't reallocate each time. With capacity 96 and
        // 63 entries left, 33 are spare and the capacity becomes 64.
        int smaller = particle_capacity - LIST_STEP;
        if (smaller < LIST_STEP)
            smaller = LIST_STEP;
        resize_list(smaller);  // on failure the larger array stays in use
    }
}

PARTICLE *create_particle()
{
    // The parentheses zero the whole record, so just the fields with another starting value are
    // set below.
    PARTICLE *p = new (std::nothrow) PARTICLE();
    if (!p)
        return nullptr;
    p->alpha = 255;
    p->last_x = PARTICLE_NEVER_DRAWN;
    ptrlist_append(Particle, NumParticles, particle_capacity, p, LIST_STEP);
    return p;
}

void destroy_particle(PARTICLE *p)
{
    // The search compares addresses without reading the record, so a pointer to an already
    // destroyed particle is turned away before anything is read or freed.
    if (!find_particle(p))
        return;
    if (p->render_bitmap) {
        mark_last_place(p);
        drop_render_bitmap(p);
    }
    std::free(p->bitmaps);
    remove_particle_from_list(p);
    delete p;
}

int find_particle(PARTICLE *p)
{
    if (!p)
        return 0;
    for (int i = 0; i < NumParticles; i++)
        if (Particle[i] == p)
            return -1;
    return 0;
}

void clear_particles()
{
    // Each pass takes out slot 0, which the last entry refills, so the loop ends when the count
    // reaches 0.
    while (NumParticles > 0)
        destroy_particle(Particle[0]);
    ptrlist_free(Particle, NumParticles, particle_capacity);
}

int get_particle_capacity()
{
    return particle_capacity;
}

int install_particle()
{
    // A second registration would move and age the particles twice per tick.
    if (!particle_installed) {
        GTIME_AddFunction(move_particles, 10, 0, 0);
        particle_installed = true;
    }
    return 0;
}

// A coordinate wrapped into [0, size] in one step for any finite value: one
// above size lands in (0, size], one below 0 in [0, size), as steps of size
// would place it. Those steps are exact in float for any value they can reach
// in reasonable time, and so is fmod, so the results are the same.
static float wrap_coordinate(float v, int size)
{
    const float s = static_cast<float>(size);
    if (v > s) {
        // For size 640, 650 gives 10, while 1280 leaves remainder 0 and gives 640, the upper edge.
        const float r = std::fmod(v, s);
        return r == 0 ? s : r;
    }
    if (v < 0) {
        // fmod keeps the sign of v, so the remainder is 0 or negative: for size 640, -10 gives 630
        // and -640 gives 0.
        const float r = std::fmod(v, s);
        return r == 0 ? 0 : r + s;
    }
    return v;
}

static void move_particle(PARTICLE *p)
{
    // Speeds are per second and a tick is a hundredth of one: vx 150 moves the particle 1.5
    // pixels.
    p->x = p->x + p->vx / 100;
    p->y = p->y + p->vy / 100;
    p->angle = particle_fixed_add(p->angle, p->rotation_speed / 100);
    if (p->property & PARTICLE_WRAP) {
        p->x = wrap_coordinate(p->x, PLAYFIELD_W);
        p->y = wrap_coordinate(p->y, PLAYFIELD_H);
    }
}

static void fade_and_animate(PARTICLE *p)
{
    if (p->property & PARTICLE_FADE) {
        p->alpha += p->alpha_speed;
        // Alpha 255 with speed -5 reaches 60 on the 39th tick and stops colliding there. The flag
        // is not given back if alpha rises again.
        if (p->alpha_speed < 0 && p->alpha <= 63)
            p->property &= ~PARTICLE_COLLIDE;
    }
    p->frame = particle_fixed_add(p->frame, p->anim_speed / 100);
    // The end is exclusive: start 0 and end 3 show frames 0, 1 and 2. With both at 0, the frame
    // returns to 0 on each tick.
    if (fixfloor(p->frame) >= fixfloor(p->end_frame))
        p->frame = p->start_frame;
}

int move_particles(int)
{
    if (GamePaused)
        return 0;
    for (int i = 0; i < NumParticles; i++) {
        PARTICLE *p = Particle[i];
        if (!p)
            continue;
        move_particle(p);
        if (p->property & PARTICLE_LIFE) {
            p->life -= 1;
            if (p->life <= 0) {
                destroy_particle(p);
                i--;  // the last entry now sits in slot i
                // p has been freed, so the fade and animation below must be skipped.
                continue;
            }
        }
        fade_and_animate(p);
    }
    return 0;
}

void add_particle_bitmap(PARTICLE *p, BITMAP *b)
{
    if (!p)
        return;
    if (p->num_bitmaps > 0) {
        const BITMAP *first = p->bitmaps[0];
        if (!first || !b || b->w != first->w || b->h != first->h)
            return;
    }
    // The new pointer is kept apart until it is known to be non-null, so a failure loses no
    // frames.
    void *grown = ALLOC_Realloc(p->bitmaps, sizeof(BITMAP *) * static_cast<size_t>(p->num_bitmaps + 1));
    if (!grown)
        return;
    p->bitmaps = static_cast<BITMAP **>(grown);
    p->bitmaps[p->num_bitmaps++] = b;
    drop_render_bitmap(p);
}

void remove_particle_bitmaps(PARTICLE *p)
{
    if (!p || !p->bitmaps)
        return;
    std::free(p->bitmaps);
    p->bitmaps = nullptr;
    p->num_bitmaps = 0;
    p->frame = 0;
    if (p->render_bitmap) {
        // Without frames the drawing code returns before marking anything, so the old place has to
        // be marked here.
        mark_last_place(p);
        drop_render_bitmap(p);
    }
}

// Keeps a frame number in [0, num_bitmaps): the top is one raw unit below
// num_bitmaps, so its integer part is the last frame.
static fixed clamp_frame(const PARTICLE *p, float value)
{
    if (p->num_bitmaps <= 0)
        return 0;
    fixed v = ftofix(value);
    // With four bitmaps top is 262143, just under 4.0, so a request for 9 ends up in frame 3.
    const fixed top = itofix(p->num_bitmaps) - 1;
    if (v > top)
        v = top;
    return v < 0 ? 0 : v;
}

// The old picture's place stays in last_x and last_y, so the next draw can mark it after a jump.
void set_particle_coord(PARTICLE *p, float x, float y)
{
    if (!p)
        return;
    p->x = x;
    p->y = y;
}

void set_particle_velocity(PARTICLE *p, float vx, float vy)
{
    if (!p)
        return;
    p->vx = vx;
    p->vy = vy;
}

void set_particle_angle(PARTICLE *p, float radians)
{
    if (p)
        p->angle = ftofix(radians / PARTICLE_PI * 128);
}

float get_particle_angle(PARTICLE *p)
{
    if (!p)
        return 0;
    // The mask keeps 8 integer and 16 fraction bits, which drops whole turns and makes negative
    // angles positive: -64 units read as 192, about 4.71 radians.
    return static_cast<float>(fixtof(p->angle & 0xFFFFFF) * PARTICLE_PI / 128);
}

void set_particle_rotation_speed(PARTICLE *p, fixed units_per_second)
{
    if (p)
        p->rotation_speed = units_per_second;
}

void set_particle_alpha(PARTICLE *p, int alpha)
{
    if (p)
        p->alpha = alpha;
}

void set_particle_life(PARTICLE *p, int ticks)
{
    if (p)
        p->life = ticks;
}

void set_particle_type(PARTICLE *p, int type)
{
    if (p)
        p->type = type;
}

// The render bitmap's size and kind follow the flags at its creation, so choose PARTICLE_ROTATE
// and PARTICLE_ADDITIVE before the first draw.
void set_particle_property(PARTICLE *p, int flags)
{
    if (p)
        p->property = flags;
}

// Destroying the owner does not reset this pointer, so it can outlive the particle it names.
void set_particle_owner(PARTICLE *p, PARTICLE *owner)
{
    if (p)
        p->owner = owner;
}

void set_particle_power(PARTICLE *p, fixed power)
{
    if (p)
        p->power = power;
}

void set_particle_anim_speed(PARTICLE *p, float frames_per_second)
{
    if (p)
        p->anim_speed = ftofix(frames_per_second);
}

void set_particle_frame(PARTICLE *p, float frame)
{
    if (p)
        p->frame = clamp_frame(p, frame);
}

void set_particle_frames(PARTICLE *p, float first, float last)
{
    if (!p)
        return;
    p->start_frame = clamp_frame(p, first);
    p->end_frame = clamp_frame(p, last);
}

void set_particle_osc_v(PARTICLE *p, int magnitude, float speed)
{
    if (!p)
        return;
    p->osc_v_mag = magnitude;
    p->osc_v_speed = ftofix(speed);
}

void set_particle_osc_h(PARTICLE *p, int magnitude, float speed)
{
    if (!p)
        return;
    p->osc_h_mag = magnitude;
    p->osc_h_speed = ftofix(speed);
}

void get_particle_coord(PARTICLE *p, float *x, float *y)
{
    if (!p || !x || !y)
        return;
    *x = p->x;
    *y = p->y;
}

void get_particle_velocity(PARTICLE *p, float *vx, float *vy)
{
    if (!p || !vx || !vy)
        return;
    *vx = p->vx;
    *vy = p->vy;
}

static const BITMAP *first_frame(const PARTICLE *p)
{
    if (!p || !p->bitmaps || p->num_bitmaps <= 0)
        return nullptr;
    return p->bitmaps[0];
}

int get_particle_bitmap_w(PARTICLE *p)
{
    const BITMAP *b = first_frame(p);
    return b ? b->w : 0;
}

int get_particle_bitmap_h(PARTICLE *p)
{
    const BITMAP *b = first_frame(p);
    return b ? b->h : 0;
}

// True when the particle's frame indexes one of its frames within the loop.
static bool has_current_frame(const PARTICLE *p)
{
    // A frame equal to end_frame counts, so a still particle with both at 0 has a picture.
    return p && p->bitmaps && p->num_bitmaps > 0 && p->frame >= 0 && p->frame <= p->end_frame &&
           fixfloor(p->frame) < p->num_bitmaps;
}

BITMAP *get_particle_current_bitmap(PARTICLE *p)
{
    return has_current_frame(p) ? p->bitmaps[fixfloor(p->frame)] : nullptr;
}

BITMAP *get_particle_current_frame(PARTICLE *p)
{
    if (!has_current_frame(p))
        return nullptr;
    // The render bitmap dates from the last draw, so it can lag behind the present frame and
    // angle.
    return p->render_bitmap ? p->render_bitmap : p->bitmaps[fixfloor(p->frame)];
}
