// The dirty-rectangle updater against a memory bitmap standing in for the
// screen: every paint is recorded through the module's seam and the pixels that
// reach the stand-in are checked against a per-pixel reference of the marks.
#include "drs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

struct Paint {
    int what;
    BITMAP *dest;
    int x, y, w, h;
};

struct Mark {
    int x, y, w, h;
};

int pick_in(std::mt19937 &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// The marks that reach into a W x H screen: what the next frame repaints.
std::vector<Mark> on_screen(const std::vector<Mark> &marks, int W, int H)
{
    std::vector<Mark> out;
    for (const Mark &m : marks)
        if (m.x < W && m.x + m.w > 0 && m.y < H && m.y + m.h > 0)
            out.push_back(m);
    return out;
}

const int WORK_PIXEL = 0x123456;
const int SCREEN_PIXEL = 0x00ff00;

void record(void *user, int what, BITMAP *dest, int x, int y, int w, int h)
{
    static_cast<std::vector<Paint> *>(user)->push_back({what, dest, x, y, w, h});
}

class DrsTest : public ::testing::Test {
protected:
    BITMAP *scr = nullptr;
    std::vector<Paint> paints;

    void SetUp() override { set_color_depth(32); }

    void TearDown() override
    {
        DRS_exit();
        DRS_use_double_buffer(0);
        DRS_wait_for_vsync(0);
        DRS_set_seam(nullptr);
        if (scr)
            destroy_bitmap(scr);
    }

    // Starts the module on a w x h stand-in screen and runs the first frame,
    // which is always a full repaint and copy, so each test starts partial.
    void start(int w, int h, int n = 2000, BITMAP *bg = nullptr, int colour = 0)
    {
        scr = create_bitmap(w, h);
        ASSERT_NE(scr, nullptr);
        install_seam(0);
        ASSERT_EQ(DRS_init(n, bg, colour), 0);
        ASSERT_NE(DRS_work, nullptr);
        ASSERT_EQ(DRS_work->w, w);
        ASSERT_EQ(DRS_work->h, h);
        DRS_start_frame();
        DRS_update_screen();
        paints.clear();
    }

    // Undoes start() so that a table of cases can start afresh for each row.
    void stop()
    {
        DRS_exit();
        DRS_set_seam(nullptr);
        destroy_bitmap(scr);
        scr = nullptr;
    }

    void install_seam(int skip_paint)
    {
        DRS_SEAM seam = {scr, record, &paints, skip_paint};
        DRS_set_seam(&seam);
    }

    std::vector<Paint> paints_to(BITMAP *dest) const
    {
        std::vector<Paint> out;
        for (const Paint &p : paints)
            if (p.dest == dest && p.what != DRS_SEAM_VSYNC)
                out.push_back(p);
        return out;
    }

    // How often each pixel of dest was painted, clipped as the library clips.
    std::vector<int> coverage(BITMAP *dest) const
    {
        std::vector<int> count(dest->w * dest->h, 0);
        for (const Paint &p : paints_to(dest))
            for (int y = std::max(p.y, 0); y < std::min(p.y + p.h, dest->h); y++)
                for (int x = std::max(p.x, 0); x < std::min(p.x + p.w, dest->w); x++)
                    count[y * dest->w + x]++;
        return count;
    }

    // 1 where some mark covers the pixel of the w x h bitmap, else 0.
    static std::vector<int> reference(const std::vector<Mark> &marks, int w, int h)
    {
        std::vector<int> in(w * h, 0);
        for (const Mark &m : marks)
            for (int y = std::max(m.y, 0); y < std::min(m.y + m.h, h); y++)
                for (int x = std::max(m.x, 0); x < std::min(m.x + m.w, w); x++)
                    in[y * w + x] = 1;
        return in;
    }

    static void add(const std::vector<Mark> &marks)
    {
        for (const Mark &m : marks)
            DRS_add_rectangle(m.x, m.y, m.w, m.h);
    }

    // One frame drawing marks; returns the paints of its update alone.
    std::vector<Paint> frame(const std::vector<Mark> &marks)
    {
        DRS_start_frame();
        add(marks);
        paints.clear();
        DRS_update_screen();
        return paints_to(scr);
    }

    void random_frames(int W, int H);
    void checked_frame(const std::vector<Mark> &previous, const std::vector<Mark> &marks, int W, int H, int round);

    bool is_full(const std::vector<Paint> &ps, BITMAP *dest) const
    {
        return ps.size() == 1 && ps[0].dest == dest && ps[0].x == 0 && ps[0].y == 0 &&
               ps[0].w == dest->w && ps[0].h == dest->h;
    }
};

TEST(DrsLifecycle, InitRefusesBadCountsAndAMissingScreen)
{
    DRS_set_seam(nullptr);
    // Headless there is no screen: the module stays stopped.
    EXPECT_EQ(DRS_init(10, nullptr, 0), -1);
    EXPECT_EQ(DRS_work, nullptr);

    set_color_depth(32);
    BITMAP *scr = create_bitmap(32, 24);
    DRS_SEAM seam = {scr, nullptr, nullptr, 0};
    DRS_set_seam(&seam);
    for (int n : {-1, INT_MIN, INT_MAX})
        EXPECT_EQ(DRS_init(n, nullptr, 0), -1) << n;
    EXPECT_EQ(DRS_work, nullptr);
    EXPECT_EQ(DRS_init(0, nullptr, 0), 0);
    EXPECT_NE(DRS_work, nullptr);
    // A failed restart releases what the previous start obtained.
    EXPECT_EQ(DRS_init(-1, nullptr, 0), -1);
    EXPECT_EQ(DRS_work, nullptr);
    DRS_exit();
    DRS_exit();
    EXPECT_EQ(DRS_work, nullptr);
    DRS_set_seam(nullptr);
    destroy_bitmap(scr);
}

TEST(DrsLifecycle, CallsWhileStoppedAreIgnored)
{
    std::vector<Paint> paints;
    DRS_SEAM seam = {nullptr, record, &paints, 0};
    DRS_set_seam(&seam);
    DRS_exit();
    DRS_add_rectangle(0, 0, 10, 10);
    DRS_background_changed(0, 0, 10, 10);
    DRS_buffer_changed(0, 0, 10, 10);
    DRS_set_background(nullptr, 5);
    DRS_set_offset(3, 4);
    DRS_restart();
    DRS_start_frame();
    DRS_update_screen();
    EXPECT_TRUE(paints.empty());
    EXPECT_EQ(DRS_work, nullptr);
    DRS_set_seam(nullptr);
}

TEST_F(DrsTest, FirstFrameAfterInitIsAFullRepaintAndCopy)
{
    scr = create_bitmap(40, 30);
    install_seam(0);
    ASSERT_EQ(DRS_init(10, nullptr, 7), 0);
    DRS_start_frame();
    DRS_add_rectangle(1, 1, 2, 2);
    DRS_update_screen();
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].what, DRS_SEAM_FILL);
    EXPECT_TRUE(is_full({paints[0]}, DRS_work));
    EXPECT_EQ(getpixel(DRS_work, 39, 29), 7);
    EXPECT_TRUE(is_full({paints[1]}, scr));
}

