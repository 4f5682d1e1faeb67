// The small running game of play_field.h.
#include "play_field.h"

#include <cstdlib>
#include <cstring>

#include "asteroid.h"
#include "data.h"
#include "drs.h"
#include "effect.h"
#include "game.h"
#include "level.h"
#include "particle.h"
#include "rules.h"

namespace {

// Non-null exactly while a field is set up, which is what play_field_stop tests before it undoes
// anything.
BITMAP *screen_stand_in = nullptr;
BITMAP *old_screen = nullptr;
int old_depth = 8;
// One start uses all thirteen entries: dust, smoke, nine asteroid images and two ships. Another
// image() call needs a larger array.
BITMAP *images[13];
int num_images = 0;
SAMPLE *silent = nullptr;
int tick_count = 0;

BITMAP *image(int size, int colour)
{
    BITMAP *b = create_bitmap(size, size);
    // The mask colour is what masked drawing skips, so the corners around the circle stay
    // transparent.
    clear_to_color(b, bitmap_mask_color(b));
    circlefill(b, size / 2, size / 2, size / 2, colour);
    images[num_images++] = b;
    return b;
}

void add_asteroid(float x, float y, int size)
{
    ASTEROID *a = create_asteroid(0, size);
    if (!a)
        return;
    add_particle_bitmap(a->particle, Ast[size]);
    set_particle_coord(a->particle, x, y);
    // Game{} leaves a null array, which realloc treats as a first allocation; later calls grow it
    // by one pointer.
    Game.asteroids =
        static_cast<ASTEROID **>(std::realloc(Game.asteroids, sizeof(ASTEROID *) * (size_t)(Game.num_asteroids + 1)));
    Game.asteroids[Game.num_asteroids++] = a;
}

}  // namespace

void play_field_start(int depth, int screen_w, int screen_h)
{
    old_depth = get_color_depth();
    old_screen = screen;
    // Set before any bitmap or colour is made, because create_bitmap and makecol both work in the
    // current depth.
    set_color_depth(depth);
    screen_stand_in = create_bitmap(screen_w, screen_h);
    screen = screen_stand_in;
    DRS_init(2000, nullptr, 0);
    silent = create_sample(8, 0, 11025, 16);
    // Allegro's 8-bit samples are unsigned with 128 as the middle level, so this is silence.
    std::memset(silent->data, 128, 16);
    // The three names share one sample, so play_field_stop destroys it once, through silent.
    Boom = Engine = PowerUp = silent;
    Dust = image(2, makecol(200, 200, 200));
    Smoke = image(3, makecol(100, 100, 100));
    // Sizes repeat in threes: 64, 32 and 16 pixels for i = 0, 1, 2, then again from 64.
    for (int i = 0; i < 9; i++)
        Ast[i] = image(64 >> (i % 3), makecol(160, 120, 80));
    // A fixed seed repeats the same rand() sequence on each start.
    std::srand(1);
    GamePaused = 0;
    Game = GAME{};
    Game.title_timer = Game.game_over_timer = Game.level_complete_timer = TIMER_OFF;
    Game.level = 1;
    for (int slot = 0; slot < 2; slot++) {
        PLAYER *p = create_player();
        set_player_bitmap(p, image(24, makecol(80, 80, 255)));
        set_player_coord(p, 220.0f + 200 * slot, 240);
        set_player_hp(p, 5, 10);
        set_player_property(p, PLAYER_ALIVE);
        Game.players[slot] = p;
    }
    // The second ship turns a little every tick, so its shots sweep the field.
    Game.players[1]->particle->rotation_speed = itofix(40);
    const float ring[][2] = {{100, 100}, {320, 60}, {540, 100}, {600, 240}, {540, 400}, {320, 430}, {100, 400}};
    int size = 0;
    // The seven rocks take the images 0, 1, 2, 0, 1, 2, 0.
    for (const auto &at : ring)
        add_asteroid(at[0], at[1], size++ % 3);
    tick_count = 0;
}

void play_field_stop()
{
    if (!screen_stand_in)
        return;
    ClearGameField();
    Game = GAME{};
    DRS_exit();
    screen = old_screen;
    set_color_depth(old_depth);
    destroy_bitmap(screen_stand_in);
    screen_stand_in = nullptr;
    Boom = Engine = PowerUp = nullptr;
    Dust = Smoke = nullptr;
    for (BITMAP *&b : Ast)
        b = nullptr;
    for (int i = 0; i < num_images; i++)
        destroy_bitmap(images[i]);
    num_images = 0;
    destroy_sample(silent);
    silent = nullptr;
}

PLAYER *play_field_player(int slot)
{
    return Game.players[slot];
}

void play_field_arm(int slot, WEAPON *weapon)
{
    PLAYER *p = Game.players[slot];
    // Adding always appends a slot, so old ones go first; the new slot then has full ammunition
    // and no delay.
    remove_player_weapon(p, weapon);
    add_player_weapon(p, weapon);
    select_player_weapon(p, weapon);
}

PARTICLE *play_field_powerup(const char *bank, float x, float y, float vx, float vy)
{
    PARTICLE *u = new_powerup(bank);
    if (!u)
        return nullptr;
    set_particle_coord(u, x, y);
    set_particle_velocity(u, vx, vy);
    launch_powerup(u, PTYPE_HEALTH);
    return u;
}

void play_field_ticks(int n, bool fire)
{
    for (int k = 0; k < n; k++) {
        move_particles(0);
        process_effects(0);
        manage_players(0);
        // The count carries over between calls, so two calls of one tick run the rules once, just
        // like one call of two.
        if (++tick_count % 2 == 0)
            play_game(0);
        if (fire && tick_count % 5 == 0)
            for (PLAYER *p : Game.players)
                if (get_player_property(p, PLAYER_ALIVE))
                    player_fire(p);
        DRS_start_frame();
        draw_effects(DRS_work);
        draw_particles(DRS_work);
        DRS_update_screen();
    }
}
