// The credits screen and the grey-dot backdrop of the credits and high-score
// screens.
#include "credits.h"

#include <allegro.h>

#include <cstdlib>
#include <ctime>

#include "gfx.h"

void draw_star_backdrop()
{
    clear(BackBuffer);
    std::srand(0);
    for (int i = 0; i < 400; i++) {
        // Three draws in this order: the picture depends on it.
        int grey = std::rand() % 64 + 192;
        int row = std::rand() % 480;
        int column = std::rand() % 640;
        putpixel(BackBuffer, column, row, makecol(grey, grey, grey));
    }
    // The rest of the game must not replay the fixed sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

void copy_back_buffer_to_screen()
{
    if (!screen || !BackBuffer)
        return;
    stretch_blit(BackBuffer, screen, 0, 0, BackBuffer->w, BackBuffer->h, 0, 0, SCREEN_W, SCREEN_H);
}

int wait_for_new_key()
{
    clear_keybuf();
    return readkey();
}

namespace {

struct CREDIT_LINE {
    int y;
    const char *text;
};

const CREDIT_LINE CREDITS[] = {
    {30, " Programming, Design, and most Graphics:"},
    {40, "   The Ruvo project team"},
    {70, " Special thanks to:"},
    {80, "   The data team, (library set-up, asteroid graphics and sound effects)"},
    {90, "   The engine team, (our own pixel-perfect collision routine)"},
    {100, "   The test team, (GoogleTest)"},
    {110, "   The Allegro community (liballeg.org)"},
    {120, "   The whole Allegro team!"},
};

}  // namespace

int ShowCredits()
{
    draw_star_backdrop();
    int white = makecol(255, 255, 255);
    // _textmode is the background the caller chose with text_mode (the menu
    // picks a transparent one, so the dots show between the letters).
    for (const CREDIT_LINE &line : CREDITS)
        textout_ex(BackBuffer, font, line.text, 0, line.y, white, _textmode);
    textout_centre_ex(BackBuffer, font, "Press any key to continue", 320, 480 - text_height(font), white, _textmode);
    copy_back_buffer_to_screen();
    return wait_for_new_key();
}