TEST_F(DrsTest, FrameRateLineAloneIsOneBlit)
{
    start(640, 480);
    std::vector<Paint> ps = frame({{0, 480 - 10, 128, 8}});
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].what, DRS_SEAM_BLIT);
    EXPECT_EQ(ps[0].x, 0);
    EXPECT_EQ(ps[0].y, 470);
    EXPECT_EQ(ps[0].w, 128);
    EXPECT_EQ(ps[0].h, 8);
    // Next frame: repainted once from the background and copied once again.
    DRS_start_frame();
    std::vector<Paint> repaint = paints_to(DRS_work);
    ASSERT_EQ(repaint.size(), 1u);
    EXPECT_EQ(repaint[0].what, DRS_SEAM_FILL);
    EXPECT_EQ(repaint[0].y, 470);
    paints.clear();
    DRS_update_screen();
    EXPECT_EQ(paints_to(scr).size(), 1u);
}

// Random sets of marks, many reaching off an edge, are copied exactly over
// their union; the next frame repaints that union and copies it together with
// the new marks.
TEST_F(DrsTest, RandomMarksPaintTheirUnionExactlyOnce)
{
    // Widths of one whole 64-column word, of several with a partial last one,
    // and of a single partial word.
    for (const Mark size : {Mark{0, 0, 64, 48}, Mark{0, 0, 150, 40}, Mark{0, 0, 37, 20}}) {
        SCOPED_TRACE(size.w);
        random_frames(size.w, size.h);
        if (HasFatalFailure())
            return;
        stop();
    }
}

void DrsTest::random_frames(int W, int H)
{
    start(W, H);
    std::mt19937 rng(20261221 + W);
    auto pick = [&rng](int lo, int hi) { return pick_in(rng, lo, hi); };
    std::vector<Mark> previous;
    for (int round = 0; round < 300; round++) {
        std::vector<Mark> marks;
        int count = pick(0, 25);
        for (int i = 0; i < count; i++) {
            int w = pick(1, 30), h = pick(1, 30);
            Mark m = {pick(-w - 2, W + 2), pick(-h - 2, H + 2), w, h};
            if (pick(0, 3) == 0 && !marks.empty()) {
                // Touching or one column apart from an earlier mark, same rows.
                const Mark &o = marks[pick(0, (int)marks.size() - 1)];
                m = {o.x + o.w + pick(0, 1), o.y, w, o.h};
            }
            marks.push_back(m);
        }

        checked_frame(previous, marks, W, H, round);
        if (HasFatalFailure())
            return;
        previous = on_screen(marks, W, H);
    }
}

