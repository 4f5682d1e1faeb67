// Dirty-rectangle screen updater: marks, the band sweep, repaint and copy.
#include "drs.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

BITMAP *DRS_work = NULL;

static BITMAP *background = NULL; // borrowed; NULL: repaint with bg_colour
static int bg_colour = 0;
static int full_redraw = 0;
static int double_buffer = 0;
static int vsync_on = 0;
static int offset_x = 0, offset_y = 0;

static int screen_w = 0, screen_h = 0; // the screen's size at DRS_init
static int *row_limit = NULL;          // screen_h entries, see build_row_limits
static int row_cuts = 0;               // some entry of row_limit is below screen_h

// The sweep's scratch space, allocated by DRS_init.
struct START {          // a clipped rectangle, ordered by (first row, first column)
    uint64_t key;       // first row << 32 | first column
    int x1, y1;         // end column and end row
};
struct ACTIVE {         // a rectangle covering the current band
    int x0, x1, y1;
};
struct OPEN {           // a span of the current band and the row its paint starts at
    int x0, x1, top;
};
static START *starts = NULL;       // capacity entries
static START *unsorted = NULL;     // capacity entries
enum { ROW_GROUP_SHIFT = 0 };      // rows per group of the counting sort: 1
static int *group_at = NULL;       // capacity + 2 entries, at least the row groups
static int *group_of = NULL;       // capacity entries: union-find parents
static int *group_label = NULL;    // capacity entries
enum { CELL_SHIFT = 5 };           // the grid that finds neighbouring marks
static int grid_w = 0, grid_h = 0;
static int *cell_owner = NULL;     // grid_w * grid_h entries: a mark in the cell, or -1
static ACTIVE *active = NULL;      // capacity entries, ordered by first column
static ACTIVE *next_active = NULL; //   and the same, being rebuilt
static OPEN *open_spans = NULL;    // screen_w entries: paints still growing
static OPEN *next_spans = NULL;    //   and the same, being rebuilt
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

void DRS_exit(void)
{
    if (DRS_work) {
        destroy_bitmap(DRS_work);
        DRS_work = NULL;
    }
    free(row_limit);
    row_limit = NULL;
    free(starts);
    free(unsorted);
    free(group_at);
    free(group_of);
    free(group_label);
    free(cell_owner);
    unsorted = NULL;
    group_at = group_of = group_label = cell_owner = NULL;
    free(active);
    free(next_active);
    free(open_spans);
    free(next_spans);
    starts = NULL;
    active = next_active = NULL;
    open_spans = next_spans = NULL;
    free(first_buffer);
    first_buffer = NULL;
    free(second_buffer);
    second_buffer = NULL;
    update_list = restore_list = NULL;
    update_count = restore_count = 0;
    capacity = 0;
}

