// Dirty-rectangle screen updater: marks, the band sweep, repaint and copy.
#include "drs.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

BITMAP *DRS_work = NULL;

static BITMAP *background = NULL; // borrowed; NULL: repaint with bg_colour
static int bg_colour = 0;
static int full_redraw = 0;     // the next update copies everything; set at a
                                // frame start, that start repaints everything
static int repaint_pending = 0; // the next frame start repaints everything,
                                // even after a full copy cleared full_redraw
static int double_buffer = 0;
static int vsync_on = 0;
static int offset_x = 0, offset_y = 0;

static int screen_w = 0, screen_h = 0; // the screen's size at DRS_init
static int *row_limit = NULL;          // screen_h entries, see build_row_limits
static DRS_SPAN *spans = NULL;         // screen_w entries, the sweep's scratch
static int capacity = 0;               // rectangles per list
static DRS_RECT *first_buffer = NULL;
static DRS_RECT *second_buffer = NULL;
static DRS_RECT *update_list = NULL;
static int update_count = 0;
static DRS_RECT *restore_list = NULL;
static int restore_count = 0;

static DRS_SEAM seam;
static int seam_on = 0;

static BITMAP *target_screen(void)
{
    return seam_on && seam.screen ? seam.screen : screen;
}

// The one place where the module paints: a fill of the work bitmap or a blit.
static void fill_work(int x, int y, int w, int h)
{
    if (seam_on && seam.hook)
        seam.hook(seam.user, DRS_SEAM_FILL, DRS_work, x, y, w, h);
    if (seam_on && seam.skip_paint)
        return;
    if (x == 0 && y == 0 && w == screen_w && h == screen_h)
        clear_to_color(DRS_work, bg_colour);
    else
        rectfill(DRS_work, x, y, x + w - 1, y + h - 1, bg_colour);
}

static void copy(BITMAP *src, BITMAP *dest, int sx, int sy, int dx, int dy, int w, int h)
{
    if (seam_on && seam.hook)
        seam.hook(seam.user, DRS_SEAM_BLIT, dest, dx, dy, w, h);
    if (seam_on && seam.skip_paint)
        return;
    blit(src, dest, sx, sy, dx, dy, w, h);
}

static void wait_retrace(void)
{
    if (seam_on) {
        if (seam.hook)
            seam.hook(seam.user, DRS_SEAM_VSYNC, NULL, 0, 0, 0, 0);
        return;
    }
    vsync();
}

void DRS_set_seam(const DRS_SEAM *s)
{
    seam_on = s != NULL;
    if (s)
        seam = *s;
}

template <class T>
static void release(T *&p)
{
    free(p);
    p = NULL;
}

void DRS_exit(void)
{
    if (DRS_work) {
        destroy_bitmap(DRS_work);
        DRS_work = NULL;
    }
    release(row_limit);
    release(spans);
    release(first_buffer);
    release(second_buffer);
    update_list = restore_list = NULL;
    update_count = restore_count = 0;
    capacity = 0;
    repaint_pending = 0;
}

// Entry y: the first row r below y whose line address is not above that of row
// r - 1, or the screen height. A band copied to the screen stops there, so its
// rows lie at strictly increasing addresses (the blit routines assume that).
static void build_row_limits(BITMAP *scr)
{
    int running = screen_h;
    row_limit[screen_h - 1] = screen_h;
    for (int y = screen_h - 2; y >= 0; y--) {
        if ((uintptr_t)scr->line[y] >= (uintptr_t)scr->line[y + 1])
            running = y + 1;
        row_limit[y] = running;
    }
}

int DRS_init(int n, BITMAP *bg, int colour)
{
    DRS_exit();
    if (n < 0 || n > INT_MAX / 2)
        return -1;
    BITMAP *scr = target_screen();
    // Headless there is no screen to size the module by.
    if (!scr || scr->w <= 0 || scr->h <= 0)
        return -1;
    screen_w = scr->w;
    screen_h = scr->h;
    capacity = 2 * n;
    // At least one entry, so that a capacity of 0 is not mistaken for a failure.
    size_t entries = capacity > 0 ? (size_t)capacity : 1;
    DRS_work = create_bitmap(screen_w, screen_h);
    row_limit = (int *)malloc(sizeof(int) * (size_t)screen_h);
    spans = (DRS_SPAN *)malloc(sizeof(DRS_SPAN) * (size_t)screen_w);
    first_buffer = (DRS_RECT *)malloc(sizeof(DRS_RECT) * entries);
    second_buffer = (DRS_RECT *)malloc(sizeof(DRS_RECT) * entries);
    if (!DRS_work || !row_limit || !spans || !first_buffer || !second_buffer) {
        DRS_exit();
        return -1;
    }
    background = bg;
    bg_colour = colour;
    offset_x = offset_y = 0;
    update_list = first_buffer;
    update_count = 0;
    restore_list = second_buffer;
    restore_count = 0;
    full_redraw = 1;
    repaint_pending = 0;
    build_row_limits(scr);
    return 0;
}