// One frame drawing marks after last frame drew previous: the repaint covers
// exactly previous, and the screen receives the work bitmap's pixels exactly
// over the union of both, each once.
void DrsTest::checked_frame(const std::vector<Mark> &previous, const std::vector<Mark> &marks, int W, int H,
                            int round)
{
    clear_to_color(scr, SCREEN_PIXEL);
    paints.clear();
    DRS_start_frame();
    ASSERT_EQ(coverage(DRS_work), reference(previous, W, H)) << "round " << round;
    clear_to_color(DRS_work, WORK_PIXEL);
    add(marks);
    paints.clear();
    DRS_update_screen();

    std::vector<Mark> both = previous;
    both.insert(both.end(), marks.begin(), marks.end());
    std::vector<int> in = reference(both, W, H);
    ASSERT_EQ(coverage(scr), in) << "round " << round;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            ASSERT_EQ(getpixel(scr, x, y), in[y * W + x] ? WORK_PIXEL : SCREEN_PIXEL)
                << "round " << round << " at " << x << "," << y;
}

// The paints a frame must produce: the rows where a kept mark starts or ends
// cut the screen into bands, and each band covered by marks gets one paint
// per span, the merged columns of the marks covering it (touching marks
// merge).
std::vector<Paint> band_paints(const std::vector<Mark> &marks, int W, int H)
{
    std::vector<Mark> kept = on_screen(marks, W, H);
    std::vector<int> edges;
    for (const Mark &m : kept) {
        edges.push_back(std::max(m.y, 0));
        edges.push_back(std::min(m.y + m.h, H));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<Paint> out;
    for (size_t i = 0; i + 1 < edges.size(); i++) {
        int top = edges[i], bottom = edges[i + 1];
        std::vector<std::pair<int, int>> cols, spans;
        for (const Mark &m : kept)
            if (m.y <= top && top < m.y + m.h)
                cols.push_back({std::max(m.x, 0), std::min(m.x + m.w, W)});
        std::sort(cols.begin(), cols.end());
        for (const auto &c : cols)
            if (!spans.empty() && c.first <= spans.back().second)
                spans.back().second = std::max(spans.back().second, c.second);
            else
                spans.push_back(c);
        for (const auto &sp : spans)
            out.push_back({DRS_SEAM_BLIT, nullptr, sp.first, top, sp.second - sp.first, bottom - top});
    }
    return out;
}

bool paint_order(const Paint &a, const Paint &b)
{
    return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// The copies of a frame, in any order, are exactly the band paints of its
// marks.
void expect_band_paints(std::vector<Paint> ps, const std::vector<Mark> &marks, int W, int H, int round)
{
    std::vector<Paint> want = band_paints(marks, W, H);
    std::sort(ps.begin(), ps.end(), paint_order);
    std::sort(want.begin(), want.end(), paint_order);
    ASSERT_EQ(ps.size(), want.size()) << "round " << round;
    for (size_t i = 0; i < ps.size(); i++) {
        ASSERT_EQ(ps[i].x, want[i].x) << "round " << round << " copy " << i;
        ASSERT_EQ(ps[i].y, want[i].y) << "round " << round << " copy " << i;
        ASSERT_EQ(ps[i].w, want[i].w) << "round " << round << " copy " << i;
        ASSERT_EQ(ps[i].h, want[i].h) << "round " << round << " copy " << i;
    }
}

// Marks scattered over a wider screen, big and small, many of them touching or
// one column or row apart: the copies must be exactly one paint per span per
// band, so that no band is cut where no mark starts or ends, no span is split
// and no two marks that touch within a band are painted apart.
TEST_F(DrsTest, CopiesAreOnePaintPerSpanPerBand)
{
    const int W = 256, H = 160;
    start(W, H);
    std::mt19937 rng(4242);
    auto pick = [&rng](int lo, int hi) { return pick_in(rng, lo, hi); };
    std::vector<Mark> previous;
    for (int round = 0; round < 300; round++) {
        std::vector<Mark> marks;
        int count = pick(0, 40);
        for (int i = 0; i < count; i++) {
            int w = pick(0, 3) ? pick(1, 12) : pick(20, 90), h = pick(0, 3) ? pick(1, 12) : pick(20, 90);
            Mark m = {pick(-w - 2, W + 2), pick(-h - 2, H + 2), w, h};
            if (pick(0, 2) == 0)
                m.x = 32 * pick(0, W / 32) - pick(0, 1) * w + pick(-1, 1);
            if (pick(0, 2) == 0)
                m.y = 32 * pick(0, H / 32) - pick(0, 1) * h + pick(-1, 1);
            if (pick(0, 3) == 0 && !marks.empty()) {
                const Mark &o = marks[pick(0, (int)marks.size() - 1)];
                if (pick(0, 1))
                    m = {o.x + o.w + pick(0, 1), o.y + pick(-2, 2), w, o.h};
                else
                    m = {o.x + pick(-2, 2), o.y + o.h + pick(0, 1), o.w, h};
            }
            marks.push_back(m);
        }
        std::vector<Paint> ps = frame(marks);
        std::vector<Mark> both = previous;
        both.insert(both.end(), marks.begin(), marks.end());
        expect_band_paints(ps, both, W, H, round);
        if (HasFatalFailure())
            return;
        previous = on_screen(marks, W, H);
    }
}

// Random frames of marks from a generator, each frame's copies checked
// against the band paints and its pixels against the per-pixel
// reference, with last frame's marks repainted and copied again.
struct FrameKind {
    const char *name;
    int w, h;
    void (*marks)(std::mt19937 &rng, int W, int H, std::vector<Mark> &out);
};

// A mark and a second one near it: touching at a column or a row, one apart,
// overlapping by a few pixels, identical, nested, or stacked on the same
// columns, as a mover's old and new place are.
void pairs(std::mt19937 &rng, int W, int H, std::vector<Mark> &out)
{
    int count = pick_in(rng, 1, 8);
    for (int i = 0; i < count; i++) {
        int w = pick_in(rng, 1, 20), h = pick_in(rng, 1, 20);
        Mark a = {pick_in(rng, -w, W), pick_in(rng, -h, H), w, h}, b = a;
        switch (pick_in(rng, 0, 7)) {
        case 0: b.x = a.x + a.w + pick_in(rng, 0, 1); b.y += pick_in(rng, -h, h); break;
        case 1: b.y = a.y + a.h + pick_in(rng, 0, 1); b.x += pick_in(rng, -w, w); break;
        case 2: b.x += pick_in(rng, -4, 4); b.y += pick_in(rng, -4, 4); break;
        case 3: break;
        case 4: b = {a.x + pick_in(rng, 0, w - 1), a.y + pick_in(rng, 0, h - 1), 1, 1}; break;
        case 5: b.y = a.y + a.h; break;
        case 6: b.x = a.x - b.w - pick_in(rng, 0, 1); b.y += pick_in(rng, -h, h); break;
        default: b.x += pick_in(rng, -1, 1); b.y += pick_in(rng, -1, 1); break;
        }
        if (pick_in(rng, 0, 1))
            std::swap(a, b);
        out.push_back(a);
        out.push_back(b);
    }
}

// Many marks over one another, big ones and dots, so that dozens of marks
// cover some bands.
void crowd(std::mt19937 &rng, int W, int H, std::vector<Mark> &out)
{
    int count = pick_in(rng, 40, 160);
    for (int i = 0; i < count; i++) {
        int w = pick_in(rng, 0, 4) ? pick_in(rng, 1, 10) : pick_in(rng, 30, 120);
        int h = pick_in(rng, 0, 4) ? pick_in(rng, 1, 10) : pick_in(rng, 30, 100);
        out.push_back({pick_in(rng, -w, W), pick_in(rng, -h, H), w, h});
        if (pick_in(rng, 0, 3) == 0)
            out.push_back({out.back().x + pick_in(rng, -4, 4), out.back().y + pick_in(rng, -4, 4), w, h});
    }
}

TEST_F(DrsTest, RandomFramesMatchTheReferences)
{
    const FrameKind kinds[] = {
        {"pairs", 96, 64, pairs},
        {"crowd", 256, 160, crowd},
        {"crowd, word-sized screen", 128, 96, crowd},
    };
    for (const FrameKind &k : kinds) {
        SCOPED_TRACE(k.name);
        start(k.w, k.h);
        std::mt19937 rng(7001);
        std::vector<Mark> previous;
        for (int round = 0; round < 200; round++) {
            std::vector<Mark> marks;
            k.marks(rng, k.w, k.h, marks);
            checked_frame(previous, marks, k.w, k.h, round);
            if (HasFatalFailure())
                return;
            std::vector<Mark> both = previous;
            both.insert(both.end(), marks.begin(), marks.end());
            expect_band_paints(paints_to(scr), both, k.w, k.h, round);
            if (HasFatalFailure())
                return;
            previous = marks;
        }
        stop();
    }
}

struct SpanCase {
    const char *name;
    std::vector<Mark> marks;
    std::vector<Paint> copies; // what is irrelevant; dest filled in by the test
};

TEST_F(DrsTest, MarksBecomeMergedSpans)
{
    const std::vector<SpanCase> cases = {
        {"touching at a column", {{10, 5, 4, 3}, {14, 5, 6, 3}}, {{0, nullptr, 10, 5, 10, 3}}},
        {"one column apart", {{10, 5, 4, 3}, {15, 5, 6, 3}},
         {{0, nullptr, 10, 5, 4, 3}, {0, nullptr, 15, 5, 6, 3}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 10, 10}},
         {{0, nullptr, 0, 0, 10, 5}, {0, nullptr, 0, 5, 15, 5}, {0, nullptr, 5, 10, 10, 5}}},
        {"above the top", {{3, -5, 4, 10}}, {{0, nullptr, 3, 0, 4, 5}}},
        {"past the left edge", {{-10, 0, 20, 1}}, {{0, nullptr, 0, 0, 10, 1}}},
        {"past the right and bottom edges", {{190, 40, 20, 20}}, {{0, nullptr, 190, 40, 10, 8}}},
        {"duplicates", {{2, 2, 3, 3}, {2, 2, 3, 3}}, {{0, nullptr, 2, 2, 3, 3}}},
        {"a neighbour's edges cut a mark's bands", {{0, 0, 10, 20}, {30, 5, 5, 5}},
         {{0, nullptr, 0, 0, 10, 5}, {0, nullptr, 0, 5, 10, 5}, {0, nullptr, 30, 5, 5, 5},
          {0, nullptr, 0, 10, 10, 10}}},
        {"stacked marks of the same columns", {{4, 0, 6, 5}, {4, 5, 6, 5}},
         {{0, nullptr, 4, 0, 6, 5}, {0, nullptr, 4, 5, 6, 5}}},
        {"across a word of columns", {{60, 1, 10, 2}, {70, 1, 64, 2}}, {{0, nullptr, 60, 1, 74, 2}}},
        {"touching across column 32", {{16, 5, 16, 3}, {32, 5, 8, 3}}, {{0, nullptr, 16, 5, 24, 3}}},
        {"stacked across row 32", {{4, 20, 6, 12}, {4, 32, 6, 5}},
         {{0, nullptr, 4, 20, 6, 12}, {0, nullptr, 4, 32, 6, 5}}},
        {"dropped: at the right edge", {{200, 0, 5, 5}}, {}},
        {"dropped: ends at the left edge", {{-5, 0, 5, 5}}, {}},
        {"dropped: below", {{0, 48, 5, 5}}, {}},
        {"dropped: ends at the top", {{0, -5, 5, 5}}, {}},
        {"dropped: empty", {{1, 1, 0, 5}, {1, 1, 5, 0}, {1, 1, -2, 5}}, {}},
        {"largest size from inside", {{10, 10, INT_MAX, INT_MAX}}, {{0, nullptr, 10, 10, 190, 38}}},
        {"largest size from far off", {{-5, -5, INT_MAX, INT_MAX}}, {{0, nullptr, 0, 0, 200, 48}}},
        {"dropped: far left, ends before the edge", {{INT_MIN, 0, INT_MAX, 5}}, {}},
    };
    for (const SpanCase &c : cases) {
        start(200, 48);
        std::vector<Paint> ps = frame(c.marks);
        // The spans are disjoint, so their order is free.
        std::sort(ps.begin(), ps.end(), [](const Paint &a, const Paint &b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        ASSERT_EQ(ps.size(), c.copies.size()) << c.name;
        for (size_t i = 0; i < ps.size(); i++) {
            EXPECT_EQ(ps[i].x, c.copies[i].x) << c.name << " span " << i;
            EXPECT_EQ(ps[i].y, c.copies[i].y) << c.name << " span " << i;
            EXPECT_EQ(ps[i].w, c.copies[i].w) << c.name << " span " << i;
            EXPECT_EQ(ps[i].h, c.copies[i].h) << c.name << " span " << i;
        }
        stop();
    }
}

struct RowOrderCase {
    const char *name;
    int (*memory_row)(int y, int h); // which row of memory holds screen row y
    std::vector<Paint> copies;       // what and dest unused
};

// A copy to the screen never spans two rows whose line addresses do not rise;
// the work bitmap's own rows rise, so repainting is not cut.
TEST_F(DrsTest, ScreenRowsOutOfOrderCutTheCopies)
{
    const int W = 32, H = 24;
    const std::vector<Mark> marks = {{2, 3, 10, 8}, {6, 6, 20, 12}};
    std::vector<Paint> one_row_bands;
    for (int y = 3; y < 18; y++) {
        int x0 = y < 6 ? 2 : y < 11 ? 2 : 6, x1 = y < 6 ? 12 : 26;
        one_row_bands.push_back({0, nullptr, x0, y, x1 - x0, 1});
    }
    const RowOrderCase cases[] = {
        {"bottom-up", [](int y, int h) { return h - 1 - y; }, one_row_bands},
        {"lower half first", [](int y, int h) { return (y + h / 2) % h; },
         {{0, nullptr, 2, 3, 10, 3}, {0, nullptr, 2, 6, 24, 5}, {0, nullptr, 6, 11, 20, 1},
          {0, nullptr, 6, 12, 20, 6}}},
    };
    for (const RowOrderCase &c : cases) {
        SCOPED_TRACE(c.name);
        scr = create_bitmap(W, H);
        std::vector<unsigned char *> rows(scr->line, scr->line + H);
        for (int y = 0; y < H; y++)
            scr->line[y] = rows[c.memory_row(y, H)];
        install_seam(0);
        ASSERT_EQ(DRS_init(100, nullptr, 0), 0);
        DRS_start_frame();
        DRS_update_screen();

        clear_to_color(scr, SCREEN_PIXEL);
        DRS_start_frame();
        clear_to_color(DRS_work, WORK_PIXEL);
        add(marks);
        paints.clear();
        DRS_update_screen();
        std::vector<Paint> ps = paints_to(scr);
        std::sort(ps.begin(), ps.end(), [](const Paint &a, const Paint &b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
        });
        ASSERT_EQ(ps.size(), c.copies.size());
        for (size_t i = 0; i < ps.size(); i++) {
            EXPECT_EQ(ps[i].x, c.copies[i].x) << "copy " << i;
            EXPECT_EQ(ps[i].y, c.copies[i].y) << "copy " << i;
            EXPECT_EQ(ps[i].w, c.copies[i].w) << "copy " << i;
            EXPECT_EQ(ps[i].h, c.copies[i].h) << "copy " << i;
        }
        std::vector<int> in = reference(marks, W, H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                ASSERT_EQ(getpixel(scr, x, y), in[y * W + x] ? WORK_PIXEL : SCREEN_PIXEL) << x << "," << y;
        paints.clear();
        DRS_start_frame();
        EXPECT_EQ(paints_to(DRS_work).size(), 3u);

        for (int y = 0; y < H; y++)
            scr->line[y] = rows[y];
        stop();
    }
}

TEST_F(DrsTest, FullListMakesTheNextFrameAFullRedrawThenPartialAgain)
{
    start(64, 48, 2); // each list holds 4 marks
    DRS_start_frame();
    for (int i = 0; i < 4; i++)
        DRS_add_rectangle(i * 10, 0, 5, 5);
    DRS_add_rectangle(50, 30, 5, 5); // finds the lists full
    paints.clear();
    DRS_update_screen();
    EXPECT_TRUE(is_full(paints_to(scr), scr));

    // The refused mark is in neither list, so the next frame repaints and
    // copies everything instead of the four listed marks.
    paints.clear();
    DRS_start_frame();
    EXPECT_TRUE(is_full(paints_to(DRS_work), DRS_work));
    DRS_add_rectangle(20, 20, 5, 5);
    paints.clear();
    DRS_update_screen();
    EXPECT_TRUE(is_full(paints_to(scr), scr));

    // Then the marks count again: the one mark of that frame is repainted and
    // copied, and a frame after it paints nothing.
    paints.clear();
    DRS_start_frame();
    EXPECT_EQ(paints_to(DRS_work).size(), 1u);
    paints.clear();
    DRS_update_screen();
    EXPECT_EQ(paints_to(scr).size(), 1u);
    paints.clear();
    DRS_start_frame();
    DRS_update_screen();
    EXPECT_TRUE(paints.empty());
}

// A frame that draws more than the lists hold, then a frame that draws
// nothing: afterwards the work bitmap and the screen hold the background
// alone, whichever way the marks overflowed and whatever else the frames did.
struct OverflowCase {
    const char *name;
    int n;         // DRS_init's count: each list holds 2 * n marks
    bool bitmap;   // repaint from a background bitmap, else from a colour
    int marks;     // areas drawn in the overfilling frame, each 3 x 3
    bool on_background; // drawn into the background bitmap and marked with
                        // DRS_background_changed, else drawn into DRS_work
                        // and marked with DRS_add_rectangle
    bool full_before;   // the overfilling frame starts with a full redraw
    bool restart;       // DRS_restart between its drawing and its update
};

TEST_F(DrsTest, OverfilledListsLeaveNoTrailAfterTheNextFrame)
{
    const int W = 64, H = 48, COLOUR = 0x0000aa, DRAWN = 0xff00ff;
    const OverflowCase cases[] = {
        {"past capacity, colour", 4, false, 40, false, false, false},
        {"past capacity, bitmap", 4, true, 40, false, false, false},
        {"one past capacity", 4, false, 9, false, false, false},
        {"capacity 0", 0, false, 3, false, false, false},
        {"in a frame that starts with a full redraw", 4, false, 40, false, true, false},
        {"restart before the update", 4, false, 40, false, false, true},
        {"background changed past capacity", 4, true, 40, true, false, false},
    };
    BITMAP *bg = create_bitmap(W, H);
    for (const OverflowCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                putpixel(bg, x, y, (x * 4) << 8 | y * 4);
        start(W, H, c.n, c.bitmap ? bg : nullptr, COLOUR);
        auto expect_background = [&](BITMAP *b, const char *where) {
            int wrong = 0;
            for (int y = 0; y < H; y++)
                for (int x = 0; x < W; x++)
                    wrong += getpixel(b, x, y) != (c.bitmap ? getpixel(bg, x, y) : COLOUR);
            EXPECT_EQ(wrong, 0) << where << ": pixels that are not the background";
        };

        if (c.full_before)
            DRS_restart();
        DRS_start_frame();
        for (int i = 0; i < c.marks; i++) {
            int x = i * 7 % (W - 3), y = i * 5 % (H - 3);
            if (c.on_background) {
                rectfill(bg, x, y, x + 2, y + 2, DRAWN);
                DRS_background_changed(x, y, 3, 3);
            } else {
                rectfill(DRS_work, x, y, x + 2, y + 2, DRAWN);
                DRS_add_rectangle(x, y, 3, 3);
            }
        }
        if (c.restart)
            DRS_restart();
        DRS_update_screen();
        if (!c.on_background) {
            EXPECT_EQ(getpixel(scr, 0, 0), DRAWN) << "the overfilling frame reached the screen";
        }

        DRS_start_frame();
        DRS_update_screen();
        expect_background(DRS_work, "work bitmap");
        expect_background(scr, "screen");
        stop();
    }
    destroy_bitmap(bg);
}

// A mark refused by a full update list changed the work bitmap where nothing
// needs restoring: the frame's copy is whole, so the screen shows it, and the
// next frame goes on from the lists without a repaint.
TEST_F(DrsTest, FullUpdateListCopiesWholeAndRepaintsNothing)
{
    start(64, 48, 1); // each list holds 2 marks
    DRS_start_frame();
    for (int i = 0; i < 3; i++) {
        rectfill(DRS_work, i * 10, 0, i * 10 + 4, 4, 0xff00ff);
        DRS_buffer_changed(i * 10, 0, 5, 5);
    }
    paints.clear();
    DRS_update_screen();
    EXPECT_TRUE(is_full(paints_to(scr), scr));
    EXPECT_EQ(getpixel(scr, 20, 0), 0xff00ff);
    paints.clear();
    DRS_start_frame();
    DRS_update_screen();
    EXPECT_TRUE(paints.empty());
}

TEST_F(DrsTest, RepaintsLastFrameFromColourOrBitmap)
{
    BITMAP *bg = create_bitmap(100, 80);
    for (int y = 0; y < bg->h; y++)
        for (int x = 0; x < bg->w; x++)
            putpixel(bg, x, y, y * 256 + x);

    for (BITMAP *b : {(BITMAP *)nullptr, bg}) {
        SCOPED_TRACE(b ? "bitmap" : "colour");
        start(64, 48, 100, b, 0x0000aa);
        // Marks are given in the background's space, offset included.
        int ox = b ? 7 : 0, oy = b ? 3 : 0;
        if (b)
            DRS_set_offset(ox, oy); // forces one more full frame
        frame({});
        frame({{10 + ox, 10 + oy, 8, 6}});
        clear_to_color(DRS_work, WORK_PIXEL);
        paints.clear();
        DRS_start_frame();
        std::vector<int> in = reference({{10, 10, 8, 6}}, 64, 48);
        EXPECT_EQ(coverage(DRS_work), in);
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) {
                int want = !in[y * 64 + x] ? WORK_PIXEL : b ? getpixel(bg, x + ox, y + oy) : 0x0000aa;
                ASSERT_EQ(getpixel(DRS_work, x, y), want) << x << "," << y;
            }
        // The repainted area reaches the screen in this frame.
        paints.clear();
        DRS_update_screen();
        EXPECT_EQ(coverage(scr), in);
        stop();
    }
    destroy_bitmap(bg);
}

TEST_F(DrsTest, OffsetIsSubtractedFromMarks)
{
    start(64, 48);
    DRS_set_offset(100, 50); // plain colour: no full redraw
    std::vector<Paint> ps = frame({{105, 52, 4, 4}, {100 + 64, 50, 4, 4}});
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].x, 5);
    EXPECT_EQ(ps[0].y, 2);
    // Extreme offsets and positions neither overflow nor wrap onto the screen.
    frame({}); // copies the repainted place of the mark above
    DRS_set_offset(INT_MIN, INT_MAX);
    ps = frame({{INT_MAX, INT_MAX, 5, 5}, {INT_MIN + 3, INT_MAX - 2, 4, 4}});
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].x, 3);
    EXPECT_EQ(ps[0].y, 0);
    EXPECT_EQ(ps[0].h, 2);
}

