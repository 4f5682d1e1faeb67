// The collision responses of the rules task: a ship hit by an asteroid, a ship
// picking up a power-up, an asteroid hit by a bullet. Every rand() draw here
// happens in a fixed order, so that a seeded game replays exactly.
#include <allegro.h>

#include <cmath>
#include <cstdlib>

#include "alloc.h"
#include "asteroid.h"
#include "data.h"
#include "effect.h"
#include "level.h"
#include "particle.h"
#include "player.h"
#include "rules.h"
#include "sfx.h"
#include "weapon.h"

namespace {

constexpr int CENTRE_PAN = 128;
constexpr int NORMAL_PITCH = 1000;
constexpr int DEBRIS_COUNT = 100;

void boom(int pitch)
{
    SFX_Play(Boom, 255, CENTRE_PAN, pitch, 0);
}

void chime(int pitch)
{
    SFX_Play(PowerUp, 255, CENTRE_PAN, pitch, 0);
}

// Whether p holds w and has it selected. A weapon whose file failed to load is
// NULL and never counts, even when p's selection is invalid (also NULL).
bool selected(PLAYER *p, WEAPON *w)
{
    return w && player_has_weapon(p, w) && get_player_weapon(p) == w;
}

void give_weapon(PLAYER *p, WEAPON *w)
{
    if (!w)
        return;
    add_player_weapon(p, w);
    select_player_weapon(p, w);
}

// A hit while the laser is selected takes it one level down; a hit on the
// first level loses it.
void laser_down(PLAYER *p)
{
    if (selected(p, LaserGun)) {
        remove_player_weapon(p, LaserGun);
        select_player_weapon(p, player_has_weapon(p, RapidFireGun) ? RapidFireGun : NormalGun);
    } else if (selected(p, Laser2Gun)) {
        remove_player_weapon(p, Laser2Gun);
        give_weapon(p, LaserGun);
    } else if (selected(p, Laser3Gun)) {
        remove_player_weapon(p, Laser3Gun);
        give_weapon(p, Laser2Gun);
    }
}

// A pick-up takes the laser one level up, keeping a single laser slot with
// full ammunition.
void laser_up(PLAYER *p)
{
    if (player_has_weapon(p, Laser2Gun) || player_has_weapon(p, Laser3Gun)) {
        remove_player_weapon(p, Laser2Gun);
        remove_player_weapon(p, Laser3Gun);
        give_weapon(p, Laser3Gun);
    } else if (player_has_weapon(p, LaserGun)) {
        remove_player_weapon(p, LaserGun);
        remove_player_weapon(p, Laser2Gun);
        give_weapon(p, Laser2Gun);
    } else {
        give_weapon(p, LaserGun);
    }
}

// The wreck of a destroyed ship: three explosions at three pitches, two
// yellow rings scattered around it and a red one on it, and a cloud of debris.
void destroy_ship(PLAYER *p, PARTICLE *s)
{
    s->property |= PARTICLE_HIDDEN;
    unset_player_property(p, PLAYER_ALIVE);
    boom(1200);
    boom(900);
    boom(500);

    const int black = makecol(0, 0, 0);
    const int yellow = makecol(255, 255, 32);
    const int red = makecol(255, 32, 32);
    for (int ring = 0; ring < 2; ring++) {
        int k = std::rand();
        int r1 = std::rand();
        int r2 = std::rand();
        add_effect(nullptr, s->x + r2 % 40 - 20, s->y + r1 % 40 - 20, 200, black, yellow, 0, k % 6 + 2);
    }
    add_effect(nullptr, s->x, s->y, 200, black, red, 0, 8);

    for (int n = 0; n < DEBRIS_COUNT; n++) {
        PARTICLE *d = create_dust_particle();
        if (!d)
            break;
        float g = (float)(std::rand() % 360) * (float)GAME_PI / 180.0f;
        int r1 = std::rand();
        int r2 = std::rand();
        set_particle_coord(d, s->x + (r2 % 200 - 100) / 10, s->y + (r1 % 200 - 100) / 10);
        int s1 = std::rand();
        int s2 = std::rand();
        set_particle_velocity(d, std::cos(g) * (float)(s2 % 60), std::sin(g) * (float)(s1 % 60));
        add_particle_bitmap(d, Dust);
        set_particle_property(d, PARTICLE_LIFE | PARTICLE_ADDITIVE);
        set_particle_life(d, std::rand() % 150 + 150);
        set_particle_type(d, PTYPE_DEBRIS);
    }
}

// A power-up dropped by a splitting asteroid at (x, y), from the named bank.
void drop(const char *bank, int type, float x, float y)
{
    PARTICLE *u = new_powerup(bank);
    if (!u)
        return;
    set_particle_coord(u, x, y);
    int r1 = std::rand();
    int r2 = std::rand();
    set_particle_velocity(u, (float)(r2 % 40), (float)(r1 % 40));
    launch_powerup(u, type);
}

// Appends a to Game.asteroids; false (nothing changed) when the array can't grow.
bool append_asteroid(ASTEROID *a)
{
    void *grown = ALLOC_Realloc(Game.asteroids, sizeof(ASTEROID *) * (size_t)(Game.num_asteroids + 1));
    if (!grown)
        return false;
    Game.asteroids = static_cast<ASTEROID **>(grown);
    Game.asteroids[Game.num_asteroids++] = a;
    return true;
}

void remove_asteroid(ASTEROID *a)
{
    int index = -1;
    for (int i = 0; i < Game.num_asteroids; i++) {
        if (Game.asteroids[i] == a) {
            index = i;
            break;
        }
    }
    destroy_asteroid(a);
    if (index >= 0) {
        Game.asteroids[index] = Game.asteroids[Game.num_asteroids - 1];
        Game.num_asteroids--;
    }
}

// The asteroid breaks into two pieces of the next size, each with 1 hit point,
// parting at 100 px/s to either side of its course. When the new piece can't be
// made or listed, the asteroid still shrinks and swerves, alone.
void split_asteroid(ASTEROID *a)
{
    PARTICLE *r = a->particle;
    ASTEROID *n = create_asteroid(a->type, a->size + 1);
    if (n && !append_asteroid(n)) {
        destroy_asteroid(n);
        n = nullptr;
    }
    a->hp = itofix(1);
    a->size += 1;

    // Both pieces share the image of the new size (the new piece has the
    // same, already clamped, art type).
    const int image = a->type * 3 + a->size;
    BITMAP *picture = image >= 0 && image < 9 ? Ast[image] : nullptr;
    remove_particle_bitmaps(r);
    add_particle_bitmap(r, picture);
    if (n)
        add_particle_bitmap(n->particle, picture);

    // Half of GAME_PI is the game's own quarter turn rather than pi / 2;
    // the pieces' courses, and so a seeded game, depend on it.
    float course = std::atan2(r->vy, r->vx);
    float px = std::cos(course + (float)(GAME_PI / 2));
    float py = std::sin(course + (float)(GAME_PI / 2));
    r->vx += 100 * px;
    r->vy += 100 * py;
    if (n) {
        n->particle->x = r->x;
        n->particle->y = r->y;
        n->particle->vx = r->vx - 2 * 100 * px;
        n->particle->vy = r->vy - 2 * 100 * py;
        n->particle->rotation_speed = -r->rotation_speed;
    }

    if (std::rand() % 4 == 0)
        drop("RapidFire", PTYPE_RAPIDFIRE, r->x, r->y);
    if (std::rand() % 4 == 0)
        drop("LaserGun", PTYPE_LASERGUN, r->x, r->y);
}

}  // namespace

