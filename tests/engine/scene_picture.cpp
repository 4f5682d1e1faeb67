// Draws one frame of a game scene, headless, into a 640x480 true-colour bitmap
// and saves it as a BMP, for people to look at: ring effects (one reaching
// across the right edge, one following a ship), the star field with warp rays
// in flight, and particles that rotate, add up where they overlap and wrap
// across the edges. Drawn in the scene's order: rings, stars, particles.
//
// Usage: scene_picture OUT.bmp
#include <allegro.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effect.h"
#include "gamelink.h"
#include "particle.h"
#include "star.h"

// This program links the engine alone and stands in for the game: never
// paused, and no 8-bit tables (it draws in true colour).
int GamePaused = 0;
COLOR_MAP transmaparray[4];

namespace {

const int W = 640, H = 480;

// A ship: a long arrow pointing right, a red tail fin at its back, on the mask colour.
BITMAP *make_ship()
{
    BITMAP *b = create_bitmap(32, 32);
    clear_to_color(b, bitmap_mask_color(b));
    triangle(b, 31, 16, 4, 9, 4, 23, makecol(80, 160, 255));
    triangle(b, 24, 16, 8, 13, 8, 19, makecol(230, 240, 255));
    rectfill(b, 1, 12, 5, 20, makecol(255, 60, 40));
    return b;
}

// An asteroid: a lumpy grey disc with a darker crater, on the mask colour.
BITMAP *make_rock()
{
    BITMAP *b = create_bitmap(48, 48);
    clear_to_color(b, bitmap_mask_color(b));
    circlefill(b, 24, 24, 20, makecol(140, 120, 100));
    circlefill(b, 34, 18, 9, makecol(140, 120, 100));
    circlefill(b, 18, 28, 6, makecol(90, 75, 60));
    rectfill(b, 8, 20, 14, 26, makecol(110, 95, 80));
    return b;
}

// A glow for additive drawing: bright in the middle, fading to black.
BITMAP *make_glow(int r, int g, int b_)
{
    BITMAP *b = create_bitmap(32, 32);
    clear_to_color(b, 0);
    for (int y = 0; y < 32; y++) {
        for (int x = 0; x < 32; x++) {
            double d = std::sqrt((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5)) / 16;
            double k = d >= 1 ? 0 : (1 - d) * (1 - d);
            putpixel(b, x, y, makecol(static_cast<int>(r * k), static_cast<int>(g * k), static_cast<int>(b_ * k)));
        }
    }
    return b;
}

PARTICLE *spawn(BITMAP *frame, float x, float y, float vx, float vy, int flags, float radians, int spin)
{
    PARTICLE *p = create_particle();
    add_particle_bitmap(p, frame);
    set_particle_coord(p, x, y);
    set_particle_velocity(p, vx, vy);
    set_particle_property(p, flags);
    set_particle_angle(p, radians);
    set_particle_rotation_speed(p, itofix(spin));
    return p;
}

void tick()
{
    move_particles(0);
    process_effects(0);
    process_stars(0);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.bmp\n", argv[0]);
        return 2;
    }
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        std::fprintf(stderr, "cannot start the Allegro library headless: %s\n", allegro_error);
        return 1;
    }
    set_color_depth(32);
    BITMAP *scene = create_bitmap(W, H);
    BITMAP *ship = make_ship(), *rock = make_rock();
    BITMAP *orange = make_glow(255, 140, 40), *blue = make_glow(60, 120, 255);
    if (!scene || !ship || !rock || !orange || !blue) {
        std::fprintf(stderr, "out of memory\n");
        return 1;
    }

    std::srand(7);
    int grey = makecol(200, 200, 200);
    for (int i = 0; i < 60; i++) {
        int x = std::rand() % W;
        create_star(x, std::rand() % H, grey);
    }

    const int rotate_wrap = PARTICLE_ROTATE | PARTICLE_WRAP;
    PARTICLE *hero = spawn(ship, 200, 300, 40, -20, rotate_wrap, -0.5f, 0);
    spawn(ship, 600, 120, 30, 0, rotate_wrap, 0, 0);  // ends across the right edge
    spawn(rock, 420, 150, -10, 15, rotate_wrap, 0, 60);
    spawn(rock, 90, 470, 5, 8, rotate_wrap, 1, -40);  // across the bottom edge
    spawn(rock, 300, 60, 0, 0, rotate_wrap, 2, 0);
    for (int i = 0; i < 6; i++) {                     // exhaust behind the ship, overlapping
        PARTICLE *p = spawn(i % 2 ? blue : orange, 190 - 7 * i, 306 + 3 * i, 0, 0, PARTICLE_ADDITIVE, 0, 0);
        set_particle_alpha(p, 255 - 30 * i);
    }
    spawn(orange, 636, 400, 0, 0, PARTICLE_ADDITIVE | PARTICLE_WRAP, 0, 0);  // additive and wrapping
    spawn(blue, 400, 250, 0, 0, PARTICLE_ADDITIVE, 0, 0);
    spawn(orange, 410, 256, 0, 0, PARTICLE_ADDITIVE, 0, 0);

    int black = makecol(0, 0, 0);
    add_effect(nullptr, 630, 220, 70, black, makecol(255, 160, 40), 0, 3);  // grows across the right edge
    add_effect(hero, 0, 0, 40, black, makecol(40, 255, 120), 1, 4);          // shrinks around the ship
    add_effect(nullptr, 470, 380, 50, makecol(60, 0, 120), makecol(255, 255, 255), 0, 5);

    // Rays come in now and then, so the picture holds them at different depths.
    for (int t = 0; t < 120; t++) {
        if (t % 9 == 0)
            add_ray();
        tick();
    }

    clear_to_color(scene, 0);
    draw_effects(scene);
    draw_stars(scene);
    draw_particles(scene);
    int failed = save_bitmap(argv[1], scene, nullptr);
    if (failed)
        std::fprintf(stderr, "cannot write %s\n", argv[1]);

    clear_effects();
    clear_stars();
    clear_particles();
    destroy_bitmap(scene);
    destroy_bitmap(ship);
    destroy_bitmap(rock);
    destroy_bitmap(orange);
    destroy_bitmap(blue);
    return failed ? 1 : 0;
}
END_OF_MAIN()
