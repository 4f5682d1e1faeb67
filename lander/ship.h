// The lander ship: its state, its drawing, one 60 Hz logic step in the
// prologue (rise, brake, hover) or in flight (wrap, top-edge push, ground test
// by colour), and the control rules the flight applies before each step.
// The screens (screens.cpp) own the calls; the ship reads `buffer`, `data` and
// `fpscounter` and sets `prologue_flag`.
#ifndef LANDER_SHIP_H
#define LANDER_SHIP_H

#include <allegro.h>

#include <cstdint>

#define THRUST_MAIN 0
#define THRUST_RIGHT 1
#define THRUST_LEFT 2
#define THRUST_NONE 3

#define SHIP_MODE_PROLOGUE 0
#define SHIP_MODE_FLIGHT 1

// Speeds are pixels per logic step; (x, y) is the sprite's top-left corner.
class SHIP {
public:
    BITMAP *flame;    // main flame frame (object 5 or 6), NULL until the first flame step
    float x;
    float y;
    float vx;         // positive = right
    float vy;         // positive = down
    int16_t fuel;     // each thrust key held costs one unit per step
    int thrust;       // THRUST_*: which flame draw() shows
    uint8_t hovering; // 255 once the prologue ship floats in place
    uint8_t alive;    // 255 while intact, 0 after a crash
    uint8_t landed;   // 255 once the ship has touched the ground

    SHIP(float x, float y, float vx, float vy, int fuel);
    // Restarts the ship: flying, no flame frame yet, main thrust.
    void set(float x, float y, float vx, float vy, int fuel);
    // Draws the ship and its flame, or the wreck, into `buffer`.
    void draw();
    // One logic step: SHIP_MODE_PROLOGUE or SHIP_MODE_FLIGHT; any other mode
    // only moves the ship and animates the flame. Nothing once landed or crashed.
    void processing(int mode);
    void kill();
};

extern SHIP ship;

// A safe touchdown has a falling speed of at most this.
#define SHIP_SAFE_VY 1.25f

// The flight's control rules on the held keys Up, Right, Left (in that order,
// each paying one fuel unit) and gravity when none applied or the fuel ran out.
void apply_controls(SHIP &s);

#endif
