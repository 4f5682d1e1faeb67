// The game record, level set-up, dust bursts and the collision test.
#include "level.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "data.h"
#include "player.h"
#include "playfield.h"
#include "ppcol.h"
#include "sfx.h"

GAME Game;

// Pixels an asteroid is kept from every ship when a level starts.
static const double KEEP_AWAY = 80.0;

static double distance(const PARTICLE *a, const PARTICLE *b)
{
    const double dx = static_cast<double>(a->x) - b->x;
    const double dy = static_cast<double>(a->y) - b->y;
    return std::sqrt(dx * dx + dy * dy);
}

// Moves the asteroid to fresh random places until it is far enough from the
// ship. The distance ignores the wrap: a ship at the right edge does not
// guard the left edge.
static void keep_away_from(PARTICLE *asteroid, PARTICLE *ship)
{
    if (!ship)
        return;
    while (distance(asteroid, ship) < KEEP_AWAY) {
        const int r1 = std::rand();
        const int r2 = std::rand();
        set_particle_coord(asteroid, static_cast<float>(r2 % PLAYFIELD_W), static_cast<float>(r1 % PLAYFIELD_H));
    }
}

void InitLevel(int n)
{
    // A level starts once the previous one has no asteroids left, so only
    // the array itself remains to be released.
    std::free(Game.asteroids);
    Game.num_asteroids = 0;
    const std::size_t bytes = sizeof(ASTEROID *) * static_cast<std::size_t>(n > 0 ? n : 1);
    Game.asteroids = static_cast<ASTEROID **>(ALLOC_Realloc(nullptr, bytes));
    if (!Game.asteroids)
        return;
    std::memset(Game.asteroids, 0, bytes);

    // Only the asteroids actually made are counted: an empty entry would
    // keep the level from ever being cleared.
    for (int k = 0; k < n; k++) {
        ASTEROID *a = create_asteroid(std::rand() % 3, 0);
        if (!a)
            continue;
        add_particle_bitmap(a->particle, Ast[a->type * 3 + 0]);
        for (PLAYER *player : Game.players)
            if (player)
                keep_away_from(a->particle, get_player_particle(player));
        Game.asteroids[Game.num_asteroids++] = a;
    }

    Game.title_timer = 1500;
    Game.message_changed = 0;
    Game.level = n;
    for (PLAYER *player : Game.players)
        if (player && get_player_property(player, PLAYER_ALIVE)) {
            set_player_property(player, PLAYER_INVINCIBLE);
            set_player_invincibility(player, 200);
        }
    Game.game_over_timer = TIMER_OFF;
    SFX_Play(Boom, 255, 128, 2000, 0);
}

PARTICLE *create_dust_particle()
{
    return NumParticles < DUST_PARTICLE_LIMIT ? create_particle() : nullptr;
}

int DustBlast(PARTICLE *at, int n)
{
    for (int i = 0; i < n; i++) {
        PARTICLE *p = create_dust_particle();
        if (!p)
            continue;
        const int r0 = std::rand();
        const float g = static_cast<float>((r0 % 360) * GAME_PI / 180);
        const int r1 = std::rand();
        const int r2 = std::rand();
        set_particle_coord(p, at->x + (r2 % 200 - 100) / 10, at->y + (r1 % 200 - 100) / 10);
        const int s1 = std::rand();
        const int s2 = std::rand();
        set_particle_velocity(p, std::cos(g) * static_cast<float>(s2 % 80),
                              std::sin(g) * static_cast<float>(s1 % 80));
        add_particle_bitmap(p, Dust);
        set_particle_property(p, PARTICLE_LIFE | PARTICLE_FADE | PARTICLE_ADDITIVE);
        set_particle_life(p, std::rand() % 120);
        p->alpha_speed = -2;
        set_particle_type(p, PTYPE_DUST);
    }
    return n;
}

// The top-left corner of the particle's collision image: the render bitmap's
// size when it has been drawn, else frame 0's.
static void corner_of(PARTICLE *p, int *x, int *y)
{
    const int w = p->render_bitmap ? p->render_bitmap->w : get_particle_bitmap_w(p);
    const int h = p->render_bitmap ? p->render_bitmap->h : get_particle_bitmap_h(p);
    *x = static_cast<int>(p->x) - w / 2;
    *y = static_cast<int>(p->y) - h / 2;
}

int Collide(PARTICLE *a, BITMAP *image_a, PARTICLE *b, BITMAP *image_b)
{
    if (!a || !b)
        return 0;
    int ax, ay, bx, by;
    corner_of(a, &ax, &ay);
    corner_of(b, &bx, &by);
    if (!image_a)
        image_a = get_particle_current_frame(a);
    if (!image_b)
        image_b = get_particle_current_frame(b);
    if (!image_a || !image_b)
        return 0;

    // a at its place and at its eight copies around the torus, so a touch
    // across any edge or corner of the field is found.
    static const int shifts[9][2] = {
        {0, 0},
        {-PLAYFIELD_W, 0},
        {PLAYFIELD_W, 0},
        {0, -PLAYFIELD_H},
        {-PLAYFIELD_W, -PLAYFIELD_H},
        {PLAYFIELD_W, -PLAYFIELD_H},
        {0, PLAYFIELD_H},
        {-PLAYFIELD_W, PLAYFIELD_H},
        {PLAYFIELD_W, PLAYFIELD_H},
    };
    for (const auto &s : shifts)
        if (check_pp_collision_normal(image_a, image_b, ax + s[0], ay + s[1], bx, by))
            return 1;
    return 0;
}

ASTEROID *find_asteroid_by_particle(PARTICLE *p)
{
    for (int i = 0; i < Game.num_asteroids; i++)
        if (Game.asteroids[i] && Game.asteroids[i]->particle == p)
            return Game.asteroids[i];
    return nullptr;
}

PLAYER *find_player_by_particle(PARTICLE *p)
{
    for (PLAYER *player : Game.players)
        if (player && get_player_particle(player) == p)
            return player;
    return nullptr;
}
