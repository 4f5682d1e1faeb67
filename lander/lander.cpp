// Start-up, shutdown, the fatal-error exit and the program's globals.
#include "lander.h"

#include "datcheck.h"

#include <cstdio>
#include <cstdlib>

DATAFILE *data = NULL;
BITMAP *buffer = NULL;
std::atomic<int> fps(0);
int fpscounter = 0;
int8_t lives = 3;
int prologue_flag = 0;

BITMAP *ldat_bitmap(int index)
{
    return static_cast<BITMAP *>(data[index].dat);
}

// Smallest sizes of the bitmaps the game draws: the background is read whole
// (and by the ground test), the portraits are stretched from their 73x100
// corner; the sprites only need to exist.
struct LDAT_NEED {
    int index;
    int min_w, min_h;
    int max_w, max_h;
};

static const LDAT_NEED ldat_needs[] = {
    {LDAT_BACKGROUND, SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT},
    {LDAT_WRECK, 1, 1, 4096, 4096},
    {LDAT_FLAME1, 1, 1, 4096, 4096},
    {LDAT_FLAME2, 1, 1, 4096, 4096},
    {LDAT_FLAME_RIGHT, 1, 1, 4096, 4096},
    {LDAT_FLAME_LEFT, 1, 1, 4096, 4096},
    {LDAT_SHIP, 1, 1, 4096, 4096},
    {LDAT_PORTRAIT_CALM, 73, 100, 4096, 4096},
    {LDAT_PORTRAIT_PANIC, 73, 100, 4096, 4096},
    {LDAT_LOGO, 1, 1, 4096, 4096},
};

// The types the game needs by index; 2 to 4 are not used.
static const int ldat_types[LDAT_COUNT] = {
    DAT_BITMAP, DAT_BITMAP, DATCHECK_ANY, DATCHECK_ANY, DATCHECK_ANY, DAT_BITMAP, DAT_BITMAP,
    DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
};

int lander_data_usable(const DATAFILE *dat)
{
    if (datcheck_loaded(dat, ldat_types, LDAT_COUNT) != DATCHECK_OK)
        return 0;
    for (const LDAT_NEED &need : ldat_needs) {
        const DATAFILE &obj = dat[need.index];
        const BITMAP *bmp = static_cast<const BITMAP *>(obj.dat);
        if (bmp->w < need.min_w || bmp->h < need.min_h || bmp->w > need.max_w || bmp->h > need.max_h)
            return 0;
    }
    return -1;
}

DATAFILE *load_lander_data(const char *filename)
{
    DATAFILE *dat = datcheck_load_datafile(filename, ldat_types, LDAT_COUNT);
    if (dat && !lander_data_usable(dat)) {
        unload_datafile(dat);
        dat = NULL;
    }
    return dat;
}

std::string program_directory(const char *argv0)
{
    if (!argv0)
        return std::string();
    std::string path(argv0);
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

void fps_proc()
{
    fps.fetch_add(1);
}

void init()
{
    // Without a display the library fails to start and its next graphics
    // call would crash: the program ends here instead.
    if (allegro_init() != 0) {
        std::fprintf(stderr, "lander: cannot start the Allegro library: %s\n",
                     allegro_error[0] ? allegro_error : "no system driver could start (is DISPLAY set?)");
        std::exit(1);
    }
    set_color_depth(24);
    install_keyboard();
    install_timer();
    if (set_gfx_mode(GFX_AUTODETECT, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0) {
        set_color_depth(32);
        if (set_gfx_mode(GFX_AUTODETECT, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0) != 0)
            fatal_error(2);
    }
    data = load_lander_data("lander.dat");
    if (!data)
        fatal_error(1);
    buffer = create_bitmap(SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!buffer)
        fatal_error(0);
    if (install_int_ex(fps_proc, BPS_TO_TIMER(60)) < 0)
        fatal_error(3);
    // Text is drawn without a background: every call passes -1 as its
    // background colour (the _ex forms), which is what text_mode(-1) selected.
}

void shutdown()
{
    remove_int(fps_proc);
    if (data)
        unload_datafile(data);
    data = NULL;
    if (buffer)
        destroy_bitmap(buffer);
    buffer = NULL;
    allegro_exit();
}

void fatal_error(unsigned char code)
{
    static const char *const messages[] = {
        "Out of memory!!\n\n",
        "Error loading lander.dat!!!\n\n",
        "Unable to find a suitable graphics mode!!\n",
        "Error intializing timer!!!\n\n",
    };
    set_gfx_mode(GFX_TEXT, 80, 25, 0, 0);
    if (code < sizeof messages / sizeof messages[0])
        std::fputs(messages[code], stdout);
    std::fflush(stdout);
    allegro_exit();
    std::exit(1);
}
