// Ring effects.
#include "effect.h"

#include <cstdlib>

#include "alloc.h"
#include "drs.h"
#include "gamelink.h"
#include "gtime.h"
#include "wrapmark.h"
#include "ptrlist.h"

// Keeps a list of rings that a timer task advances and the drawing pass paints. A new ring is
// appended at progress 0, moved on until it reaches 1000 and then destroyed; drawing turns the
// progress into a radius and a colour. Removing a ring can move or free the array, so the loops
// reach rings by index.
EFFECT **Effect = nullptr;
int NumEffects = 0;

static int slots = 0;
static int installed = 0;

static const int LIST_STEP = 16;
static const int MAX_FREE_SLOTS = 32;
static const int FULL = 1000;

int effect_capacity() { return slots; }

void add_effect(PARTICLE *anchor, float x, float y, int radius, int end_colour, int start_colour,
                int shrink, int speed)
{
    // Zeroed memory starts the ring at progress 0, with an empty previous square for its first
    // draw.
    EFFECT *effect = static_cast<EFFECT *>(std::calloc(1, sizeof(EFFECT)));
    if (!effect)
        return;
    effect->anchor = anchor;
    effect->x = x;
    effect->y = y;
    effect->radius = radius;
    effect->end_colour = end_colour;
    effect->start_colour = start_colour;
    effect->shrink = shrink;
    effect->speed = speed;
    if (!ptrlist_append(Effect, NumEffects, slots, effect, LIST_STEP))
        std::free(effect);
}

// Unlists a ring without freeing it. An emptied list is freed; one with more
// than 32 free slots shrinks to the count, or keeps its array if that fails.
static void unlink_effect(EFFECT *effect)
{
    if (!ptrlist_remove(Effect, NumEffects, effect))
        return;
    if (NumEffects == 0) {
        ptrlist_free(Effect, NumEffects, slots);
    } else if (slots - NumEffects > MAX_FREE_SLOTS) {
        // With 64 slots, 32 rings leave the array alone, while 31 rings leave 33 free and cut it
        // to 31.
        EFFECT **shrunk = static_cast<EFFECT **>(ALLOC_Realloc(Effect, sizeof(EFFECT *) * NumEffects));
        if (shrunk) {
            Effect = shrunk;
            slots = NumEffects;
        }
    }
}

void destroy_effect(EFFECT *effect)
{
    if (!effect)
        return;
    unlink_effect(effect);
    std::free(effect);
}

void clear_effects()
{
    while (NumEffects > 0)
        destroy_effect(Effect[0]);
    ptrlist_free(Effect, NumEffects, slots);
}

int process_effects(int)
{
    // GTIME_Poll still advances the schedule during a pause, so rings do not jump ahead when it
    // ends.
    if (GamePaused)
        return 0;
    for (int i = 0; i < NumEffects; i++) {
        EFFECT *effect = Effect[i];
        if (!effect)
            continue;
        effect->progress += effect->speed;
        // At speed 20 a ring lasts 50 runs, half a second of game time.
        if (effect->progress > FULL - 1) {
            destroy_effect(effect);
            // Another ring may now stand at index i; stepping back keeps it from missing this run.
            i--;
        }
    }
    return 0;
}

int install_effects()
{
    if (!installed) {
        GTIME_AddFunction(process_effects, 10, 0, 0);
        installed = 1;
    }
    return 0;
}

// The channel reached at a progress: a straight blend from start to end.
static int blend_channel(int end, int start, int progress)
{
    // End 200 and start 100 at progress 250 give (50000 + 75000) / 1000 = 125.
    return static_cast<int>((static_cast<double>(end) * progress + static_cast<double>(start) * (FULL - progress)) /
                            FULL);
}

static void draw_ring(BITMAP *dest, EFFECT *effect)
{
    int cx, cy;
    if (effect->anchor) {
        // The anchor's position is cut to whole pixels before the offset is added: 10.7 plus 0.5
        // gives 10, not 11.
        cx = static_cast<int>(static_cast<int>(effect->anchor->x) + effect->x);
        cy = static_cast<int>(static_cast<int>(effect->anchor->y) + effect->y);
    } else {
        cx = static_cast<int>(effect->x);
        cy = static_cast<int>(effect->y);
    }

    int c = effect->progress < 0 ? 0 : effect->progress > FULL ? FULL : effect->progress;
    // Radius 40 at progress 250 gives r = 10 when growing and 30 when shrinking.
    int k = effect->shrink ? FULL - c : c;
    int r = static_cast<int>(static_cast<double>(k) * effect->radius / FULL);

    int end = effect->end_colour, start = effect->start_colour, p = effect->progress;
    int colour = makecol(blend_channel(getr(end), getr(start), p), blend_channel(getg(end), getg(start), p),
                         blend_channel(getb(end), getb(start), p));

    circlefill(dest, cx, cy, r, colour);
    circlefill(dest, cx - PLAYFIELD_W, cy, r, colour);
    circlefill(dest, cx, cy - PLAYFIELD_H, r, colour);
    circlefill(dest, cx + PLAYFIELD_W, cy, r, colour);
    circlefill(dest, cx, cy + PLAYFIELD_H, r, colour);

    // For centre 100 and r = 10 the square covers columns 87 to 112, a margin round the disc's 90
    // to 110.
    int sx = cx - r - 3, sy = cy - r - 3, side = 2 * r + 6;
    mark_wrapped(sx, sy, side, side);
    mark_wrapped(effect->last_x, effect->last_y, effect->last_w, effect->last_h);
    effect->last_x = sx;
    effect->last_y = sy;
    effect->last_w = side;
    effect->last_h = side;
}

void draw_effects(BITMAP *dest)
{
    if (!dest)
        return;
    if (get_color_depth() == 8)
        color_map = &transmaparray[3];
    else
        set_add_blender(128, 128, 128, 255);
    drawing_mode(DRAW_MODE_TRANS, nullptr, 0, 0);
    for (int i = 0; i < NumEffects; i++) {
        if (Effect[i])
            draw_ring(dest, Effect[i]);
    }
    // The drawing mode is global to the library, so without this later primitives would blend too.
    drawing_mode(DRAW_MODE_SOLID, nullptr, 0, 0);
}
