// The menus: the dialog procedure RuvoMenu, the backdrop and DoMenu's loop
// over the main menu, the Configure menu and the controls editor's two menus.
#include "menu.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "credits.h"
#include "ctrledit.h"
#include "data.h"
#include "game.h"
#include "gfx.h"
#include "gtime.h"
#include "hiscore.h"
#include "sfx.h"
#include "startup.h"

namespace {

constexpr double PI = 3.141592653589793;

// The menu layout is fixed at 640x480, in the top-left corner of any screen.
// It is a screen layout of its own, like the credits' and the score table's:
// the playfield (playfield.h) only has the same numbers.
constexpr int LAYOUT_W = 640;
constexpr int LAYOUT_H = 480;
constexpr int CENTRE_X = LAYOUT_W / 2;
constexpr int CENTRE_Y = LAYOUT_H / 2;

constexpr int LOGO_W = 32;  // "Ruvo" in the 8x8 font: four letters of eight pixels
constexpr int LOGO_H = 8;
constexpr int LOGO_TOP = 10;

void play_tick()
{
    SFX_Play(Tick, 255, 128, 1000, 0);
}

// The menus DoMenu runs, which are also the indices of its dialogs.
enum MENU_ID { MAIN_MENU, CONFIGURE_MENU, CONTROLS_MENU, CAPTURE_PROMPT, MENU_COUNT };

// Items of the main menu and of the Configure menu, numbered as d2 counts.
enum { ITEM_SINGLE = 1, ITEM_TWO, ITEM_CONFIGURE, ITEM_HIGH_SCORE, ITEM_CREDITS, ITEM_QUIT };
enum { ITEM_PLAYER1 = 1, ITEM_PLAYER2, ITEM_BACK };

const char *const main_texts[] = {
    "Main Menu", "Single Player", "Two Players", "Configure", "View High Score", "Credits", "Quit",
};
const char *const configure_texts[] = {"Configure", "Player 1 Controls", "Player 2 Controls", "Back"};

// One RuvoMenu object followed by the library's zeroed end marker.
void make_dialog(DIALOG *dialog, int x, int y, int w, int h, int d1, const void *texts)
{
    std::memset(dialog, 0, 2 * sizeof *dialog);
    dialog[0].proc = RuvoMenu;
    dialog[0].x = x;
    dialog[0].y = y;
    dialog[0].w = w;
    dialog[0].h = h;
    dialog[0].fg = makecol(255, 255, 255);
    dialog[0].bg = -1;
    dialog[0].d1 = d1;
    dialog[0].d2 = 1;
    dialog[0].dp = const_cast<void *>(texts);
    dialog[0].dp2 = DigitFont;
    dialog[0].dp3 = BackBuffer;
}

void draw_box(const DIALOG *d)
{
    BITMAP *bmp = static_cast<BITMAP *>(d->dp3);
    FONT *f = static_cast<FONT *>(d->dp2);
    const char *const *texts = static_cast<const char *const *>(d->dp);
    int th = text_height(f);
    int half = makecol(getr(d->fg) / 2, getg(d->fg) / 2, getb(d->fg) / 2);
    rect(bmp, d->x, d->y, d->x + d->w - 1, d->y + d->h - 1, half);
    // The library's text mode (what text_mode sets) stays at bg: the credits
    // screen draws its lines in the mode the menus leave.
    _textmode = d->bg;
    if (texts[0])
        textout_ex(bmp, f, texts[0], d->x + 5, d->y + 5, d->fg, d->bg);
    hline(bmp, d->x + 5, d->y + th + 7, d->x + d->w - 5, d->fg);
    hline(bmp, d->x + 5, d->y + th + 8, d->x + d->w - 5, half);
    int row = th + 4;
    for (int i = 1; i < d->d1; i++) {
        if (i == d->d2) {
            rect(bmp, d->x + 5, d->y + i * row + 16, d->x + d->w - 6, d->y + (i + 1) * row + 15,
                 makecol(255, 0, 0));
            rect(bmp, d->x + 6, d->y + i * row + 17, d->x + d->w - 7, d->y + (i + 1) * row + 14,
                 makecol(255, 255, 0));
        }
        if (texts[i])
            textout_centre_ex(bmp, f, texts[i], d->x + d->w / 2, d->y + i * row + 21, d->fg, d->bg);
    }
}

// BackBuffer has the screen's size, so either copy is one to one and the
// 640x480 layout stays in the screen's top-left corner.
void copy_to_screen()
{
    if (SCREEN_W == LAYOUT_W && SCREEN_H == LAYOUT_H)
        blit(BackBuffer, screen, 0, 0, 0, 0, LAYOUT_W, LAYOUT_H);
    else
        stretch_blit(BackBuffer, screen, 0, 0, BackBuffer->w, BackBuffer->h, 0, 0, SCREEN_W, SCREEN_H);
}

}  // namespace

