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

// The sweep's scratch space, one block carved into these arrays by DRS_init.
static void *scratch = NULL;
static int mask_words = 0;         // 64-column words per bit row
static uint64_t *band_mask = NULL; // screen_h bit rows of mask_words words, kept 0
static DRS_SPAN *spans = NULL;     // screen_w entries: the spans of one band
static DRS_SPAN *open_spans = NULL; // screen_w entries: paints still growing
static int *open_tops = NULL;       //   and the row each one starts at
static DRS_SPAN *next_spans = NULL; // the same two, being rebuilt
static int *next_tops = NULL;
static int *band_of_row = NULL;         // screen_h + 1 entries
static int *band_top = NULL;            // screen_h + 1 entries
static int *band_lo = NULL;             // screen_h entries: the first and
static int *band_hi = NULL;             //   last word of a band holding bits
static unsigned char *band_edge = NULL; // screen_h + 9 entries, kept all 0
static unsigned char *band_cut = NULL;  // screen_h entries: no paint continues
                                        //   into the band from above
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
    free(scratch);
    scratch = NULL;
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

// One block for the sweep's arrays, sized by screen_w and screen_h, the bit
// rows first so that they lie 8-byte aligned.
static void *alloc_scratch(void)
{
    size_t w = (size_t)screen_w, h = (size_t)screen_h;
    mask_words = (screen_w + 63) / 64;
    size_t masks = sizeof(uint64_t) * (size_t)mask_words * h;
    size_t span_arrays = sizeof(DRS_SPAN) * w * 3;
    size_t ints = sizeof(int) * (w * 2 + (h + 1) * 2 + h * 2);
    unsigned char *block = (unsigned char *)calloc(1, masks + span_arrays + ints + h + 9 + h);
    if (!block)
        return NULL;
    unsigned char *at = block;
    band_mask = (uint64_t *)at;
    at += masks;
    spans = (DRS_SPAN *)at;
    open_spans = spans + w;
    next_spans = open_spans + w;
    at += span_arrays;
    open_tops = (int *)at;
    next_tops = open_tops + w;
    band_of_row = next_tops + w;
    band_top = band_of_row + h + 1;
    band_lo = band_top + h + 1;
    band_hi = band_lo + h;
    at += ints;
    band_edge = at;
    band_cut = band_edge + h + 9;
    return block;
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
    scratch = alloc_scratch();
    first_buffer = (DRS_RECT *)malloc(sizeof(DRS_RECT) * entries);
    second_buffer = (DRS_RECT *)malloc(sizeof(DRS_RECT) * entries);
    if (!DRS_work || !row_limit || !scratch || !first_buffer || !second_buffer) {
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

// Cuts the clipped rows of the list into bands: a new band starts at every
// rectangle's first row, after its last row, and (copying to the screen) at
// every row whose line address is not above the one before, so that no paint
// to the screen crosses such a row. Returns the number of bands, which cover
// the rows from *first_row down to the last row any rectangle covers.
// band_of_row is set only at the rows where bands start, and at that last row.
static int cut_bands(const DRS_RECT *list, int count, int mode, int *first_row)
{
    int ymin = screen_h, ymax = 0;
    for (const DRS_RECT *r = list; r < list + count; r++) {
        int y0 = r->y > 0 ? r->y : 0;
        int y1 = end_row(r);
        band_edge[y0] = 1;
        band_edge[y1] = 1;
        ymin = y0 < ymin ? y0 : ymin;
        ymax = y1 > ymax ? y1 : ymax;
    }
    band_edge[ymax] = 0;
    if (mode == SWEEP_COPY && row_cuts)
        for (int y = ymin + 1; y < ymax; y++)
            if (row_limit[y - 1] == y)
                band_edge[y] |= 2;
    // Rows without an edge are skipped eight at a time (the array has room
    // for a whole word past its end).
    int bands = 0;
    for (int y = ymin; y < ymax;) {
        uint64_t word;
        memcpy(&word, band_edge + y, sizeof word);
        if (!word) {
            y += 8;
            continue;
        }
        y += __builtin_ctzll(word) >> 3;
        if (y >= ymax)
            break;
        band_top[bands] = y;
        band_cut[bands] = band_edge[y] >> 1;
        band_lo[bands] = mask_words;
        band_hi[bands] = -1;
        band_of_row[y] = bands++;
        band_edge[y++] = 0;
    }
    band_top[bands] = ymax;
    band_of_row[ymax] = bands;
    *first_row = ymin;
    return bands;
}

// Sets the clipped columns of every rectangle in the bit row of each band it
// covers, and widens each band's range of words that hold bits.
static void fill_band_masks(const DRS_RECT *list, int count)
{
    for (const DRS_RECT *r = list; r < list + count; r++) {
        int x0 = r->x > 0 ? r->x : 0;
        int x1 = end_column(r);
        int y0 = r->y > 0 ? r->y : 0;
        int y1 = end_row(r);
        int w0 = x0 >> 6, w1 = (x1 - 1) >> 6;
        uint64_t m0 = ~0ULL << (x0 & 63);
        uint64_t m1 = ~0ULL >> (63 - ((x1 - 1) & 63));
        int b = band_of_row[y0], last = band_of_row[y1] - 1;
        uint64_t *row = band_mask + (size_t)b * (size_t)mask_words;
        if (w0 == w1) {
            for (; b <= last; b++, row += mask_words) {
                row[w0] |= m0 & m1;
                band_lo[b] = w0 < band_lo[b] ? w0 : band_lo[b];
                band_hi[b] = w1 > band_hi[b] ? w1 : band_hi[b];
            }
            continue;
        }
        for (; b <= last; b++, row += mask_words) {
            row[w0] |= m0;
            for (int w = w0 + 1; w < w1; w++)
                row[w] = ~0ULL;
            row[w1] |= m1;
            band_lo[b] = w0 < band_lo[b] ? w0 : band_lo[b];
            band_hi[b] = w1 > band_hi[b] ? w1 : band_hi[b];
        }
    }
}

// The runs of set bits of band b's row: its disjoint spans, left to right, at
// least one column apart (touching marks fall into one run). Each set bit of
// v ^ (v << 1) is a column where a run starts or ends. The row is cleared on
// the way, so every bit row is blank again when the sweep ends.
static int band_spans(int b)
{
    uint64_t *row = band_mask + (size_t)b * (size_t)mask_words;
    int n = 0, inside = 0, start = 0;
    uint64_t carry = 0;
    for (int w = band_lo[b]; w <= band_hi[b]; w++) {
        uint64_t v = row[w];
        row[w] = 0;
        uint64_t edges = v ^ ((v << 1) | carry);
        carry = v >> 63;
        while (edges) {
            int x = w * 64 + __builtin_ctzll(edges);
            edges &= edges - 1;
            if (inside) {
                spans[n].x0 = start;
                spans[n++].x1 = x;
            } else {
                start = x;
            }
            inside = !inside;
        }
    }
    if (inside) {
        spans[n].x0 = start;
        spans[n++].x1 = (band_hi[b] + 1) * 64;
    }
    return n;
}

// Paints the union of a list of rectangles, each pixel of it once, clipped to
// the work bitmap. The rows are cut into bands that the same rectangles cover
// whole; each band's columns are a row of bits, whose runs are the band's
// merged spans. A span is not painted at the end of its band: while the next
// band holds a span with the same columns, the paint grows downward, so a mark
// cut into bands by its neighbours' edges is still one blit (each blit to the
// X11 screen is one request to the server). The order of the list is not used.
static void sweep(const DRS_RECT *list, int count, int mode)
{
    if (count == 0)
        return;
    int first_row;
    int bands = cut_bands(list, count, mode, &first_row);
    fill_band_masks(list, count);
    int open_count = 0;
    int previous_bottom = first_row;
    for (int b = 0; b < bands; b++) {
        int top = band_top[b], bottom = band_top[b + 1];
        int n = band_spans(b);
        // Carry each open paint whose columns recur in this band; finish the rest.
        int next_count = 0, i = 0;
        int carry = !band_cut[b];
        for (int j = 0; j < n; j++) {
            int start = top;
            for (; carry && i < open_count && open_spans[i].x0 <= spans[j].x0; i++) {
                if (open_spans[i].x0 == spans[j].x0 && open_spans[i].x1 == spans[j].x1) {
                    start = open_tops[i++];
                    break;
                }
                paint(mode, open_spans[i].x0, open_spans[i].x1, open_tops[i], top);
            }
            next_spans[next_count] = spans[j];
            next_tops[next_count++] = start;
        }
        for (; i < open_count; i++)
            paint(mode, open_spans[i].x0, open_spans[i].x1, open_tops[i], top);
        std::swap(open_spans, next_spans);
        std::swap(open_tops, next_tops);
        open_count = next_count;
        previous_bottom = bottom;
    }
    for (int i = 0; i < open_count; i++)
        paint(mode, open_spans[i].x0, open_spans[i].x1, open_tops[i], previous_bottom);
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
