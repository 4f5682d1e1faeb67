// The rules task: one 20 ms step of the game. The order of the rand() draws
// is part of the behaviour: a seeded game replays exactly.
#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "anim.h"
#include "asteroid.h"
#include "data.h"
#include "game.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "playfield.h"
#include "rules.h"
#include "sfx.h"
#include "star.h"

PARTICLE *new_powerup(const char *bank)
{
    PARTICLE *u = make_anim_particle(bank);
    if (u)
        u->property |= PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_COLLIDE;
    return u;
}

void launch_powerup(PARTICLE *u, int type)
{
    set_particle_rotation_speed(u, std::rand() % ftofix(0.05) - ftofix(0.025));
    set_particle_life(u, 1000);
    set_particle_alpha(u, 255);
    set_particle_type(u, type);
}

namespace {

// Timers fall by the task's period while they run.
constexpr int STEP_MS = 20;
constexpr int GAME_OVER_MS = 3000;
constexpr int LEVEL_COMPLETE_MS = 1000;
constexpr int LEVEL_BONUS = 20;  // points per level number for each living ship

void count_down(int &timer)
{
    if (timer > 0 && timer != TIMER_OFF)
        timer -= STEP_MS;
}

// The engine voice follows the ship's speed, and a moving living ship puffs
// exhaust from its tail. A slow ship does either only on 3 runs out of 5, so
// that its exhaust thins out instead of stopping.
void engine_and_exhaust(PLAYER *p)
{
    float vx, vy;
    get_player_velocity(p, &vx, &vy);
    int s = (int)std::sqrt(vx * vx + vy * vy);
    if (s <= 9 && std::rand() % 5 <= 1)
        return;
    SFX_Adjust(Engine, s * 255 / 300, 128, 1000, 1);
    if (!get_player_property(p, PLAYER_ALIVE))
        return;

    PARTICLE *e = create_particle();
    set_particle_property(e, PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_FADE | PARTICLE_ADDITIVE);
    float a = get_player_angle(p);
    float x, y;
    get_player_coord(p, &x, &y);
    float h = (float)get_particle_bitmap_h(get_player_particle(p));
    // The nose points along (sin a, -cos a): the tail is half a height behind.
    set_particle_coord(e, x - std::sin(a) * h / 2, y + std::cos(a) * h / 2);
    int r1 = std::rand();
    int r2 = std::rand();
    set_particle_velocity(e, vx - std::sin(a) * (float)(r2 % 100 + 150), vy + std::cos(a) * (float)(r1 % 100 + 150));
    set_particle_life(e, s / 10 + 5);
    add_particle_bitmap(e, Smoke);
    set_particle_alpha(e, 255);
    set_particle_type(e, PTYPE_EXHAUST);
}

// Three chances in 2000 per run of a Health power-up drifting in from a
// random place.
void maybe_health()
{
    if (std::rand() % 2000 > 2)
        return;
    PARTICLE *u = new_powerup("Health");
    if (!u)
        return;
    int r1 = std::rand();
    int r2 = std::rand();
    set_particle_coord(u, (float)(r2 % PLAYFIELD_W), (float)(r1 % PLAYFIELD_H));
    int r3 = std::rand();
    int r4 = std::rand();
    set_particle_velocity(u, (float)(r4 % 20), (float)(r3 % 20));
    launch_powerup(u, PTYPE_HEALTH);
}

// The roles one pair fills. An asteroid or ship particle that no record
// claims fills no role.
struct Roles {
    ASTEROID *asteroid = nullptr;
    BITMAP *asteroid_image = nullptr;
    PLAYER *player = nullptr;
    BITMAP *player_image = nullptr;
    PARTICLE *powerup = nullptr;
    BITMAP *powerup_image = nullptr;
    PARTICLE *bullet = nullptr;
    BITMAP *bullet_image = nullptr;

