// A small program for the end-to-end updater test: the dirty-rectangle updater
// on the real screen, started as the game starts it (2000 marks a frame, no
// background bitmap, here the colour 0,0,96 so that an unpainted screen shows).
// Frame 1 draws long white lines into DRS_work and marks them pixel by pixel,
// as the star field marks its rays: far more marks than the lists hold. Frame 2
// draws nothing. It prints "drawn" after frame 1 and waits for Space, then
// "cleared <n>" after frame 2, n being the pixels of DRS_work that are not the
// background, and ends on Escape (status 0) or after 60 seconds (status 2).
#include "drs.h"
#include "star.h"

#include <allegro.h>

#include <cstdio>

// Waits for a key while nothing is drawn; false after 60 seconds.
static bool wait_key(int k)
{
    for (int waited = 0; !key[k]; waited += 5) {
        if (waited > 60000)
            return false;
        rest(5);
    }
    return true;
}

static void update(void)
{
    acquire_screen();
    DRS_update_screen();
    release_screen();
}

int main()
{
    set_uformat(U_ASCII);
    if (allegro_init() != 0 || install_keyboard() != 0 || install_timer() != 0) {
        std::fprintf(stderr, "drs_probe: cannot start the library: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    if (set_gfx_mode(GFX_AUTODETECT, 640, 480, 0, 0) != 0) {
        std::fprintf(stderr, "drs_probe: cannot open a window: %s\n", allegro_error);
        return 1;
    }
    set_window_title("updater probe");
    const int background = makecol(0, 0, 96);
    if (DRS_init(2000, NULL, background) != 0) {
        std::fprintf(stderr, "drs_probe: DRS_init failed\n");
        return 1;
    }
    DRS_start_frame(); // the first frame after DRS_init is whole
    update();

    // Frame 1: 40 lines across the screen, about 25,000 marks for lists of 4000.
    DRS_start_frame();
    for (int i = 0; i < 40; i++) {
        int x1 = i * 16, y1 = 0, x2 = 639 - i * 16, y2 = 479;
        line(DRS_work, x1, y1, x2, y2, makecol(255, 255, 255));
        do_line(DRS_work, x1, y1, x2, y2, 0, line_drs_callback);
    }
    update();
    std::printf("drawn\n");
    std::fflush(stdout);
    if (!wait_key(KEY_SPACE))
        return 2;

    // Frame 2: nothing drawn.
    DRS_start_frame();
    update();
    int left = 0;
    for (int y = 0; y < DRS_work->h; y++)
        for (int x = 0; x < DRS_work->w; x++)
            left += getpixel(DRS_work, x, y) != background;
    std::printf("cleared %i\n", left);
    std::fflush(stdout);

    int status = wait_key(KEY_ESC) ? 0 : 2;
    DRS_exit();
    return status;
}
END_OF_MAIN()