TEST_F(DrsTest, RestartBeforeUpdateCopiesWholeAndForgetsTheMarks)
{
    start(64, 48);
    DRS_start_frame();
    DRS_add_rectangle(5, 5, 5, 5);
    DRS_restart();
    paints.clear();
    DRS_update_screen();
    EXPECT_TRUE(is_full(paints_to(scr), scr));
    paints.clear();
    DRS_start_frame();
    EXPECT_TRUE(paints.empty());
    DRS_update_screen();
    EXPECT_TRUE(paints.empty());
}

TEST_F(DrsTest, DoubleBufferIgnoresMarksAndRedrawsWhole)
{
    start(64, 48);
    DRS_use_double_buffer(1);
    for (int i = 0; i < 3; i++) {
        paints.clear();
        DRS_start_frame();
        EXPECT_TRUE(is_full(paints_to(DRS_work), DRS_work));
        DRS_add_rectangle(5, 5, 5, 5);
        paints.clear();
        DRS_update_screen();
        EXPECT_TRUE(is_full(paints_to(scr), scr));
    }
    // Off again: one more full frame, then marks count again.
    DRS_use_double_buffer(0);
    EXPECT_TRUE(is_full(frame({{5, 5, 5, 5}}), scr));
    EXPECT_EQ(frame({{5, 5, 5, 5}}).size(), 1u);
    EXPECT_EQ(frame({}).size(), 1u);
    EXPECT_TRUE(frame({}).empty());
}

