// Draws the heads-up display and the centre messages with DrawGame, headless
// in true colour with the game's own DigitFont, and saves a contact sheet as a
// BMP for people to look at. Top to bottom: shields at 10, 7, 5 and 3 of 10
// with ammunition at 100 %, 1 %, 0 % and an unlimited gun and the scores 42,
// 123456, 0 and 7; a lost ship's "Game Over"; the two blocks on a 320-pixel
// screen (the second one below the first); "Level 07", "Level 123" and
// "Game Paused" over "Level Complete !".
//
// Usage: hud_picture DATA_DIR OUT.bmp (DATA_DIR holds demo.dat)
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "data.h"
#include "drs.h"
#include "game.h"
#include "game_fixture.h"
#include "gfx.h"
#include "level.h"
#include "player.h"
#include "scene.h"
#include "weapon.h"

namespace {

struct Block {
    int hp;
    int ammo;  // shots left of 100; -1 unlimited
    int score;
    bool alive;
};

BITMAP *sheet;
int sheet_y = 0;
WEAPON *gun;

PLAYER *make_player(int slot, const Block &b)
{
    PLAYER *p = create_player();
    set_player_hp(p, b.hp, 10);
    add_player_weapon(p, gun);
    p->weapons[0]->ammo = b.ammo;
    p->score = b.score;
    if (b.alive)
        set_player_property(p, PLAYER_ALIVE);
    Game.players[slot] = p;
    return p;
}

// Draws one frame and copies rows [top, top + h) of it onto the sheet.
void strip(int top, int h, const char *label)
{
    DrawGame();
    blit(BackBuffer, sheet, 0, top, 0, sheet_y, 640, h);
    textout_right_ex(sheet, font, label, 638, sheet_y + h - 9, makecol(128, 128, 255), -1);
    sheet_y += h;
    hline(sheet, 0, sheet_y, 639, makecol(64, 64, 128));
    sheet_y += 2;
}

void blocks(const Block &a, const Block &b, const char *label)
{
    make_player(0, a);
    make_player(1, b);
    strip(0, 60, label);
    clear_players();
    reset_game_record();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hud_picture DATA_DIR OUT.bmp\n");
        return 2;
    }
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, std::atexit) != 0)
        return 1;
    set_color_depth(32);
    std::string dat = std::string(argv[1]) + "/demo.dat";
    DATAFILE *data = load_demo_datafile(dat.c_str());
    if (!data) {
        std::fprintf(stderr, "hud_picture: cannot load %s\n", dat.c_str());
        return 1;
    }
    DigitFont = static_cast<FONT *>(data[5].dat);
    BackBuffer = create_bitmap(640, 480);
    sheet = create_bitmap(640, 60 * 3 + 120 + 60 * 3 + 2 * 7);
    clear_to_color(sheet, 0);
    gun = create_weapon();
    gun->ammo = 100;
    reset_game_record();
    GamePaused = 0;

    {
        FakeDisplay display(640, 480);
        blocks({10, 100, 42, true}, {7, 1, 123456, true}, "10/10 100%  7/10 1%");
        blocks({5, 0, 0, true}, {3, -1, 7, true}, "5/10 0%  3/10 unlimited");
        blocks({4, 50, 950, false}, {2, 30, 1200, true}, "lost ship");
    }
    {
        FakeDisplay display(320, 240);
        make_player(0, {8, 70, 300, true});
        make_player(1, {6, 20, 12, true});
        strip(0, 120, "320 wide");
        clear_players();
        reset_game_record();
    }
    FakeDisplay display(640, 480);
    const struct {
        int level, title, complete, paused;
        const char *label;
    } messages[] = {{7, 1500, TIMER_OFF, 0, "level 7"}, {123, 1500, TIMER_OFF, 0, "level 123"},
                    {5, TIMER_OFF, 900, 1, "complete, paused"}};
    for (const auto &m : messages) {
        reset_game_record();
        Game.level = m.level;
        Game.title_timer = m.title;
        Game.level_complete_timer = m.complete;
        GamePaused = m.paused;
        strip(220, 60, m.label);
    }
    GamePaused = 0;

    int saved = save_bitmap(argv[2], sheet, nullptr);
    destroy_weapon(gun);
    destroy_bitmap(sheet);
    destroy_bitmap(BackBuffer);
    BackBuffer = nullptr;
    unload_datafile(data);
    return saved == 0 ? 0 : 1;
}
END_OF_MAIN()