// Entry y: the first row r below y whose line address is not above that of row
// r - 1, or the screen height. A band copied to the screen stops there, so its
// rows lie at strictly increasing addresses (the blit routines assume that).
static void build_row_limits(BITMAP *scr)
{
    int running = screen_h;
    row_limit[screen_h - 1] = screen_h;
    row_cuts = 0;
    for (int y = screen_h - 2; y >= 0; y--) {
        if ((uintptr_t)scr->line[y] >= (uintptr_t)scr->line[y + 1])
            running = y + 1;
        row_cuts |= running < screen_h;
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
    first_buffer = (DRS_RECT *)malloc(sizeof(DRS_RECT) * entries);
    second_buffer = (DRS_RECT *)malloc(sizeof(DRS_RECT) * entries);
    starts = (START *)malloc(sizeof(START) * entries);
    unsorted = (START *)malloc(sizeof(START) * entries);
    size_t row_groups = (size_t)(screen_h >> ROW_GROUP_SHIFT) + 2;
    group_at = (int *)malloc(sizeof(int) * std::max(entries + 2, row_groups));
    group_of = (int *)malloc(sizeof(int) * entries);
    group_label = (int *)malloc(sizeof(int) * entries);
    grid_w = ((screen_w - 1) >> CELL_SHIFT) + 1;
    grid_h = ((screen_h - 1) >> CELL_SHIFT) + 1;
    cell_owner = (int *)malloc(sizeof(int) * (size_t)grid_w * (size_t)grid_h);
    active = (ACTIVE *)malloc(sizeof(ACTIVE) * entries);
    next_active = (ACTIVE *)malloc(sizeof(ACTIVE) * entries);
    open_spans = (OPEN *)malloc(sizeof(OPEN) * (size_t)screen_w);
    next_spans = (OPEN *)malloc(sizeof(OPEN) * (size_t)screen_w);
    if (!DRS_work || !row_limit || !first_buffer || !second_buffer || !starts || !unsorted || !group_at ||
        !group_of || !group_label || !cell_owner || !active ||
        !next_active || !open_spans || !next_spans) {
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

static void paint(int mode, int x0, int x1, int top, int bottom)
{
    int w = x1 - x0, h = bottom - top;
    if (mode == SWEEP_COPY)
        copy(DRS_work, target_screen(), x0, top, x0, top, w, h);
    else if (background)
        copy(background, DRS_work, x0 + offset_x, top + offset_y, x0, top, w, h);
    else
        fill_work(x0, top, w, h);
}

// Shared by the three marking calls: converts to work-bitmap coordinates and
// reports whether the mark overlaps the work bitmap and is to be kept. Worked
// in 64 bits, so that no position, size or offset can overflow; a kept mark's
// position then fits an int, and the sweep adds sizes in 64 bits as well.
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

// The clipped end column and end row of a rectangle.
static int end_column(const DRS_RECT *r)
{
    long long x1 = (long long)r->x + r->w;
    return x1 < screen_w ? (int)x1 : screen_w;
}

static int end_row(const DRS_RECT *r)
{
    long long y1 = (long long)r->y + r->h;
    return y1 < screen_h ? (int)y1 : screen_h;
}

// Clips the list to the work bitmap into `starts`, ordered by first row and
// then first column. A counting sort by groups of eight rows puts every
// rectangle within a few places of its own, and an insertion sort finishes
// the order: cheaper than a comparison sort for the hundreds of marks a frame
// holds, and with no allocation.
static void order_starts(const DRS_RECT *list, int count)
{
    int groups = (screen_h >> ROW_GROUP_SHIFT) + 1;
    memset(group_at, 0, sizeof(int) * (size_t)(groups + 1));
    for (int i = 0; i < count; i++) {
        const DRS_RECT *r = &list[i];
        int x0 = r->x > 0 ? r->x : 0;
        int y0 = r->y > 0 ? r->y : 0;
        unsorted[i].key = (uint64_t)(uint32_t)y0 << 32 | (uint32_t)x0;
        unsorted[i].x1 = end_column(r);
        unsorted[i].y1 = end_row(r);
        group_at[(y0 >> ROW_GROUP_SHIFT) + 1]++;
    }
    for (int g = 1; g <= groups; g++)
        group_at[g] += group_at[g - 1];
    for (int i = 0; i < count; i++)
        starts[group_at[(int)(unsorted[i].key >> (32 + ROW_GROUP_SHIFT))]++] = unsorted[i];
    for (int i = 1; i < count; i++) {
        START e = starts[i];
        int j = i;
        for (; j > 0 && starts[j - 1].key > e.key; j--)
            starts[j] = starts[j - 1];
        starts[j] = e;
    }
}

// Paints the union of a list of rectangles, each pixel of it once, clipped to
// the work bitmap. A band starts at every row where a rectangle starts or ends
// (and, copying to the screen, at every row whose line address is not above
// the one before, so that no paint to the screen crosses it); only those rows
// are visited. The rectangles covering the band are kept ordered by first
// column, so one merging pass over them, taking in the ones that start at
// the band's top and dropping the ones that ended there, yields the band's
// disjoint spans left to right, at least one column apart. A span is not
// painted at the end of its band: while the next band holds a span with the
// same columns the paint grows downward, so a mark cut into bands by its
// neighbours' edges is still one blit (each blit to the X11 screen is one
// request to the server). The cost follows the number of rectangles and band
// edges, not the number of rows.
static void sweep_group(const START *group, int count, int mode)
{
    int s = 0, active_count = 0, open_count = 0;
    int y = (int)(group[0].key >> 32);
    int cuts = mode == SWEEP_COPY && row_cuts;
    for (;;) {
        int cut = cuts && y > 0 && row_limit[y - 1] == y;
        int next_end = INT_MAX, next_count = 0, k = 0, m = 0, i = 0;
        int have = 0, cx0 = 0, cx1 = 0;
        // Ends one span of this band: it carries on the open paint with the
        // same columns, and every open paint left of it is finished.
        auto end_span = [&]() {
            while (k < open_count && open_spans[k].x0 < cx0) {
                paint(mode, open_spans[k].x0, open_spans[k].x1, open_spans[k].top, y);
                k++;
            }
            int top = y;
            if (!cut && k < open_count && open_spans[k].x0 == cx0 && open_spans[k].x1 == cx1)
                top = open_spans[k++].top;
            next_spans[next_count++] = {cx0, cx1, top};
        };
        for (;;) {
            ACTIVE e;
            if (s < count && (int)(group[s].key >> 32) == y &&
                (i == active_count || (int)(uint32_t)group[s].key <= active[i].x0)) {
                e = {(int)(uint32_t)group[s].key, group[s].x1, group[s].y1};
                s++;
                // A place marked twice (the previous frame's mark and this
                // frame's erase of it) needs to be merged only once.
                if (s >= 2 && group[s - 2].key == group[s - 1].key && group[s - 2].x1 == e.x1 &&
                    group[s - 2].y1 == e.y1)
                    continue;
            } else if (i < active_count) {
                e = active[i++];
                if (e.y1 <= y)
                    continue;
            } else {
                break;
            }
            next_active[m++] = e;
            next_end = e.y1 < next_end ? e.y1 : next_end;
            if (have && e.x0 <= cx1) {
                cx1 = e.x1 > cx1 ? e.x1 : cx1;
                continue;
            }
            if (have)
                end_span();
            cx0 = e.x0;
            cx1 = e.x1;
            have = 1;
        }
        if (have)
            end_span();
        for (; k < open_count; k++)
            paint(mode, open_spans[k].x0, open_spans[k].x1, open_spans[k].top, y);
        std::swap(active, next_active);
        std::swap(open_spans, next_spans);
        active_count = m;
        open_count = next_count;
        int bottom = next_end;
        if (s < count && (int)(group[s].key >> 32) < bottom)
            bottom = (int)(group[s].key >> 32);
        if (bottom == INT_MAX)
            break;
        if (cuts && active_count && row_limit[y] < bottom)
            bottom = row_limit[y];
        y = bottom;
    }
}

static int find_root(int i)
{
    while (group_of[i] != i) {
        group_of[i] = group_of[group_of[i]];
        i = group_of[i];
    }
    return i;
}

// Splits the ordered `starts` into groups, each kept in order, in `unsorted`;
// group g is entries group_at[g] to group_at[g + 1] - 1. Returns the number of
// groups. Two rectangles with no free column or no free row between them fall
// into one group (so do, now and then, two close ones that share a cell of
// the grid); rectangles of different groups never share a span or a growing
// paint, so each group can be swept on its own, and a mark alone in its group
// is one paint of its own size. The grid of 32-pixel cells finds the
// neighbours without comparing every pair.
static int group_starts(int count)
{
    memset(cell_owner, 0xff, sizeof(int) * (size_t)grid_w * (size_t)grid_h);
    for (int i = 0; i < count; i++) {
        group_of[i] = i;
        int x0 = (int)(uint32_t)starts[i].key, y0 = (int)(starts[i].key >> 32);
        // The end column and row count too: a mark starting there touches.
        int x1 = starts[i].x1 < screen_w ? starts[i].x1 : screen_w - 1;
        int y1 = starts[i].y1 < screen_h ? starts[i].y1 : screen_h - 1;
        for (int cy = y0 >> CELL_SHIFT; cy <= y1 >> CELL_SHIFT; cy++)
            for (int cx = x0 >> CELL_SHIFT; cx <= x1 >> CELL_SHIFT; cx++) {
                int *owner = &cell_owner[cy * grid_w + cx];
                if (*owner < 0) {
                    *owner = i;
                    continue;
                }
                int a = find_root(i), b = find_root(*owner);
                // The root is the group's first entry, so labels follow the order.
                if (a < b)
                    group_of[b] = a;
                else if (b < a)
                    group_of[a] = b;
            }
    }
    int groups = 0;
    for (int i = 0; i < count; i++) {
        int root = find_root(i);
        group_label[i] = root == i ? groups++ : group_label[root];
    }
    memset(group_at, 0, sizeof(int) * (size_t)(groups + 1));
    for (int i = 0; i < count; i++)
        group_at[group_label[i] + 1]++;
    for (int g = 1; g <= groups; g++)
        group_at[g] += group_at[g - 1];
    for (int i = 0; i < count; i++)
        unsorted[group_at[group_label[i]]++] = starts[i];
    for (int g = groups; g > 0; g--)
        group_at[g] = group_at[g - 1];
    group_at[0] = 0;
    return groups;
}

static void sweep(const DRS_RECT *list, int count, int mode)
{
    if (count == 0)
        return;
    order_starts(list, count);
    int groups = group_starts(count);
    // A mark alone needs no sweep, unless a copy to the screen must be cut.
    int alone_whole = !(mode == SWEEP_COPY && row_cuts);
    for (int g = 0; g < groups; g++) {
        const START *first = unsorted + group_at[g];
        int n = group_at[g + 1] - group_at[g];
        if (n == 1 && alone_whole)
            paint(mode, (int)(uint32_t)first->key, first->x1, (int)(first->key >> 32), first->y1);
        else
            sweep_group(first, n, mode);
    }
}

void DRS_start_frame(void)
{
    if (!DRS_work)
        return;
    if (full_redraw) {
        if (background)
            copy(background, DRS_work, offset_x, offset_y, 0, 0, screen_w, screen_h);
        else
            fill_work(0, 0, screen_w, screen_h);
        restore_count = 0;
    } else {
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

void DRS_add_rectangle(int x, int y, int w, int h)
{
    if (!accept_mark(&x, &y, w, h))
        return;
    if (update_count >= capacity || restore_count >= capacity) {
        full_redraw = 1;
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
        full_redraw = 1;
    else
        append(restore_list, &restore_count, x, y, w, h);
}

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
