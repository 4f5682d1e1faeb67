// Saving a player's controls into a hand-grown "ruvo.cfg": the time a save
// takes against the number of entries the file holds.
#include <allegro.h>
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_headless.h"
#include "controls.h"

namespace {

// A "ruvo.cfg" of `entries` entries: screen and sound settings, then the
// section of the controls with both players' keys among many others.
std::string config_of(int entries)
{
    std::string text = "[screen]\nwidth = 640\nheight = 480\n\n[sound]\nmaster_volume = 255\n\n[controls]\n";
    text += "Player1_Type = Keyboard\nPlayer1_Up =          Q\nPlayer2_Type = Keyboard\n";
    char line[64];
    for (int i = 6; i < entries; i++) {
        std::snprintf(line, sizeof line, "Extra%i = value %i\n", i, i);
        text += line;
    }
    return text;
}

void BM_SaveControls(benchmark::State &state)
{
    if (!start_headless(state))
        return;
    char dir[] = "/tmp/ruvo-save-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const std::string back = std::filesystem::current_path().string();
    const std::string text = config_of(static_cast<int>(state.range(0)));
    if (chdir(dir) != 0) {
        state.SkipWithError("cannot enter the temporary directory");
        return;
    }
    if (FILE *f = std::fopen("ruvo.cfg", "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    INPUT *input = create_input(INPUT_TYPE_KEYBOARD);
    get_default_player_config(1, input);
    for (auto _ : state) {
        if (save_player_config(1, input) != 0) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    destroy_input(&input);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    set_config_data("", 0);
    if (chdir(back.c_str()) != 0)
        std::abort();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveControls)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