int ship_hit(PLAYER *p, BITMAP *ship_image, ASTEROID *a, BITMAP *asteroid_image)
{
    if (!p || !a || !get_player_property(p, PLAYER_ALIVE) || get_player_property(p, PLAYER_INVINCIBLE))
        return 0;
    PARTICLE *s = get_player_particle(p);
    if (Collide(s, ship_image, a->particle, asteroid_image) != 1)
        return 0;

    set_player_hp(p, get_player_hp(p) - 1, -1);
    add_player_score(p, 5);
    boom(NORMAL_PITCH);
    laser_down(p);
    if (get_player_hp(p) > 0) {
        set_player_property(p, PLAYER_INVINCIBLE);
        DustBlast(s, 20);
    } else {
        destroy_ship(p, s);
    }
    return 1;
}

int pick_up(PLAYER *p, BITMAP *ship_image, PARTICLE *u, BITMAP *powerup_image)
{
    if (!p || !u || !get_player_property(p, PLAYER_ALIVE))
        return 0;
    PARTICLE *s = get_player_particle(p);
    if (Collide(s, ship_image, u, powerup_image) != 1)
        return 0;

    const int black = makecol(0, 0, 0);
    const int yellow = makecol(255, 255, 32);
    const int red = makecol(255, 32, 32);
    switch (u->type) {
    case PTYPE_HEALTH:
        chime(NORMAL_PITCH);
        set_player_hp(p, get_player_hp(p) + 1, -1);
        add_player_score(p, 25);
        add_effect(s, 0, 0, 150, black, yellow, 1, 10);
        // Health taken above half strength earns a bonus of up to 200 points,
        // even at full strength where the hit point itself is lost.
        if (get_player_hp(p) > get_player_maxhp(p) / 2) {
            chime(900);
            chime(1100);
            add_player_score(p, get_player_hp(p) * 200 / get_player_maxhp(p));
        }
        break;
    case PTYPE_RAPIDFIRE:
        chime(1500);
        // One RapidFire slot with full ammunition, selected.
        remove_player_weapon(p, RapidFireGun);
        give_weapon(p, RapidFireGun);
        add_player_score(p, 125);
        add_effect(s, 0, 0, 150, black, red, 0, 8);
        break;
    case PTYPE_LASERGUN:
        chime(1500);
        laser_up(p);
        add_player_score(p, 125);
        add_effect(s, 0, 0, 150, black, red, 0, 8);
        break;
    default:
        break;
    }
    destroy_particle(u);
    return 1;
}