    void fill(PARTICLE *p, BITMAP *image)
    {
        switch (p->type) {
        case PTYPE_ASTEROID:
            asteroid = find_asteroid_by_particle(p);
            asteroid_image = image;
            break;
        case PTYPE_PLAYER:
            player = find_player_by_particle(p);
            player_image = image;
            break;
        case PTYPE_HEALTH:
        case PTYPE_RAPIDFIRE:
        case PTYPE_LASERGUN:
            powerup = p;
            powerup_image = image;
            break;
        case PTYPE_BULLET:
            bullet = p;
            bullet_image = image;
            break;
        default:
            break;
        }
    }
};

// The collision image of a particle that takes part in the pair loop, else NULL.
BITMAP *collider(PARTICLE *p)
{
    if (!p || !(p->property & PARTICLE_COLLIDE))
        return nullptr;
    return get_particle_current_frame(p);
}

// Every pair of colliding particles of different types, with the responses.
// A response that destroys a particle moves the list's last entry into its
// slot, so the loop steps back to look at that slot again.
void pair_loop()
{
    for (int i = 0; i < NumParticles; i++) {
        PARTICLE *p = Particle[i];
        BITMAP *p_image = collider(p);
        if (!p_image)
            continue;
        for (int j = i + 1; j < NumParticles; j++) {
            PARTICLE *q = Particle[j];
            BITMAP *q_image = collider(q);
            if (!q_image || q->type == p->type)
                continue;
            Roles roles;
            roles.fill(p, p_image);
            roles.fill(q, q_image);

            if (roles.player && roles.asteroid) {
                ship_hit(roles.player, roles.player_image, roles.asteroid, roles.asteroid_image);
            } else if (roles.player && roles.powerup) {
                bool outer = roles.powerup == p;
                if (!pick_up(roles.player, roles.player_image, roles.powerup, roles.powerup_image))
                    continue;
                if (outer) {
                    i--;
                    break;
                }
                j--;
            } else if (roles.asteroid && roles.bullet) {
                bool asteroid_outer = roles.asteroid->particle == p;
                bool bullet_outer = roles.bullet == p;
                int result = bullet_hit(roles.asteroid, roles.asteroid_image, roles.bullet, roles.bullet_image);
                if (result == BULLET_MISSED)
                    continue;
                bool leave = false;
                if (result == BULLET_SPLIT && asteroid_outer)
                    p_image = get_particle_current_frame(p);
                if (result == BULLET_DESTROYED) {
                    leave = true;
                    if (asteroid_outer)
                        i--;
                }
                if (bullet_outer) {
                    i--;
                    leave = true;
                } else {
                    j--;
                }
                if (leave)
                    break;
            }
        }
    }
}

bool any_ship_alive()
{
    for (PLAYER *p : Game.players)
        if (p && get_player_property(p, PLAYER_ALIVE))
            return true;
    return false;
}

}  // namespace

int play_game(int)
{
    if (GamePaused)
        return 0;

    count_down(Game.title_timer);
    if (Game.title_timer <= 0) {
        Game.title_timer = TIMER_OFF;
        Game.message_changed = 1;
    }
    count_down(Game.game_over_timer);

    for (PLAYER *p : Game.players)
        if (p)
            engine_and_exhaust(p);

    if (std::rand() % 200 <= 4)
        add_ray();
    maybe_health();

    pair_loop();

    // Held while a ship lives; once none does, it runs down and the game loop
    // ends the game 3 seconds after the last ship was lost.
    if (any_ship_alive())
        Game.game_over_timer = GAME_OVER_MS;

    if (Game.num_asteroids < 1 && Game.level_complete_timer == TIMER_OFF) {
        SFX_Play(PowerUp, 255, 128, 500, 0);
        Game.level_complete_timer = LEVEL_COMPLETE_MS;
        Game.message_changed = 1;
        for (PLAYER *p : Game.players)
            if (p && get_player_property(p, PLAYER_ALIVE))
                add_player_score(p, LEVEL_BONUS * Game.level);
    }
    count_down(Game.level_complete_timer);
    if (Game.num_asteroids < 1 && Game.level_complete_timer <= 0) {
        InitLevel(Game.level + 1);
        Game.level_complete_timer = TIMER_OFF;
        Game.message_changed = 1;
    }
    return 0;
}