TEST_F(DrsTest, VsyncWaitsEvenWithNothingMarked)
{
    start(64, 48);
    DRS_wait_for_vsync(1);
    DRS_start_frame();
    paints.clear();
    DRS_update_screen();
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].what, DRS_SEAM_VSYNC);
}

struct BackgroundCase {
    const char *name;
    bool start_with_bitmap;
    bool pass_bitmap;
    int colour;
    int offset_x;
    bool full;
};

TEST_F(DrsTest, BackgroundAndOffsetChangesForceFullRedrawOnlyWhenVisible)
{
    BITMAP *bg = create_bitmap(64, 48);
    const BackgroundCase cases[] = {
        {"no bitmap, same colour", false, false, 0, 0, false},
        {"no bitmap, new colour", false, false, 3, 0, true},
        {"new bitmap", false, true, 0, 0, true},
        {"same bitmap again", true, true, 0, 0, true},
        {"bitmap dropped", true, false, 0, 0, true},
        {"offset, plain colour", false, false, 0, 9, false},
        {"offset, bitmap", true, true, 0, 9, true},
    };
    for (const BackgroundCase &c : cases) {
        start(64, 48, 10, c.start_with_bitmap ? bg : nullptr, 0);
        if (c.offset_x)
            DRS_set_offset(c.offset_x, 0);
        else
            DRS_set_background(c.pass_bitmap ? bg : nullptr, c.colour);
        EXPECT_EQ(is_full(frame({{1, 1, 2, 2}}), scr), c.full) << c.name;
        stop();
    }
    destroy_bitmap(bg);
}

TEST_F(DrsTest, BackgroundAndBufferMarksFeedOneListEach)
{
    start(64, 48);
    DRS_start_frame();
    DRS_buffer_changed(1, 1, 4, 4);     // copied now, not repainted
    DRS_background_changed(20, 20, 4, 4); // repainted and copied next frame
    paints.clear();
    DRS_update_screen();
    std::vector<Paint> ps = paints_to(scr);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].x, 1);
    paints.clear();
    DRS_start_frame();
    ps = paints_to(DRS_work);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].x, 20);
    paints.clear();
    DRS_update_screen();
    ps = paints_to(scr);
    ASSERT_EQ(ps.size(), 1u);
    EXPECT_EQ(ps[0].x, 20);
}

} // namespace