int bullet_hit(ASTEROID *a, BITMAP *asteroid_image, PARTICLE *b, BITMAP *bullet_image)
{
    if (!a || !b)
        return BULLET_MISSED;
    PARTICLE *r = a->particle;
    if (Collide(r, asteroid_image, b, bullet_image) != 1)
        return BULLET_MISSED;

    a->hp -= b->power;

    // Push away from the bullet by up to 4 px/s, and spin by the side it came
    // from: a head-on hit pushes hardest, a grazing one spins hardest.
    float dx = r->x - b->x, dy = r->y - b->y;
    float l = std::sqrt(dx * dx + dy * dy);
    if (l == 0)
        l = 1;
    dx /= l;
    dy /= l;
    float ux = b->vx, uy = b->vy;
    float m = std::sqrt(ux * ux + uy * uy);
    if (m == 0)
        m = 1;
    ux /= m;
    uy /= m;
    float c = dot_product_f(dx, dy, 0, ux, uy, 0);
    // Two unit vectors can give a product a rounding step beyond 1, where
    // acos has no value.
    float cl = c > 1 ? 1 : (c < -1 ? -1 : c);
    float sign = dx * uy - dy * ux >= 0 ? 1.0f : -1.0f;
    r->vx += 4 * c * dx;
    r->vy += 4 * c * dy;
    r->rotation_speed += ftofix(std::acos(cl) * -10 * sign);

    boom(NORMAL_PITCH);
    DustBlast(b, fixtoi(b->power * (4 * (a->size + 1))) + 5);

    int result = BULLET_DAMAGED;
    if (a->hp <= 0) {
        if (a->size >= 2) {
            remove_asteroid(a);
            result = BULLET_DESTROYED;
        } else {
            split_asteroid(a);
            result = BULLET_SPLIT;
        }
    }

    add_player_score(find_player_by_particle(b->owner), 5);
    destroy_particle(b);
    return result;
}
