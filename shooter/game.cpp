// The game loop and its input task.
#include "game.h"

#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "data.h"
#include "drs.h"
#include "effect.h"
#include "gfx.h"
#include "gtime.h"
#include "hiscore.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "playfield.h"
#include "rules.h"
#include "scene.h"
#include "sfx.h"
#include "star.h"
#include "startup.h"

namespace {

constexpr int START_HP = 5;
constexpr int MAX_HP = 10;
constexpr float THRUST = 40.0f;       // px/s added per run of game_input
constexpr float SPEED_LIMIT = 300.0f;  // px/s, enforced only in a run that thrusts
constexpr double BRAKE = 1.5;          // velocity divisor per run of game_input
constexpr int TURN_RATE = 200;         // angle units per second, 256 to a turn
constexpr int NUM_STARS = 60;
constexpr int RULES_PERIOD = 20;
constexpr int INPUT_PERIOD = 50;
constexpr int FPS_FRAMES = 32;         // frames per frame-rate measurement

// Player i of n starts on a ring around the centre, the first one to the left;
// a lone player starts at the centre.
void start_position(int i, int n, float *x, float *y)
{
    if (n == 1) {
        *x = PLAYFIELD_W / 2;
        *y = PLAYFIELD_H / 2;
        return;
    }
    double angle = 2 * M_PI * i / n + M_PI;
    *x = static_cast<float>(PLAYFIELD_W / 2 + (PLAYFIELD_W / 6.0) * std::cos(angle));
    *y = static_cast<float>(PLAYFIELD_H / 2 - (PLAYFIELD_H / 6.0) * std::sin(angle));
}

void set_up_players(int players)
{
    for (int i = 0; i < 2; i++) {
        Game.players[i] = nullptr;
        if (i >= players)
            continue;
        PLAYER *player = create_player();
        Game.players[i] = player;
        if (!player)
            continue;
        set_player_bitmap(player, PlayerBitmap[i]);
        float x, y;
        start_position(i, players, &x, &y);
        set_player_coord(player, x, y);
        set_player_hp(player, START_HP, MAX_HP);
        set_player_property(player, PLAYER_ALIVE);
        remove_all_player_weapons(player);
        add_player_weapon(player, NormalGun);
        load_player_input(player, i);
    }
}

// The grey level, then y, then x: three draws per star in this order.
void create_star_field()
{
    for (int i = 0; i < NUM_STARS; i++) {
        int g = std::rand() % 64 + 192;
        int y = std::rand() % PLAYFIELD_H;
        int x = std::rand() % PLAYFIELD_W;
        create_star(x, y, makecol(g, g, g));
    }
}

void steer(PLAYER *player)
{
    PARTICLE *ship = get_player_particle(player);
    if (!ship)
        return;
    if (player_get_input_left(player))
        set_particle_rotation_speed(ship, -itofix(TURN_RATE));  // itofix of a negative shifts a negative int
    else if (player_get_input_right(player))
        set_particle_rotation_speed(ship, itofix(TURN_RATE));
    else
        set_particle_rotation_speed(ship, 0);

    if (player_get_input_up(player)) {
        double a = get_particle_angle(ship);
        ship->vx = static_cast<float>(ship->vx + THRUST * std::sin(a));
        ship->vy = static_cast<float>(ship->vy - THRUST * std::cos(a));
        float speed = std::sqrt(ship->vx * ship->vx + ship->vy * ship->vy);
        if (speed > SPEED_LIMIT) {
            ship->vx *= SPEED_LIMIT / speed;
            ship->vy *= SPEED_LIMIT / speed;
        }
    } else if (player_get_input_down(player)) {
        ship->vx = static_cast<float>(ship->vx / BRAKE);
        ship->vy = static_cast<float>(ship->vy / BRAKE);
    }

    if (player_get_input_fire(player))
        player_fire(player);
}

// Frame-rate line state, local to one game.
struct FrameRate {
    int frames;
    int start;
    float rate;
};

void show_frame_rate(FrameRate *fr)
{
    if (++fr->frames == FPS_FRAMES) {
        int now = GameTime.load();
        int elapsed = now - fr->start;
        // Thirty-two frames inside one millisecond can only happen with a
        // stopped clock; the last rate then stands.
        if (elapsed > 0)
            fr->rate = FPS_FRAMES * 1000.0f / elapsed;
        fr->start = now;
        fr->frames = 0;
    }
    textprintf_ex(BackBuffer, font, 0, SCREEN_H - 10, makecol(255, 255, 255), -1, "FPS: %.2f", fr->rate);
    DRS_add_rectangle(0, SCREEN_H - 10, 128, 8);
}

void run_frames()
{
    FrameRate fr = {0, GameTime.load(), 0.0f};
    int repainted_second = -1;
    do {
        DRS_start_frame();
        GTIME_Poll();
        DrawGame();
        if (ShowFPS)
            show_frame_rate(&fr);
        else
            vsync();
        acquire_screen();
        int second = GameTime.load() / 1000;
        if (second != repainted_second) {
            repainted_second = second;
            DRS_restart();
        }
        HandleDisplaySwitch();
        DRS_update_screen();
        release_screen();
    } while (Game.game_over_timer > 0 && !key[KEY_ESC]);
}

void tick()
{
    SFX_Play(Tick, 255, 128, 1000, FALSE);
}

// The scores go to the high-score table, player 1 first; the table is shown
// once, after a tick, when any of them entered it.
void enter_high_scores(int players)
{
    bool entered = false;
    for (int i = 0; i < players; i++)
        if (ProcessHighScore(get_player_score(Game.players[i]), i + 1) >= 0)
            entered = true;
    if (entered) {
        tick();
        ViewHighScore();
    }
}

void end_game(int players)
{
    SFX_Stop(Engine);
    GTIME_RemoveFunction(play_game, 0);
    GTIME_RemoveFunction(game_input, 0);
    tick();
    enter_high_scores(players);
    tick();
    ClearGameField();
}

}  // namespace

void ClearGameField()
{
    // Rings may follow ships and asteroids, so they go before any particle.
    clear_effects();
    for (int i = 0; i < Game.num_asteroids; i++)
        destroy_asteroid(Game.asteroids[i]);
    std::free(Game.asteroids);
    Game.asteroids = nullptr;
    Game.num_asteroids = 0;
    for (PLAYER *player : Game.players)
        remove_all_player_weapons(player);
    clear_players();
    clear_stars();
    clear_particles();
}

int game_input(int)
{
    poll_joystick();
    // No edge detection: held down, F12 toggles the pause at every run.
    if (key[KEY_F12]) {
        clear_keybuf();
        GamePaused ^= 1;
    }
    if (GamePaused)
        return 0;
    for (PLAYER *player : Game.players)
        if (player && get_player_property(player, PLAYER_ALIVE))
            steer(player);
    return 0;
}

void DoGame(int players)
{
    set_up_players(players);
    Game.level_complete_timer = TIMER_OFF;
    SFX_Play(Engine, 1, 128, 1000, TRUE);
    create_star_field();
    InitLevel(1);
    GTIME_AddFunction(play_game, RULES_PERIOD, 0, 0);
    GTIME_AddFunction(game_input, INPUT_PERIOD, 0, 0);
    run_frames();
    end_game(players);
}