int RuvoMenu(int msg, DIALOG *d, int c)
{
    if (!d)
        return D_O_K;
    switch (msg) {
    case MSG_START:
    case MSG_KEY:
    case MSG_WANTFOCUS:
    case MSG_LOSTFOCUS:
        return D_WANTFOCUS;
    case MSG_DRAW:
        if (d->dp && d->dp2 && d->dp3)
            draw_box(d);
        return D_O_K;
    case MSG_CHAR: {
        int scancode = c >> 8;
        if (scancode == KEY_UP && d->d2 > 1) {
            d->d2--;
            play_tick();
            return D_USED_CHAR;
        }
        if (scancode == KEY_DOWN && d->d2 < d->d1 - 1) {
            d->d2++;
            play_tick();
            return D_USED_CHAR;
        }
        if (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD || scancode == KEY_SPACE)
            return D_CLOSE;
        // Not ours: the library goes on with the key (Esc closes the dialog).
        return D_REDRAWME;
    }
    case MSG_IDLE:
        return D_REDRAWME;
    default:
        return D_O_K;
    }
}

void MENU_InitDots(MENU_DOT *dots, int n)
{
    for (int i = 0; i < n; i++) {
        MENU_DOT &dot = dots[i];
        int radius = std::rand() % LAYOUT_W - CENTRE_X;
        int degrees = std::rand() % 360;
        dot.radius = static_cast<float>(radius);
        dot.phase = static_cast<float>(degrees * PI / 180);
        dot.angle = dot.phase;
        dot.x = dot.y = 0;
        dot.colour = makecol(192, 192, 192);
    }
}

void MENU_DrawDots(BITMAP *bmp, MENU_DOT *dots, int n, int time)
{
    // One radian per two seconds of game time.
    for (int i = 0; i < n; i++) {
        MENU_DOT &dot = dots[i];
        double angle = dot.phase + time / 2000.0;
        dot.angle = static_cast<float>(angle);
        dot.x = static_cast<float>(dot.radius * std::cos(angle) + CENTRE_X);
        dot.y = static_cast<float>(dot.radius * std::sin(angle) + CENTRE_Y);
        putpixel(bmp, static_cast<int>(dot.x), static_cast<int>(dot.y), dot.colour);
    }
}

BITMAP *MENU_CreateLogo()
{
    BITMAP *logo = create_bitmap(LOGO_W, LOGO_H);
    if (!logo)
        return nullptr;
    clear_to_color(logo, 0);
    _textmode = -1;
    textout_ex(logo, font, "Ruvo", 0, 0, makecol(255, 255, 255), -1);
    return logo;
}

int MENU_LogoWave(int time, int py)
{
    // Each row a twelfth of a half-turn ahead of the one above; cut toward
    // zero, so -10 to 10 pixels.
    return static_cast<int>(std::sin(time / 600.0 + py * PI / 12) * LAYOUT_W / 60);
}

void MENU_DrawLogo(BITMAP *bmp, BITMAP *logo, BITMAP *sprite, int time)
{
    if (!logo || !sprite)
        return;
    // The last blender depends on what ran before (a cached colour table set
    // none at all, a game leaves a particle's): the logo always adds at full
    // strength.
    set_add_blender(0, 0, 0, 255);
    color_map = &transmaparray[3];
    int bw = sprite->w;
    int bh = sprite->h;
    for (int py = 0; py < LOGO_H && py < logo->h; py++) {
        int wave = MENU_LogoWave(time, py);
        for (int px = 0; px < LOGO_W && px < logo->w; px++) {
            if (getpixel(logo, px, py) == 0)
                continue;
            int left = px * bw - (LOGO_W * bw) / 2 + CENTRE_X;
            int top = py * bh + LOGO_TOP;
            draw_trans_sprite(bmp, sprite, left, top);
            draw_trans_sprite(bmp, sprite, left + wave, top);
        }
    }
}

