// Entry point of ruvo: starts the library, the display, the devices, the
// updater and the game clock, runs the game and shuts down in a fixed order.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "data.h"
#include "drs.h"
#include "effect.h"
#include "gfx.h"
#include "gtime.h"
#include "menu.h"
#include "particle.h"
#include "player.h"
#include "star.h"
#include "startup.h"

// Starts the library in 8-bit text mode: in UTF-8 mode its config reader
// hangs on some malformed bytes in a hand-edited "ruvo.cfg" and drops the
// line after an invalid lead byte. Without any display the library fails and
// its next call would crash, so that failure ends the program here.
static bool start_library()
{
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_AUTODETECT, &errno, std::atexit) == 0)
        return true;
    const char *reason = allegro_error[0] ? allegro_error : "no system driver could start (is DISPLAY set?)";
    std::fprintf(stderr, "ruvo: cannot start the Allegro library: %s\n", reason);
    return false;
}

int main(int argc, char **argv)
{
    ChangeToProgramDirectory(argc > 0 ? argv[0] : nullptr);
    if (!start_library())
        return -1;
    set_config_file("ruvo.cfg");
    SETTINGS settings = ReadSettings();
    if (GFX_Init(settings.width, settings.height, settings.color) != 0)
        return -1;
    set_window_title("Ruvo v1.30-beta");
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

    DoMenu();

    DRS_exit();
    clear_particles();
    UnloadData();
    GFX_Shutdown();
    return 0;
}
END_OF_MAIN()
