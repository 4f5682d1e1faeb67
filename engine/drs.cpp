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
struct START {          // a clipped rectangle; ordered by key within a group swept by bands
    uint64_t key;       // first row << 32 | first column
    int x1, y1;         // end column and end row
};
struct ACTIVE {         // a rectangle covering the current band
    int x0, x1, y1;
};
struct OPEN {           // a span of the current band and the row its paint starts at
    int x0, x1, top;
};
static START *starts = NULL;       // capacity entries, in order of first row
static START *unsorted = NULL;     // capacity entries; also a group gathered for its sweep
static START *gathered = NULL;     // capacity entries: a joined group in order of first row
static int *row_start = NULL;      // screen_h + 2 entries: counting sort by first row
static int *next_member = NULL;    // capacity entries: a group's next mark, or -1
struct GROUP {          // marks that may share a span or a growing paint
    int x0, x1, y1;     // their bounding box (its first row is its first mark's)
    int first, last;    // its marks, linked through next_member
    int count;
    int joined;         // non-zero once two groups were joined: the list is runs,
                        //   each in order of first row
};
static GROUP *open_groups = NULL;  // capacity entries: groups a later mark can still join
static ACTIVE *active = NULL;      // capacity entries, ordered by first column
static ACTIVE *next_active = NULL; //   and the same, being rebuilt
static OPEN *open_spans = NULL;    // screen_w entries: paints still growing
static OPEN *next_spans = NULL;    //   and the same, being rebuilt
static START *ends = NULL;         // capacity entries: a group ordered by end row
static int *row_at = NULL;         // screen_h + 2 entries
static int *column_count = NULL;   // screen_w entries: marks covering each column,
static uint64_t *covered = NULL;   //   and a bit for each covered one; both all 0
                                   //   between sweeps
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
    release(starts);
    release(unsorted);
    release(gathered);
    release(ends);
    release(row_at);
    release(column_count);
    release(covered);
    release(row_start);
    release(next_member);
    release(open_groups);
    release(active);
    release(next_active);
    release(open_spans);
    release(next_spans);
    release(first_buffer);
    release(second_buffer);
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
    gathered = (START *)malloc(sizeof(START) * entries);
    ends = (START *)malloc(sizeof(START) * entries);
    row_at = (int *)malloc(sizeof(int) * ((size_t)screen_h + 2));
    column_count = (int *)calloc((size_t)screen_w, sizeof(int));
    covered = (uint64_t *)calloc((size_t)(screen_w + 63) / 64, sizeof(uint64_t));
    row_start = (int *)malloc(sizeof(int) * ((size_t)screen_h + 2));
    next_member = (int *)malloc(sizeof(int) * entries);
    open_groups = (GROUP *)malloc(sizeof(GROUP) * entries);
    active = (ACTIVE *)malloc(sizeof(ACTIVE) * entries);
    next_active = (ACTIVE *)malloc(sizeof(ACTIVE) * entries);
    open_spans = (OPEN *)malloc(sizeof(OPEN) * (size_t)screen_w);
    next_spans = (OPEN *)malloc(sizeof(OPEN) * (size_t)screen_w);
    if (!DRS_work || !row_limit || !first_buffer || !second_buffer || !starts || !unsorted || !gathered || !ends || !row_at || !column_count || !covered || !row_start ||
        !next_member || !open_groups || !active ||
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

// Clips the list to the work bitmap into `starts`, ordered by first row (a
// counting sort, stable).
static void order_starts(const DRS_RECT *list, int count)
{
    memset(row_start, 0, sizeof(int) * (size_t)(screen_h + 1));
    for (int i = 0; i < count; i++) {
        const DRS_RECT *r = &list[i];
        int x0 = r->x > 0 ? r->x : 0;
        int y0 = r->y > 0 ? r->y : 0;
        unsorted[i].key = (uint64_t)(uint32_t)y0 << 32 | (uint32_t)x0;
        unsorted[i].x1 = end_column(r);
        unsorted[i].y1 = end_row(r);
        row_start[y0 + 1]++;
    }
    for (int y = 1; y <= screen_h; y++)
        row_start[y] += row_start[y - 1];
    for (int i = 0; i < count; i++)
        starts[row_start[(int)(unsorted[i].key >> 32)]++] = unsorted[i];
}

// The paints still growing, and the next band's, being built by carry_span.
static int open_count = 0, open_at = 0, next_count = 0;

// One span of the band starting at row y, in column order: it carries on the
// open paint with the same columns (unless the band is cut from the one
// above), and every open paint left of it is finished at y.
static void carry_span(int x0, int x1, int y, int cut, int mode)
{
    while (open_at < open_count && open_spans[open_at].x0 < x0) {
        paint(mode, open_spans[open_at].x0, open_spans[open_at].x1, open_spans[open_at].top, y);
        open_at++;
    }
    int top = y;
    if (!cut && open_at < open_count && open_spans[open_at].x0 == x0 && open_spans[open_at].x1 == x1)
        top = open_spans[open_at++].top;
    next_spans[next_count++] = {x0, x1, top};
}

// Finishes the open paints the band starting at row y did not carry on, and
// makes its spans the open ones.
static void end_band(int y, int mode)
{
    for (; open_at < open_count; open_at++)
        paint(mode, open_spans[open_at].x0, open_spans[open_at].x1, open_spans[open_at].top, y);
    std::swap(open_spans, next_spans);
    open_count = next_count;
    open_at = next_count = 0;
}

// Sweeps a group over the rows where one of its marks starts or ends (and,
// copying to the screen, where a row cut falls inside a mark), merging the
// marks covering each band, kept in column order, in one pass.
static void sweep_merging(const START *group, int count, int mode)
{
    int s = 0, active_count = 0;
    int y = (int)(group[0].key >> 32);
    int cuts = mode == SWEEP_COPY && row_cuts;
    for (;;) {
        int cut = cuts && y > 0 && row_limit[y - 1] == y;
        int next_end = INT_MAX, m = 0, i = 0;
        int have = 0, cx0 = 0, cx1 = 0;
        for (;;) {
            ACTIVE e;
            if (s < count && (int)(group[s].key >> 32) == y &&
                (i == active_count || (int)(uint32_t)group[s].key <= active[i].x0)) {
                e = {(int)(uint32_t)group[s].key, group[s].x1, group[s].y1};
                s++;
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
                carry_span(cx0, cx1, y, cut, mode);
            cx0 = e.x0;
            cx1 = e.x1;
            have = 1;
        }
        if (have)
            carry_span(cx0, cx1, y, cut, mode);
        end_band(y, mode);
        std::swap(active, next_active);
        active_count = m;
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

// Adds a mark's columns to the counts; non-zero when a column became covered.
static int cover_columns(int x0, int x1)
{
    for (int x = x0; x < x1; x++)
        column_count[x]++;
    int changed = 0, w0 = x0 >> 6, w1 = (x1 - 1) >> 6;
    for (int w = w0; w <= w1; w++) {
        uint64_t m = ~0ULL;
        if (w == w0)
            m &= ~0ULL << (x0 & 63);
        if (w == w1)
            m &= ~0ULL >> (63 - ((x1 - 1) & 63));
        changed |= (covered[w] & m) != m;
        covered[w] |= m;
    }
    return changed;
}

// Takes a mark's columns from the counts; non-zero when a column became free.
static int uncover_columns(int x0, int x1)
{
    int freed = 0;
    for (int x = x0; x < x1; x++)
        freed |= --column_count[x] == 0;
    if (freed)
        for (int x = x0; x < x1; x++)
            covered[x >> 6] &= ~((uint64_t)(column_count[x] == 0) << (x & 63));
    return freed;
}

// The band starting at row y, where columns c0 to c1 - 1 may have changed.
// The open paints wholly left or right of them, with a free column between,
// are not affected and carry on as they are; the runs of covered columns in
// between (widened to the paints that reach into the change) are the band's
// new spans there. Each set bit of v ^ (v << 1) is a column where a run
// starts or ends.
static void covered_spans(int c0, int c1, int y, int mode)
{
    int a = 0;
    while (a < open_count && open_spans[a].x1 < c0)
        a++;
    int b = a;
    while (b < open_count && open_spans[b].x0 <= c1)
        b++;
    if (b > a) {
        c0 = std::min(c0, open_spans[a].x0);
        c1 = std::max(c1, open_spans[b - 1].x1);
    }
    memcpy(next_spans, open_spans, sizeof(OPEN) * (size_t)a);
    next_count = a;
    open_at = a;
    int inside = 0, start = 0;
    uint64_t carry = 0;
    int w0 = c0 >> 6, w1 = (c1 - 1) >> 6;
    for (int w = w0; w <= w1; w++) {
        uint64_t v = covered[w];
        if (w == w0)
            v &= ~0ULL << (c0 & 63);
        if (w == w1)
            v &= ~0ULL >> (63 - ((c1 - 1) & 63));
        uint64_t edges = v ^ ((v << 1) | carry);
        carry = v >> 63;
        while (edges) {
            int x = w * 64 + __builtin_ctzll(edges);
            edges &= edges - 1;
            if (inside)
                carry_span(start, x, y, 0, mode);
            else
                start = x;
            inside = !inside;
        }
    }
    if (inside)
        carry_span(start, (w1 + 1) * 64, y, 0, mode);
    for (; open_at < b; open_at++)
        paint(mode, open_spans[open_at].x0, open_spans[open_at].x1, open_spans[open_at].top, y);
    memcpy(next_spans + next_count, open_spans + b, sizeof(OPEN) * (size_t)(open_count - b));
    next_count += open_count - b;
    std::swap(open_spans, next_spans);
    open_count = next_count;
    open_at = next_count = 0;
}

// Sweeps a large group with a count of covering marks per column: a mark
// adds to or takes from the counts of its own columns only, and at a row
// where a column became covered or free only the spans around the marks
// that changed it are read again. A mark that starts or ends inside others
// costs its width and no band. Not for copies that row cuts divide. The
// group must be in order of first row.
static void sweep_counting(const START *group, int count, int mode)
{
    memset(row_at, 0, sizeof(int) * (size_t)(screen_h + 2));
    for (int i = 0; i < count; i++)
        row_at[group[i].y1 + 1]++;
    for (int y = 1; y <= screen_h + 1; y++)
        row_at[y] += row_at[y - 1];
    for (int i = 0; i < count; i++)
        ends[row_at[group[i].y1]++] = group[i];
    int s = 0, e = 0;
    while (e < count) {
        int y = ends[e].y1;
        if (s < count && (int)(group[s].key >> 32) < y)
            y = (int)(group[s].key >> 32);
        int c0 = INT_MAX, c1 = 0;
        for (; e < count && ends[e].y1 == y; e++) {
            int x0 = (int)(uint32_t)ends[e].key, x1 = ends[e].x1;
            if (uncover_columns(x0, x1)) {
                c0 = std::min(c0, x0);
                c1 = std::max(c1, x1);
            }
        }
        for (; s < count && (int)(group[s].key >> 32) == y; s++) {
            int x0 = (int)(uint32_t)group[s].key, x1 = group[s].x1;
            if (cover_columns(x0, x1)) {
                c0 = std::min(c0, x0);
                c1 = std::max(c1, x1);
            }
        }
        if (c0 < c1)
            covered_spans(c0, c1, y, mode);
    }
}

// Groups of more marks than this go through the column counts, unless row
// cuts divide their copies.
enum { COUNTING_GROUP = 32 };

static bool start_order(const START &a, const START &b)
{
    return a.key < b.key;
}

// Paints a group no later mark can join. A large group is swept by column
// counts, which need its marks in order of first row only (a mark listed
// twice merely counts twice); the others are put in order of first row and
// then first column, and a place marked twice (a mover erasing last frame's
// place, which the restore list holds too) is swept once.
static void finish_group(const GROUP *g, int mode, int alone_whole)
{
    if (g->count == 1 && alone_whole) {
        const START *m = &starts[g->first];
        paint(mode, (int)(uint32_t)m->key, m->x1, (int)(m->key >> 32), m->y1);
        return;
    }
    int n = 0;
    for (int i = g->first; i >= 0; i = next_member[i])
        unsorted[n++] = starts[i];
    if (n > COUNTING_GROUP && alone_whole) {
        // Joined groups are runs in order of first row, one after another.
        if (g->joined) {
            memset(row_start, 0, sizeof(int) * (size_t)(screen_h + 1));
            for (int i = 0; i < n; i++)
                row_start[(int)(unsorted[i].key >> 32) + 1]++;
            for (int y = 1; y <= screen_h; y++)
                row_start[y] += row_start[y - 1];
            for (int i = 0; i < n; i++)
                gathered[row_start[(int)(unsorted[i].key >> 32)]++] = unsorted[i];
            sweep_counting(gathered, n, mode);
        } else {
            sweep_counting(unsorted, n, mode);
        }
        return;
    }
    if (g->joined && n > COUNTING_GROUP) {
        std::sort(unsorted, unsorted + n, start_order);
    } else {
        // Mostly in order already: only marks sharing a first row, or a few
        // joined runs, move.
        for (int i = 1; i < n; i++) {
            START e = unsorted[i];
            int j = i;
            for (; j > 0 && unsorted[j - 1].key > e.key; j--)
                unsorted[j] = unsorted[j - 1];
            unsorted[j] = e;
        }
    }
    int kept = 1;
    for (int i = 1; i < n; i++) {
        const START &last = unsorted[kept - 1];
        if (unsorted[i].key != last.key || unsorted[i].x1 != last.x1 || unsorted[i].y1 != last.y1)
            unsorted[kept++] = unsorted[i];
    }
    if (kept == 1 && alone_whole)
        paint(mode, (int)(uint32_t)unsorted->key, unsorted->x1, (int)(unsorted->key >> 32), unsorted->y1);
    else
        sweep_merging(unsorted, kept, mode);
}

// Paints the union of a list of rectangles, each pixel of it once, clipped to
// the work bitmap. Bands start at the rows where a rectangle starts or ends
// (and, copying to the screen, at every row whose line address is not above
// the one before, so that no paint to the screen crosses it); each band's
// spans are disjoint and at least one column apart. A span is not painted at
// the end of its band: while the next band holds a span with the same columns
// the paint grows downward, so a mark cut into bands by its neighbours' edges
// is still one blit (each blit to the X11 screen is one request to the
// server).
//
// The marks are split into groups and each group is swept on its own over
// its own edges, so the cost follows the number of marks and of their edges,
// not the number of rows, and a star does not cut the bands of a sprite
// across the screen. Marks of different groups never share a span or a
// growing paint: a mark joins every group whose bounding box it overlaps or
// touches (no free column or row between them). Taken in order of first row,
// a group whose last row lies above the next mark's first row is complete
// and is painted at once, so only the groups open at the current row are
// compared with each mark; a mark alone in its group is one paint of its own
// size.
static void sweep(const DRS_RECT *list, int count, int mode)
{
    if (count == 0)
        return;
    order_starts(list, count);
    // A mark alone needs no sweep, unless a copy to the screen must be cut.
    int alone_whole = !(mode == SWEEP_COPY && row_cuts);
    int open = 0;
    for (int i = 0; i < count; i++) {
        int x0 = (int)(uint32_t)starts[i].key, y0 = (int)(starts[i].key >> 32);
        int x1 = starts[i].x1, y1 = starts[i].y1;
        int joined = -1;
        for (int g = 0; g < open;) {
            GROUP *o = &open_groups[g];
            // Most groups neither end above nor touch the mark: one branch.
            unsigned ended = o->y1 < y0;
            unsigned touches = (unsigned)(x0 <= o->x1) & (unsigned)(o->x0 <= x1);
            if (!(ended | touches)) {
                g++;
                continue;
            }
            if (ended) {
                finish_group(o, mode, alone_whole);
            } else if (joined < 0) {
                joined = g++;
                continue;
            } else {
                GROUP *into = &open_groups[joined];
                next_member[into->last] = o->first;
                into->last = o->last;
                into->count += o->count;
                into->joined = 1;
                into->x0 = std::min(into->x0, o->x0);
                into->x1 = std::max(into->x1, o->x1);
                into->y1 = std::max(into->y1, o->y1);
            }
            // Group g is finished or joined: the last open group takes its place.
            if (--open == joined)
                joined = g;
            open_groups[g] = open_groups[open];
        }
        next_member[i] = -1;
        if (joined < 0) {
            open_groups[open++] = {x0, x1, y1, i, i, 1, 0};
            continue;
        }
        GROUP *o = &open_groups[joined];
        next_member[o->last] = i;
        o->last = i;
        o->count++;
        o->x0 = std::min(o->x0, x0);
        o->x1 = std::max(o->x1, x1);
        o->y1 = std::max(o->y1, y1);
    }
    for (int g = 0; g < open; g++)
        finish_group(&open_groups[g], mode, alone_whole);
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