void DRS_set_background(BITMAP *bg, int colour)
{
    if (!DRS_work)
        return;
    if (background || bg || colour != bg_colour) {
        background = bg;
        bg_colour = colour;
        full_redraw = 1;
    }
}

void DRS_set_offset(int x, int y)
{
    if (!DRS_work || (x == offset_x && y == offset_y))
        return;
    offset_x = x;
    offset_y = y;
    if (background)
        full_redraw = 1;
}

// A repaint still pending from a refused mark stays: the restart empties the
// lists but not the work bitmap.
void DRS_restart(void)
{
    if (!DRS_work)
        return;
    update_list = first_buffer;
    update_count = 0;
    restore_list = second_buffer;
    restore_count = 0;
    offset_x = offset_y = 0;
    full_redraw = 1;
}

enum { SWEEP_REPAINT, SWEEP_COPY };

// Shared by the three marking calls: converts to work-bitmap coordinates and
// reports whether the mark overlaps the work bitmap and is to be kept. Worked
// in 64 bits, so that no position, size or offset can overflow; a kept mark's
// position then fits an int.
static int accept_mark(int *x, int *y, int w, int h)
{
    if (!DRS_work || double_buffer || w <= 0 || h <= 0)
        return 0;
    long long lx = (long long)*x - offset_x, ly = (long long)*y - offset_y;
    if (lx >= screen_w || lx + w <= 0 || ly >= screen_h || ly + h <= 0)
        return 0;
    *x = (int)lx;
    *y = (int)ly;
    return 1;
}

// A mark's end row and its columns, clipped to the work bitmap (as the
// library would clip the paint) and summed in 64 bits, so that a mark of any
// size gives sizes that fit an int.
static int end_row(const DRS_RECT *r)
{
    long long y1 = (long long)r->y + r->h;
    return y1 < screen_h ? (int)y1 : screen_h;
}

static DRS_SPAN columns(const DRS_RECT *r)
{
    long long x1 = (long long)r->x + r->w;
    DRS_SPAN s = {r->x > 0 ? r->x : 0, x1 < screen_w ? (int)x1 : screen_w};
    return s;
}

// Ordered by y, then x; compared rather than subtracted, so far-off marks
// cannot overflow the difference.
static int compare_rectangles(const void *a, const void *b)
{
    const DRS_RECT *ra = (const DRS_RECT *)a;
    const DRS_RECT *rb = (const DRS_RECT *)b;
    if (ra->y != rb->y)
        return ra->y < rb->y ? -1 : 1;
    if (ra->x != rb->x)
        return ra->x < rb->x ? -1 : 1;
    return 0;
}

static void swap_rectangles(DRS_RECT *a, DRS_RECT *b)
{
    DRS_RECT t = *a;
    *a = *b;
    *b = t;
}

static void paint_band(int mode, int count, int top, int bottom)
{
    int h = bottom - top;
    for (int i = 0; i < count; i++) {
        int x0 = spans[i].x0;
        int w = spans[i].x1 - x0;
        if (mode == SWEEP_COPY)
            copy(DRS_work, target_screen(), x0, top, x0, top, w, h);
        else if (background)
            copy(background, DRS_work, x0 + offset_x, top + offset_y, x0, top, w, h);
        else
            fill_work(x0, top, w, h);
    }
}

