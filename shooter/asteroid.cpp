// Asteroid records and their random start.
#include "asteroid.h"

#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "playfield.h"

static int clamp_0_3(int v)
{
    if (v < 0)
        return 0;
    if (v > 3)
        return 3;
    return v;
}

ASTEROID *create_asteroid(int type, int size)
{
    ASTEROID *a = static_cast<ASTEROID *>(ALLOC_Realloc(nullptr, sizeof(ASTEROID)));
    if (!a)
        return nullptr;
    std::memset(a, 0, sizeof(ASTEROID));
    a->particle = create_particle();
    if (!a->particle) {
        std::free(a);
        return nullptr;
    }
    PARTICLE *p = a->particle;
    set_particle_property(p, PARTICLE_WRAP | PARTICLE_ROTATE | PARTICLE_COLLIDE);

    // The draws are named in the order they are made; y takes the first of
    // each pair. Scripted random sequences rely on this order.
    const int r1 = std::rand();
    const int r2 = std::rand();
    set_particle_coord(p, static_cast<float>(r2 % PLAYFIELD_W), static_cast<float>(r1 % PLAYFIELD_H));

    const int r3 = std::rand();
    const int r4 = std::rand();
    set_particle_velocity(p, static_cast<float>((r4 % PLAYFIELD_W - PLAYFIELD_W / 2) / 4.0),
                          static_cast<float>((r3 % PLAYFIELD_H - PLAYFIELD_H / 2) / 4.0));

    const int r5 = std::rand();
    set_particle_angle(p, static_cast<float>((r5 % 360) / 180.0 * PARTICLE_PI));

    const int r6 = std::rand();
    set_particle_rotation_speed(p, itofix(r6 % 100) - itofix(50));

    a->type = clamp_0_3(type);
    a->size = clamp_0_3(size);

    // The largest asteroids take several hits; every piece of a split takes
    // one. The test is on the argument, so a negative size counts as largest.
    const int r7 = std::rand();
    a->hp = size > 0 ? itofix(1) : itofix(r7 % 8 + 10);
    a->start_hp = a->hp;

    set_particle_type(p, PTYPE_ASTEROID);
    return a;
}

void destroy_asteroid(ASTEROID *asteroid)
{
    if (!asteroid)
        return;
    if (asteroid->particle)
        destroy_particle(asteroid->particle);
    std::free(asteroid);
}
