// One frame of the dirty-rectangle updater (DRS_start_frame, the scene's marks,
// DRS_update_screen) against repainting and copying everything (clear_to_color
// of the work bitmap, one full-screen blit), at 32 bits on 640 x 480, into a
// memory bitmap standing in for the screen and, when DISPLAY is set, into the
// real X11 screen. Counters: copies and repaints are paints per frame,
// copied_px the pixels that reached the screen per frame; in the frame
// benchmarks vs_full is the frame's cost over the full repaint and copy
// (below 1: the updater wins).
#include "drs.h"

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

const int W = 640, H = 480;

struct GROUP {
    int count;
    int size;
};

struct SCENE {
    const char *name;
    std::vector<GROUP> groups;
};

const SCENE SPARSE = {"sparse", {{20, 32}}};
const SCENE SPARSE_STARS = {"sparse_stars", {{20, 32}, {60, 1}}};
const SCENE DENSE = {"dense", {{12, 160}, {200, 8}}};

struct MOVER {
    int x, y, vx, vy, size;
};

// Objects moving at 1 to 4 pixels per frame and wrapping at the edges; each one
// marks where it is drawn now and where it was drawn last frame, as the game's
// drawing code does.
struct MOVERS {
    std::vector<MOVER> all;

    explicit MOVERS(const SCENE &scene)
    {
        std::mt19937 rng(1106);
        auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        for (const GROUP &g : scene.groups)
            for (int i = 0; i < g.count; i++) {
                int vx = pick(1, 4) * (pick(0, 1) ? 1 : -1);
                int vy = pick(1, 4) * (pick(0, 1) ? 1 : -1);
                all.push_back({pick(0, W - 1), pick(0, H - 1), vx, vy, g.size});
            }
    }

    void move_and_mark()
    {
        for (MOVER &m : all) {
            DRS_add_rectangle(m.x, m.y, m.size, m.size);
            m.x = (m.x + m.vx + W) % W;
            m.y = (m.y + m.vy + H) % H;
            DRS_add_rectangle(m.x, m.y, m.size, m.size);
        }
    }
};

enum TARGET { MEMORY, SCREEN };

struct TALLY {
    long copies = 0, repaints = 0, copied_px = 0;
};

void tally(void *user, int what, BITMAP *dest, int x, int y, int w, int h)
{
    TALLY *t = static_cast<TALLY *>(user);
    if (what == DRS_SEAM_VSYNC)
        return;
    if (dest == DRS_work) {
        t->repaints++;
        return;
    }
    t->copies++;
    int cw = std::min(x + w, W) - std::max(x, 0), ch = std::min(y + h, H) - std::max(y, 0);
    if (cw > 0 && ch > 0)
        t->copied_px += (long)cw * ch;
}

// The library with a 640 x 480 x 32 display for the screen variants, or
// headless for the memory ones. Returns false when that is impossible.
bool open_library(TARGET target)
{
    static bool display_open = false;
    if (target == SCREEN) {
        if (display_open)
            return true;
        if (system_driver && system_driver->id == SYSTEM_NONE)
            allegro_exit();
        if (!system_driver && install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0)
            return false;
        set_color_depth(32);
        if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, W, H, 0, 0) != 0)
            return false;
        display_open = true;
        return true;
    }
    if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return false;
    set_color_depth(32);
    return true;
}

// Starts the updater on the target and removes everything again at the end.
struct UPDATER {
    BITMAP *stand_in = nullptr; // the memory screen, or NULL for the real one
    TALLY counts;
    bool ok = false;

    UPDATER(benchmark::State &state, TARGET target)
    {
        if (!open_library(target)) {
            state.SkipWithError("cannot start the library with a 640x480x32 display");
            return;
        }
        if (target == MEMORY)
            stand_in = create_bitmap(W, H);
        seam(false, false);
        if (DRS_init(2000, nullptr, 0) != 0) {
            state.SkipWithError("DRS_init failed");
            return;
        }
        ok = true;
    }

    ~UPDATER()
    {
        DRS_exit();
        DRS_set_seam(nullptr);
        if (stand_in)
            destroy_bitmap(stand_in);
    }

    void seam(bool count, bool skip_paint)
    {
        DRS_SEAM s = {stand_in, count ? tally : nullptr, &counts, skip_paint};
        DRS_set_seam(&s);
    }

    BITMAP *dest() const { return stand_in ? stand_in : screen; }
};

// As the game loop runs it, the once-per-second full repaint left out.
void frame(MOVERS &movers, BITMAP *dest)
{
    DRS_start_frame();
    movers.move_and_mark();
    acquire_bitmap(dest);
    DRS_update_screen();
    release_bitmap(dest);
}

void full_repaint(BITMAP *dest)
{
    clear_to_color(DRS_work, 0);
    acquire_bitmap(dest);
    blit(DRS_work, dest, 0, 0, 0, 0, W, H);
    release_bitmap(dest);
}

template <class F>
double seconds_per_run(int runs, F f)
{
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++)
        f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

void span_counters(benchmark::State &state, UPDATER &u, MOVERS &movers)
{
    const int frames = 200;
    u.counts = TALLY();
    u.seam(true, true);
    for (int i = 0; i < frames; i++)
        frame(movers, u.dest());
    u.seam(false, false);
    state.counters["copies"] = (double)u.counts.copies / frames;
    state.counters["repaints"] = (double)u.counts.repaints / frames;
    state.counters["copied_px"] = (double)u.counts.copied_px / frames;
}

void warm_up(UPDATER &u, MOVERS &movers)
{
    for (int i = 0; i < 3; i++)
        frame(movers, u.dest());
}

void BM_DrsFrame(benchmark::State &state, const SCENE *scene, TARGET target)
{
    UPDATER u(state, target);
    if (!u.ok)
        return;
    MOVERS movers(*scene);
    warm_up(u, movers);
    for (auto _ : state)
        frame(movers, u.dest());

    // The ratios, measured here on the same scene one after the other.
    int runs = (int)std::clamp<benchmark::IterationCount>(state.iterations(), 200, 5000);
    double t_frame = seconds_per_run(runs, [&] { frame(movers, u.dest()); });
    double t_full = seconds_per_run(runs, [&] { full_repaint(u.dest()); });
    state.counters["vs_full"] = t_frame / t_full;
    span_counters(state, u, movers);
}

void BM_FullRepaintAndCopy(benchmark::State &state, TARGET target)
{
    UPDATER u(state, target);
    if (!u.ok)
        return;
    BITMAP *dest = u.dest();
    for (auto _ : state)
        full_repaint(dest);
    state.counters["copies"] = 1;
    state.counters["copied_px"] = W * H;
}

// The screen variants exist only where a display can be opened.
int register_all()
{
    const SCENE *scenes[] = {&SPARSE, &SPARSE_STARS, &DENSE};
    std::vector<TARGET> targets = {MEMORY};
    if (getenv("DISPLAY"))
        targets.push_back(SCREEN);
    for (TARGET t : targets) {
        std::string where = t == MEMORY ? "memory" : "screen";
        benchmark::RegisterBenchmark(("DRS_full_repaint_and_copy/" + where).c_str(), BM_FullRepaintAndCopy, t)
            ->Unit(benchmark::kMicrosecond);
        for (const SCENE *s : scenes) {
            std::string suffix = std::string(s->name) + "/" + where;
            benchmark::RegisterBenchmark(("DRS_frame/" + suffix).c_str(), BM_DrsFrame, s, t)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    return 0;
}

const int registered = register_all();

} // namespace
