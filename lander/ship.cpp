// The lander ship and its flight physics.
#include "ship.h"

#include "lander.h"

#include <cmath>

// Holds the single ship that the prologue and the flight both use, restarted through set(). In
// flight, apply_controls turns held keys into velocity first, then processing() moves the ship and
// tests for ground, and draw() shows the result. The ground test reads the colours in `buffer`, so
// it depends on the picture drawn by an earlier step.
SHIP ship(0, 0, 0, 0, 500);

SHIP::SHIP(float x, float y, float vx, float vy, int fuel)
{
    set(x, y, vx, vy, fuel);
}

// Does not touch `prologue_flag` or the sway phase in processing(), which outlive a restart.
void SHIP::set(float x, float y, float vx, float vy, int fuel)
{
    this->x = x;
    this->y = y;
    this->vx = vx;
    this->vy = vy;
    this->fuel = static_cast<int16_t>(fuel);
    flame = NULL;
    thrust = THRUST_MAIN;
    hovering = 0;
    alive = 255;
    landed = 0;
}

void SHIP::draw()
{
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    if (!alive) {
        draw_sprite(buffer, ldat_bitmap(LDAT_WRECK), px, py);
        return;
    }
    draw_sprite(buffer, ldat_bitmap(LDAT_SHIP), px, py);
    // No flame before the first frame is picked, nor after touchdown.
    if (!flame || landed)
        return;
    switch (thrust) {
    case THRUST_MAIN:
        draw_sprite(buffer, flame, px + 3, py + 14);
        break;
    case THRUST_RIGHT:
        draw_sprite(buffer, ldat_bitmap(LDAT_FLAME_RIGHT), px - 4, py + 5);
        break;
    case THRUST_LEFT:
        draw_sprite(buffer, ldat_bitmap(LDAT_FLAME_LEFT), px + 11, py + 5);
        break;
    default:
        break;
    }
}

// The body the ground test reads: 11 columns by 14 rows from (x, y).
#define SHIP_BODY_W 11
#define SHIP_BODY_H 14

// Any pixel of exactly this colour counts as ground, whatever drew it, so nothing else in `buffer`
// may use it. Body parts outside the bitmap never match, as getpixel gives -1 there.
static bool touches_ground(const SHIP &s)
{
    const int ground = makecol(128, 0, 0);
    for (int i = 0; i < SHIP_BODY_H; i++)
        for (int j = 0; j < SHIP_BODY_W; j++)
            if (getpixel(buffer, static_cast<int>(s.x + j), static_cast<int>(s.y + i)) == ground)
                return true;
    return false;
}

void SHIP::processing(int mode)
{
    // Keeps its value for the whole run, so a second hover resumes the sway.
    static float hover_phase = 0;

    if (!alive || landed)
        return;
    x += vx;
    y += vy;
    // A new frame every fifth step, 12 per second at 60 steps; from NULL the first pick is
    // LDAT_FLAME1.
    if (fpscounter % 5 == 0)
        flame = flame == ldat_bitmap(LDAT_FLAME1) ? ldat_bitmap(LDAT_FLAME2) : ldat_bitmap(LDAT_FLAME1);

    if (mode == SHIP_MODE_PROLOGUE) {
        thrust = THRUST_MAIN;
        if (hovering) {
            if (prologue_flag == 0)
                prologue_flag = -1;
            hover_phase += 0.1;
            // Replaces the movement made above: y sways between 97 and 107, one swing taking about
            // 63 steps.
            y = std::sin(hover_phase) * 5 + 102;
        } else if (y <= 120) {
            // Braking from -2 by 0.1 per step covers about 19 pixels, so the ship stops near 101,
            // close to the sway's middle.
            if (vy < 0)
                vy += 0.1;
            else {
                hovering = 255;
                vy = 1;
            }
        }
    } else if (mode == SHIP_MODE_FLIGHT) {
        // The body is 11 pixels wide, so it has left the picture completely before it reappears on
        // the other side.
        if (x < -11)
            x = 320;
        if (x > 320)
            x = -11;
        // Stronger than the 0.2 that Up takes off per step, so the ship cannot climb away over the
        // top.
        if (y < 0)
            vy += 0.5;
        if (fuel < 0)
            fuel = 0;
        if (touches_ground(*this)) {
            landed = 255;
            // Must be tested before vy is cleared below. A speed of exactly 1.25 is still safe; vx
            // plays no part.
            if (vy > SHIP_SAFE_VY)
                kill();
            vx = 0;
            vy = 0;
            clear_keybuf();
        }
    }
}

void SHIP::kill()
{
    alive = 0;
}

// Fuel is checked again for each key, so the last unit goes to the first held key in order. Limits
// are tested before the change, so a speed may pass them by less than 0.2. Gravity is skipped
// while a paid key is held and fuel remains, even a sideways one.
void apply_controls(SHIP &s)
{
    if (key[KEY_UP] && s.fuel > 0) {
        s.fuel--;
        s.thrust = THRUST_MAIN;
        if (s.vy > -2)
            s.vy -= 0.2;
    }
    if (key[KEY_RIGHT] && s.fuel > 0) {
        s.fuel--;
        s.thrust = THRUST_RIGHT;
        if (s.vx < 2)
            s.vx += 0.2;
    }
    if (key[KEY_LEFT] && s.fuel > 0) {
        s.fuel--;
        s.thrust = THRUST_LEFT;
        if (s.vx > -2)
            s.vx -= 0.2;
    }
    if ((!key[KEY_LEFT] && !key[KEY_RIGHT] && !key[KEY_UP]) || s.fuel == 0) {
        s.thrust = THRUST_NONE;
        if (s.vy < 3)
            s.vy += 0.2;
    }
}