void MENU_DrawFooter(BITMAP *bmp)
{
    int white = makecol(255, 255, 255);
    int th = text_height(font);
    textout_right_ex(bmp, font, "Ruvo  v1.30-beta - Brenjat 2001", LAYOUT_W - 1, LAYOUT_H - 1 - 2 * th, white, -1);
    textout_right_ex(bmp, font, "Rebuilt by the Ruvo project team", LAYOUT_W - 1, LAYOUT_H - 1 - th, white, -1);
}

void DoMenu()
{
    DIALOG dialogs[MENU_COUNT][2];
    CTRLEDIT editor;
    std::memset(&editor, 0, sizeof editor);
    char *prompt_texts[1] = {nullptr};
    make_dialog(dialogs[MAIN_MENU], 150, 200, 340, 260, 7, main_texts);
    make_dialog(dialogs[CONFIGURE_MENU], 150, 210, 340, 230, 4, configure_texts);
    make_dialog(dialogs[CONTROLS_MENU], 60, 135, 520, 325, CTRLEDIT_ROWS, editor.rows);
    make_dialog(dialogs[CAPTURE_PROMPT], 20, 240, 600, 60, 1, prompt_texts);

    BITMAP *logo = MENU_CreateLogo();
    if (!logo)
        return;
    if (CTRLEDIT_Init(&editor) != 0) {
        destroy_bitmap(logo);
        return;
    }
    prompt_texts[0] = editor.prompt;

    MENU_DOT dots[MENU_DOTS];
    MENU_InitDots(dots, MENU_DOTS);

    int current = MAIN_MENU;
    bool quit = false;
    while (!quit) {
        DIALOG *dialog = dialogs[current];
        DIALOG_PLAYER *player = init_dialog(dialog, 0);
        if (!player)
            break;
        clear_keybuf();
        bool escaped = false;
        for (;;) {
            GTIME_Poll();
            clear_bitmap(BackBuffer);
            int now = GameTime.load();
            MENU_DrawDots(BackBuffer, dots, MENU_DOTS, now);
            MENU_DrawLogo(BackBuffer, logo, Bullet, now);
            MENU_DrawFooter(BackBuffer);
            if (current == CAPTURE_PROMPT && CTRLEDIT_CaptureTest(&editor))
                break;
            if (!update_dialog(player)) {
                escaped = player->obj < 0;
                break;
            }
            object_message(dialog, MSG_DRAW, 0);
            HandleDisplaySwitch();
            copy_to_screen();
        }
        SFX_Play(Boom, 128, 128, 2500, 0);
        shutdown_dialog(player);

        // Esc means the last item: Quit or Back. The dialog engine closing on
        // Esc counts as well as Esc still held, so a quick tap that is let go
        // before this point never starts the selected item instead.
        if (key[KEY_ESC] || escaped)
            dialog->d2 = dialog->d1 - 1;

        int item = dialog->d2;
        switch (current) {
        case MAIN_MENU:
            if (item == ITEM_SINGLE) {
                DoGame(1);
            } else if (item == ITEM_TWO) {
                DoGame(2);
            } else if (item == ITEM_CONFIGURE) {
                current = CONFIGURE_MENU;
            } else if (item == ITEM_HIGH_SCORE) {
                ViewHighScore();
                play_tick();
            } else if (item == ITEM_CREDITS) {
                ShowCredits();
                play_tick();
            } else if (item == ITEM_QUIT) {
                play_tick();
                quit = true;
            }
            break;
        case CONFIGURE_MENU:
            if (item == ITEM_PLAYER1 || item == ITEM_PLAYER2) {
                if (CTRLEDIT_Open(&editor, item) == 0)
                    current = CONTROLS_MENU;
            } else if (item == ITEM_BACK) {
                current = MAIN_MENU;
            }
            break;
        case CONTROLS_MENU: {
            CTRLEDIT_NEXT next = CTRLEDIT_Choose(&editor, item);
            if (next == CTRLEDIT_CAPTURE)
                current = CAPTURE_PROMPT;
            else if (next == CTRLEDIT_CLOSED)
                current = CONFIGURE_MENU;
            break;
        }
        default:
            CTRLEDIT_EndCapture(&editor);
            current = CONTROLS_MENU;
            break;
        }
    }

    destroy_bitmap(logo);
    CTRLEDIT_Free(&editor);
}
