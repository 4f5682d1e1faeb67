// Particle drawing: keeps each particle's render bitmap up to date, draws it
// masked or additive into the work bitmap with its copies across the edges of
// the playfield, and marks the old and new places dirty.
#include <algorithm>

#include "drs.h"
#include "gamelink.h"
#include "gfx.h"
#include "particle.h"
#include "particle_private.h"

// A render bitmap for a w x h frame. A rotating frame gets a square that holds
// it at any angle (its diagonal, raised to a multiple of 32).
static BITMAP *make_render_bitmap(const PARTICLE *p, int w, int h)
{
    if (p->property & PARTICLE_ROTATE) {
        const int side = (static_cast<int>(std::max(w, h) * 1.415) + 31) & ~31;
        w = side;
        h = side;
    }
    if (p->property & PARTICLE_ADDITIVE)
        return create_bitmap(w, h);
    return GFX_CreateAccelMaskedBitmap(w, h);
}

// Redraws the render bitmap in place when the frame index changed, the angle
// moved by more than half a unit, or the bitmap is new. True when it did.
static bool render_particle(PARTICLE *p, BITMAP *frame_bmp, bool is_new)
{
    BITMAP *r = p->render_bitmap;
    const int index = fixfloor(p->frame);
    if (p->property & PARTICLE_ROTATE) {
        if (!is_new && index == p->render_frame &&
            particle_fixed_distance(p->render_angle, p->angle) <= ftofix(0.5))
            return false;
        clear_to_color(r, bitmap_mask_color(r));
        // PARTICLE_PI / 2 added as angle units (about 2.2 degrees), not a quarter
        // turn of 64: every rotated picture, and so the collisions, rely on it.
        GFX_HQ_RotateSprite(r, frame_bmp, (r->w - frame_bmp->w) / 2, (r->h - frame_bmp->h) / 2,
                            particle_fixed_add(p->angle, ftofix(PARTICLE_PI / 2)));
        p->render_angle = p->angle;
    } else {
        if (!is_new && index == p->render_frame)
            return false;
        clear_to_color(r, bitmap_mask_color(r));
        draw_sprite(r, frame_bmp, 0, 0);
    }
    p->render_frame = index;
    return true;
}

// Which of the wrap copies a wrapping particle needs: across the left or
// right edge, and across the top or bottom edge. Never a diagonal copy.
struct WRAP_COPIES {
    bool horizontal;
    bool vertical;
};

static WRAP_COPIES wrap_copies(const PARTICLE *p, const BITMAP *r)
{
    WRAP_COPIES c = {false, false};
    if (p->property & PARTICLE_WRAP) {
        c.horizontal = p->x + r->w / 2 >= PLAYFIELD_W || p->x - r->w / 2 < 0;
        c.vertical = p->y + r->h / 2 >= PLAYFIELD_H || p->y - r->h / 2 < 0;
    }
    return c;
}

static void mark_places(const PARTICLE *p, const BITMAP *r, int left, int top, WRAP_COPIES c)
{
    const int w = r->w;
    const int h = r->h;
    DRS_add_rectangle(left, top, w, h);
    DRS_add_rectangle(p->last_x, p->last_y, w, h);
    if (c.horizontal) {
        DRS_add_rectangle(left - PLAYFIELD_W, top, w, h);
        DRS_add_rectangle(left + PLAYFIELD_W, top, w, h);
        DRS_add_rectangle(p->last_x - PLAYFIELD_W, p->last_y, w, h);
        DRS_add_rectangle(p->last_x + PLAYFIELD_W, p->last_y, w, h);
    }
    if (c.vertical) {
        DRS_add_rectangle(left, top - PLAYFIELD_H, w, h);
        DRS_add_rectangle(left, top + PLAYFIELD_H, w, h);
        DRS_add_rectangle(p->last_x, p->last_y - PLAYFIELD_H, w, h);
        DRS_add_rectangle(p->last_x, p->last_y + PLAYFIELD_H, w, h);
    }
}

// Calls draw(x, y) at the particle's place and at each wrap copy it needs.
template <typename DRAW>
static void draw_with_copies(int left, int top, WRAP_COPIES c, DRAW draw)
{
    draw(left, top);
    if (c.horizontal) {
        draw(left - PLAYFIELD_W, top);
        draw(left + PLAYFIELD_W, top);
    }
    if (c.vertical) {
        draw(left, top - PLAYFIELD_H);
        draw(left, top + PLAYFIELD_H);
    }
}

// Additive drawing: in 8-bit colour through the colour map for alpha / 64,
// elsewhere through the add blender. color_map is restored afterwards; the
// blender is left set. False when alpha is 0 or less and nothing was drawn.
static bool draw_additive(BITMAP *dest, PARTICLE *p, BITMAP *r, int left, int top, WRAP_COPIES c)
{
    if (p->alpha <= 0)
        return false;
    COLOR_MAP *saved = color_map;
    const int a = std::min(p->alpha, 255);
    if (get_color_depth() == 8)
        color_map = &transmaparray[a / 64];
    else
        set_add_blender(128, 128, 128, a);
    draw_with_copies(left, top, c, [&](int x, int y) { draw_trans_sprite(dest, r, x, y); });
    color_map = saved;
    return true;
}

static void draw_particle(BITMAP *dest, PARTICLE *p)
{
    BITMAP *frame_bmp = get_particle_current_bitmap(p);
    if (!frame_bmp)
        return;
    const bool is_new = !p->render_bitmap;
    if (is_new) {
        p->render_bitmap = make_render_bitmap(p, frame_bmp->w, frame_bmp->h);
        if (!p->render_bitmap)
            return;
    }
    BITMAP *r = p->render_bitmap;
    bool changed = render_particle(p, frame_bmp, is_new);
    if (p->property != p->last_property) {
        p->last_property = p->property;
        changed = true;
    }
    const int left = static_cast<int>(p->x) - r->w / 2;
    const int top = static_cast<int>(p->y) - r->h / 2;
    const WRAP_COPIES c = wrap_copies(p, r);
    if (left != p->last_x || top != p->last_y || changed)
        mark_places(p, r, left, top, c);
    if (!(p->property & PARTICLE_HIDDEN)) {
        if (p->property & PARTICLE_ADDITIVE) {
            // An invisible additive particle keeps its last place, so that
            // place stays marked until it is cleared on the screen.
            if (!draw_additive(dest, p, r, left, top, c))
                return;
        } else {
            draw_with_copies(left, top, c,
                             [&](int x, int y) { masked_blit(r, dest, 0, 0, x, y, r->w, r->h); });
        }
    }
    p->last_x = left;
    p->last_y = top;
}

void draw_particles(BITMAP *dest)
{
    for (int i = 0; i < NumParticles; i++)
        if (Particle[i])
            draw_particle(dest, Particle[i]);
}
