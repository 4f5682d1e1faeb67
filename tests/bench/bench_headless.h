// Start-up shared by the benchmarks that run the library headless.
#ifndef RUVO_BENCH_HEADLESS_H
#define RUVO_BENCH_HEADLESS_H

#include <allegro.h>
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>

// Starts the library headless once and selects 32-bit colour; false (and the
// benchmark marked failed) when the library can't start.
inline bool start_headless(benchmark::State &state)
{
    static const bool started = system_driver || install_allegro(SYSTEM_NONE, &errno, atexit) == 0;
    if (!started)
        state.SkipWithError("cannot start the library headless");
    set_color_depth(32);
    return started;
}

#endif
