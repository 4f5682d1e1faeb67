// One frame of the playfield's background layers in true colour: the star
// field with warp rays in flight (every ray pixel is a separate mark, so the
// cost grows with the rays' length), and a handful of large additive rings.
// The updater runs on a stand-in screen without painting, so a frame costs
// what the game pays for moving, drawing and marking, plus the updater's sort
// and sweep of the marks.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

#include "drs.h"
#include "effect.h"
#include "star.h"

namespace {

struct Frame {
    BITMAP *work = nullptr, *stand_in = nullptr;

    Frame()
    {
        if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            std::abort();
        set_color_depth(32);
        work = create_bitmap(640, 480);
        stand_in = create_bitmap(640, 480);
        DRS_SEAM seam = {stand_in, nullptr, nullptr, 1};
        DRS_set_seam(&seam);
        DRS_init(2000, nullptr, 0);
    }
    ~Frame()
    {
        DRS_exit();
        DRS_set_seam(nullptr);
        destroy_bitmap(work);
        destroy_bitmap(stand_in);
    }
    void end() { DRS_update_screen(); DRS_start_frame(); }
};

// 60 grey stars as a game starts them, and a new ray every 9 ticks, as in a
// busy stretch of play: about nine rays in flight at any time.
void BM_StarFieldFrame(benchmark::State &state)
{
    Frame frame;
    std::srand(1);
    for (int i = 0; i < 60; i++) {
        int x = std::rand() % 640;
        create_star(x, std::rand() % 480, makecol(200, 200, 200));
    }
    long ticks = 0, rays = 0;
    for (auto _ : state) {
        if (ticks++ % 9 == 0)
            add_ray();
        process_stars(0);
        clear_to_color(frame.work, 0);
        draw_stars(frame.work);
        frame.end();
        rays += NumRays;
    }
    state.counters["rays"] = benchmark::Counter(static_cast<double>(rays) / ticks);
    clear_stars();
}
BENCHMARK(BM_StarFieldFrame);

// Eight rings of radius 40 to 200, growing additively; replaced as they end.
void BM_RingsFrame(benchmark::State &state)
{
    Frame frame;
    int black = makecol(0, 0, 0), orange = makecol(255, 160, 40);
    for (auto _ : state) {
        while (NumEffects < 8) {
            int n = NumEffects;
            add_effect(nullptr, 80.0f * n, 60.0f * n, 40 + 20 * n, black, orange, n % 2, 2 + n);
        }
        process_effects(0);
        clear_to_color(frame.work, 0);
        draw_effects(frame.work);
        frame.end();
    }
    clear_effects();
}
BENCHMARK(BM_RingsFrame);

}  // namespace