// Sweeps a list sorted by compare_rectangles from the top of the work bitmap
// down, band by band. A band ends where a rectangle covering it ends or the
// next one starts (and, copying to the screen, at a row whose line address
// does not rise); every rectangle covering it becomes a span, touching or
// overlapping spans merge, and the disjoint spans are painted, one paint
// each, before the next band. Finished rectangles are moved before p, so the
// ones still covering the next band stay ahead of every unscanned one.
static void sweep(DRS_RECT *list, int count, int mode)
{
    DRS_RECT *end = list + count;
    DRS_RECT *p = list;
    int previous_bottom = 0;
    while (p < end) {
        int top = p->y > previous_bottom ? p->y : previous_bottom;
        int bottom = end_row(p);
        if (top >= screen_h)
            return;
        if (mode == SWEEP_COPY && row_limit[top] < bottom)
            bottom = row_limit[top];
        DRS_RECT *q = p + 1;
        for (; q < end && q->y <= top; q++)
            if (end_row(q) < bottom)
                bottom = end_row(q);
        if (q < end && q->y < bottom)
            bottom = q->y;

        int n = 0;
        for (DRS_RECT *r = p; r < q; r++) {
            DRS_SPAN s = columns(r);
            for (int i = 0; i < n;) {
                if (s.x0 > spans[i].x1 || s.x1 < spans[i].x0) {
                    i++;
                    continue;
                }
                if (spans[i].x0 < s.x0)
                    s.x0 = spans[i].x0;
                if (spans[i].x1 > s.x1)
                    s.x1 = spans[i].x1;
                spans[i] = spans[--n];
            }
            spans[n++] = s;
            if (end_row(r) <= bottom) {
                if (r != p)
                    swap_rectangles(r, p);
                p++;
            }
        }
        paint_band(mode, n, top, bottom);
        previous_bottom = bottom;
    }
}

void DRS_start_frame(void)
{
    if (!DRS_work)
        return;
    if (full_redraw || repaint_pending) {
        if (background)
            copy(background, DRS_work, offset_x, offset_y, 0, 0, screen_w, screen_h);
        else
            fill_work(0, 0, screen_w, screen_h);
        restore_count = 0;
        // What was repainted reaches the screen whole at this frame's update.
        full_redraw = 1;
        repaint_pending = 0;
    } else {
        qsort(restore_list, (size_t)restore_count, sizeof(DRS_RECT), compare_rectangles);
        sweep(restore_list, restore_count, SWEEP_REPAINT);
    }
    // The areas just repainted must reach the screen this frame.
    DRS_RECT *buffer = restore_list;
    update_count = restore_count;
    restore_list = update_list;
    restore_count = 0;
    update_list = buffer;
}

static void append(DRS_RECT *list, int *count, int x, int y, int w, int h)
{
    DRS_RECT *r = &list[(*count)++];
    r->x = x;
    r->y = y;
    r->w = w;
    r->h = h;
}

// A mark that would have been repainted at the next frame start is refused
// because a list is full. A full redraw is to stand in for whatever the lists
// cannot describe, and a full copy at this frame's update is only half of one:
// it shows what the mark covers, but the next frame start would then repaint
// the listed marks alone, and what was drawn there (or the old background)
// would stay in the work bitmap and on the screen until a restart, up to a
// second in the game. So the refusal also leaves a repaint pending that the
// full copy does not clear, and the next frame is a full redraw: a whole
// repaint at its start, a whole copy at its update. Its marks are listed
// again as usual.
static void refuse_restored_mark(void)
{
    full_redraw = 1;
    repaint_pending = 1;
}

void DRS_add_rectangle(int x, int y, int w, int h)
{
    if (!accept_mark(&x, &y, w, h))
        return;
    if (update_count >= capacity || restore_count >= capacity) {
        refuse_restored_mark();
        return;
    }
    append(update_list, &update_count, x, y, w, h);
    append(restore_list, &restore_count, x, y, w, h);
}

void DRS_background_changed(int x, int y, int w, int h)
{
    if (!accept_mark(&x, &y, w, h))
        return;
    if (restore_count >= capacity)
        refuse_restored_mark();
    else
        append(restore_list, &restore_count, x, y, w, h);
}

// Its area needs no restoring, so a refused mark needs the full copy alone.
void DRS_buffer_changed(int x, int y, int w, int h)
{
    if (!accept_mark(&x, &y, w, h))
        return;
    if (update_count >= capacity)
        full_redraw = 1;
    else
        append(update_list, &update_count, x, y, w, h);
}

void DRS_update_screen(void)
{
    if (!DRS_work)
        return;
    if (full_redraw) {
        if (vsync_on)
            wait_retrace();
        copy(DRS_work, target_screen(), 0, 0, 0, 0, screen_w, screen_h);
        full_redraw = double_buffer;
    } else {
        qsort(update_list, (size_t)update_count, sizeof(DRS_RECT), compare_rectangles);
        if (vsync_on)
            wait_retrace();
        sweep(update_list, update_count, SWEEP_COPY);
    }
    update_count = 0;
}

void DRS_use_double_buffer(int on)
{
    if (!on && !double_buffer)
        return;
    double_buffer = on;
    if (!DRS_work)
        return;
    update_count = restore_count = 0;
    full_redraw = 1;
}

void DRS_wait_for_vsync(int on)
{
    vsync_on = on;
}
