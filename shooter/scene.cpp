// The scene and the heads-up display of a running game.
#include "scene.h"

#include <allegro.h>

#include "data.h"
#include "drs.h"
#include "effect.h"
#include "game.h"
#include "gfx.h"
#include "gtime.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "playfield.h"
#include "star.h"

namespace {

// The centre messages and the pause notice are laid out on the playfield,
// whatever the screen's size; the players' blocks follow SCREEN_W.
constexpr int FIELD_CENTRE_X = PLAYFIELD_W / 2;
constexpr int FIELD_CENTRE_Y = PLAYFIELD_H / 2;

constexpr int BLOCK_W = 320;           // one player's block across
constexpr int BLOCK_H = 60;            // the next row of blocks on a narrow screen
constexpr int BLOCK_TEXT_W = 280;      // the score's right edge; the width of most marks
constexpr int SHIELD_Y = 27;
constexpr int SHIELD_BAR_X = 60;
constexpr int SHIELD_BAR_STEP = 44;    // a bar is 43 pixels wide, 9 high
constexpr int SHIELD_MARK_W = 262;     // covers the widest row, five bars
constexpr int AMMO_Y = 42;
constexpr int AMMO_BAR_STEP = 22;      // a bar is 21 pixels wide, 9 high
constexpr int BAR_H = 9;
constexpr int BLINK_MS = 50;           // an invincible ship is shown, then hidden, this long

const char LEVEL_COMPLETE[] = "Level Complete !";
const char GAME_PAUSED[] = "Game Paused";

// An invincible ship flips between shown and hidden once per blink period;
// a living one that is not invincible is always shown. A lost ship keeps the
// hidden flag the rules gave it.
void blink_ships()
{
    int period = GameTime.load() / BLINK_MS;
    for (PLAYER *player : Game.players) {
        if (!player)
            continue;
        PARTICLE *ship = get_player_particle(player);
        if (!ship)
            continue;
        if (get_player_property(player, PLAYER_INVINCIBLE)) {
            if (period != ship->blink_time) {
                ship->property ^= PARTICLE_HIDDEN;
                ship->blink_time = period;
            }
        } else if (get_player_property(player, PLAYER_ALIVE)) {
            ship->property &= ~PARTICLE_HIDDEN;
        }
    }
}

void draw_messages(int th)
{
    int white = makecol(255, 255, 255);
    int top = FIELD_CENTRE_Y - th / 2;
    if (Game.title_timer != TIMER_OFF)
        textprintf_centre_ex(BackBuffer, DigitFont, FIELD_CENTRE_X, top, white, -1, "Level %02i", Game.level);
    if (Game.level_complete_timer != TIMER_OFF)
        textout_centre_ex(BackBuffer, DigitFont, LEVEL_COMPLETE, FIELD_CENTRE_X, top, white, -1);
    // The longer message's area serves both, so a title replaced by the
    // completion notice (or the reverse) is always wiped whole.
    if (Game.message_changed) {
        int len = text_length(DigitFont, LEVEL_COMPLETE);
        DRS_add_rectangle((PLAYFIELD_W - len) / 2, top, len, th);
        Game.message_changed = 0;
    }
}

// Each yellow bar stands for two hit points above half the maximum, each
// green one for one, so a full row has maxhp / 2 places.
void draw_shields(PLAYER *player, int x, int y)
{
    int hp = player->hp;
    int half = get_player_maxhp(player) / 2;
    int yellow = makecol(255, 255, 0);
    int green = makecol(0, 255, 0);
    int k = 0;
    for (; k < hp - half; k++)
        rectfill(BackBuffer, x + SHIELD_BAR_X + SHIELD_BAR_STEP * k, y + SHIELD_Y,
                 x + SHIELD_BAR_X + SHIELD_BAR_STEP * k + 42, y + SHIELD_Y + 8, yellow);
    int end = hp >= half ? half : hp;
    for (; k < end; k++)
        rectfill(BackBuffer, x + SHIELD_BAR_X + SHIELD_BAR_STEP * k, y + SHIELD_Y,
                 x + SHIELD_BAR_X + SHIELD_BAR_STEP * k + 42, y + SHIELD_Y + 8, green);
}

// One bar per started tenth of the magazine: 1 % still shows a bar.
void draw_ammo(int percent, int x, int y)
{
    if (percent <= 0)
        return;
    textout_ex(BackBuffer, font, "Ammo", x, y + AMMO_Y, makecol(255, 255, 255), -1);
    int red = makecol(255, 0, 0);
    for (int k = 0; k < (percent + 9) / 10; k++)
        rectfill(BackBuffer, x + SHIELD_BAR_X + AMMO_BAR_STEP * k, y + AMMO_Y,
                 x + SHIELD_BAR_X + AMMO_BAR_STEP * k + 20, y + AMMO_Y + 8, red);
}

void draw_name_and_score(PLAYER *player, int number, int x, int y)
{
    int green = makecol(0, 255, 0);
    textprintf_ex(BackBuffer, DigitFont, x, y, green, -1, "Player %i", number);
    textprintf_right_ex(BackBuffer, DigitFont, x + BLOCK_TEXT_W, y, green, -1, "%05i", player->score);
}

void draw_block(PLAYER *player, int number, int x, int y, int th)
{
    if (get_player_property(player, PLAYER_ALIVE)) {
        textout_ex(BackBuffer, font, "Shields", x, y + SHIELD_Y, makecol(255, 255, 255), -1);
        draw_shields(player, x, y);
        if (player->hp != player->shown_hp) {
            DRS_add_rectangle(x + SHIELD_BAR_X, y + SHIELD_Y, SHIELD_MARK_W, BAR_H);
            player->shown_hp = player->hp;
        }
        int ammo = get_player_ammo_percent(player);
        draw_ammo(ammo, x, y);
        if (ammo != player->shown_ammo) {
            DRS_add_rectangle(x, y + AMMO_Y, BLOCK_TEXT_W, BAR_H);
            player->shown_ammo = ammo;
        }
        draw_name_and_score(player, number, x, y);
        if (player->score != player->shown_score) {
            DRS_add_rectangle(x, y, BLOCK_TEXT_W, th);
            player->shown_score = player->score;
        }
        player->shown_property = player->property;
        return;
    }
    // A lost ship: its whole block (shields and ammunition included) is
    // marked once, in the first frame after the loss.
    draw_name_and_score(player, number, x, y);
    textout_ex(BackBuffer, DigitFont, "Game Over", x, y + th, makecol(192, 0, 0), -1);
    if (player->property != player->shown_property) {
        DRS_add_rectangle(x, y, BLOCK_TEXT_W, 3 * th);
        player->shown_property = player->property;
    }
}

void draw_hud(int th)
{
    int x = 0, y = 1;
    for (int i = 0; i < 2; i++) {
        PLAYER *player = Game.players[i];
        if (!player)
            continue;
        draw_block(player, i + 1, x, y, th);
        x += BLOCK_W;
        if (x >= SCREEN_W) {
            x = 0;
            y += BLOCK_H;
        }
    }
}

void draw_pause_notice(int th)
{
    if (!GamePaused)
        return;
    textout_centre_ex(BackBuffer, DigitFont, GAME_PAUSED, FIELD_CENTRE_X, FIELD_CENTRE_Y + th,
                      makecol(255, 255, 255), -1);
    int len = text_length(DigitFont, GAME_PAUSED);
    DRS_add_rectangle((PLAYFIELD_W - len) / 2, FIELD_CENTRE_Y + th, len, th);
}

}  // namespace

void DrawGame()
{
    clear(BackBuffer);
    blink_ships();
    draw_effects(BackBuffer);
    draw_stars(BackBuffer);
    draw_particles(BackBuffer);
    int th = text_height(DigitFont);
    draw_messages(th);
    draw_hud(th);
    draw_pause_notice(th);
}
