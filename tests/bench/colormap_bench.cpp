// The 8-bit colour tables at start-up: building them from the game palette
// against reading them from the cache "data/colormap.bin" (packed).
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "data.h"

namespace {

// The game palette of the generated "data/demo.dat" (a grey ramp when it is
// missing), loaded once.
RGB *game_palette()
{
    static PALETTE pal;
    static bool loaded = false;
    if (!loaded) {
        if (!system_driver && install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
            std::abort();
        for (int i = 0; i < 256; i++)
            pal[i].r = pal[i].g = pal[i].b = static_cast<unsigned char>(i / 4);
        std::string file = std::string(RUVO_BIN_DIR) + "/data/demo.dat";
        if (DATAFILE *dat = load_demo_datafile(file.c_str())) {
            memcpy(pal, dat[8].dat, sizeof(PALETTE));
            unload_datafile(dat);
        }
        loaded = true;
    }
    return pal;
}

void BM_ColorTablesBuild(benchmark::State &state)
{
    RGB *pal = game_palette();
    for (auto _ : state) {
        build_color_tables(pal);
        benchmark::DoNotOptimize(transmaparray[0].data[0][0]);
    }
}
BENCHMARK(BM_ColorTablesBuild)->Unit(benchmark::kMicrosecond);

void BM_ColorTablesReadCache(benchmark::State &state)
{
    RGB *pal = game_palette();
    char path[] = "/tmp/ruvo-colormap-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    build_color_tables(pal);
    if (!write_color_cache(path)) {
        state.SkipWithError("cache not written");
        unlink(path);
        return;
    }
    for (auto _ : state) {
        if (!read_color_cache(path)) {
            state.SkipWithError("cache not read whole");
            break;
        }
        benchmark::DoNotOptimize(transmaparray[0].data[0][0]);
    }
    unlink(path);
}
BENCHMARK(BM_ColorTablesReadCache)->Unit(benchmark::kMicrosecond);

}  // namespace
