// Start-up and shut-down of ruvo.
#include "startup.h"

#include <allegro.h>
#include <unistd.h>

#include "data.h"
#include "datcheck.h"
#include "drs.h"
#include "effect.h"
#include "gfx.h"
#include "gtime.h"
#include "particle.h"
#include "player.h"
#include "star.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

int ShowFPS = 0;

static std::atomic<bool> switch_in_requested{false};

SETTINGS ReadSettings()
{
    SETTINGS s;
    s.width = get_config_int("[screen]", "width", 640);
    s.height = get_config_int("[screen]", "height", 480);
    s.color = get_config_int("[screen]", "color", desktop_color_depth());
    ShowFPS = get_config_int("[screen]", "show_fps", 0);
    // The library reads a negative volume as "leave it unchanged" (full
    // volume here) and cuts one above 255 to 255; a player who writes -5
    // wants silence, so the value is held to 0..255 here.
    s.master_volume = std::clamp(get_config_int("[sound]", "master_volume", 255), 0, 255);
    return s;
}

std::string ProgramDirectory(const char *program_path)
{
    if (!program_path)
        return "";
    const char *slash = std::strrchr(program_path, '/');
    if (!slash)
        return "";
    if (slash == program_path)
        return "/";
    return std::string(program_path, static_cast<std::size_t>(slash - program_path));
}

void ChangeToProgramDirectory(const char *program_path)
{
    std::string dir = ProgramDirectory(program_path);
    if (!dir.empty() && chdir(dir.c_str()) != 0)
        return;  // not reported: the files are then looked for where we are
}

// Starts the library in 8-bit text mode: in UTF-8 mode its config reader
// hangs on some malformed bytes in a hand-edited "ruvo.cfg" and drops the
// line after an invalid lead byte. Without any display the library fails and
// its next call would crash, so that failure ends the start-up here.
static bool start_library()
{
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) == 0)
        return true;
    const char *reason = allegro_error[0] ? allegro_error : "no system driver could start (is DISPLAY set?)";
    std::fprintf(stderr, "ruvo: cannot start the Allegro library: %s\n", reason);
    return false;
}

int StartUp(int argc, char **argv, const char *title)
{
    ChangeToProgramDirectory(argc > 0 ? argv[0] : nullptr);
    if (!start_library())
        return -1;
    datcheck_set_config_file("ruvo.cfg");
    SETTINGS settings = ReadSettings();
    if (GFX_Init(settings.width, settings.height, settings.color) != 0)
        return -1;
    set_window_title(title);
    set_display_switch_callback(SWITCH_IN, SwitchCallback);

    // Missing devices are not reported: the game runs without them.
    install_keyboard();
    install_joystick(JOY_TYPE_AUTODETECT);
    install_timer();
    reserve_voices(16, -1);
    install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr);
    set_volume(settings.master_volume, -1);

    if (DRS_init(2000, nullptr, 0) != 0)
        return -1;
    BackBuffer = DRS_work;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    set_keyboard_rate(0, 0);
    GTIME_Install();
    int loaded = LoadData();
    if (loaded != 0)
        return loaded;

    // The 10 ms tasks of the engine and the players, registered in this order
    // so that every poll moves the particles before anything reads them.
    install_particle();
    install_effects();
    install_star();
    install_player();
    return 0;
}

void ShutDown()
{
    DRS_exit();
    clear_particles();
    UnloadData();
    GFX_Shutdown();
}

void SwitchCallback()
{
    switch_in_requested.store(true);
}

bool TakeSwitchInRequest()
{
    return switch_in_requested.exchange(false);
}

void HandleDisplaySwitch()
{
    if (TakeSwitchInRequest())
        DRS_restart();
}
