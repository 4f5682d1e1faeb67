// The layout of "data/demo.dat": its objects by index, each with the name the
// generator writes it under and the type the game needs. The game's loader
// (data.cpp) reads the objects by these indices and checks these types; the
// generator (tools/) writes the objects in this order from the same table.
#ifndef RUVO_DEMODAT_H
#define RUVO_DEMODAT_H

#include <allegro.h>

#include "datcheck.h"

enum DEMO_OBJECT {
    DEMO_ASTEROID_A,    // asteroid art of types 0, 1 and 2
    DEMO_ASTEROID_B,
    DEMO_ASTEROID_C,
    DEMO_BOOM,
    DEMO_BULLET,        // the menu logo's dot
    DEMO_DIGITFONT,     // the display font
    DEMO_DUST,          // dust and debris
    DEMO_ENGINE,
    DEMO_GAMEPAL,       // 256 entries, components 0..63
    DEMO_RESERVED9,     // 9 to 12: not read
    DEMO_RESERVED10,
    DEMO_RESERVED11,
    DEMO_RESERVED12,
    DEMO_POWERUP,
    DEMO_SHIP_PLAYER2,
    DEMO_SHIP_PLAYER1,
    DEMO_RESERVED16,    // not read
    DEMO_SMOKE,         // engine exhaust
    DEMO_TICK,
};

constexpr int DEMO_OBJECTS = DEMO_TICK + 1;  // objects the game reads; a file may hold more

struct DEMO_ENTRY {
    DEMO_OBJECT index;
    const char *name;  // the object's NAME property in the generated file
    int type;          // the DAT_* type the game needs, DATCHECK_ANY for an object it does not read
};

constexpr DEMO_ENTRY DemoLayout[DEMO_OBJECTS] = {
    {DEMO_ASTEROID_A, "ASTEROID_A", DAT_BITMAP},
    {DEMO_ASTEROID_B, "ASTEROID_B", DAT_BITMAP},
    {DEMO_ASTEROID_C, "ASTEROID_C", DAT_BITMAP},
    {DEMO_BOOM, "BOOM", DAT_SAMPLE},
    {DEMO_BULLET, "BULLET", DAT_BITMAP},
    {DEMO_DIGITFONT, "DIGITFONT", DAT_FONT},
    {DEMO_DUST, "DUST", DAT_BITMAP},
    {DEMO_ENGINE, "ENGINE", DAT_SAMPLE},
    {DEMO_GAMEPAL, "GAMEPAL", DAT_PALETTE},
    {DEMO_RESERVED9, "RESERVED9", DATCHECK_ANY},
    {DEMO_RESERVED10, "RESERVED10", DATCHECK_ANY},
    {DEMO_RESERVED11, "RESERVED11", DATCHECK_ANY},
    {DEMO_RESERVED12, "RESERVED12", DATCHECK_ANY},
    {DEMO_POWERUP, "POWERUP", DAT_SAMPLE},
    {DEMO_SHIP_PLAYER2, "SHIP_PLAYER2", DAT_BITMAP},
    {DEMO_SHIP_PLAYER1, "SHIP_PLAYER1", DAT_BITMAP},
    {DEMO_RESERVED16, "RESERVED16", DATCHECK_ANY},
    {DEMO_SMOKE, "SMOKE", DAT_BITMAP},
    {DEMO_TICK, "TICK", DAT_SAMPLE},
};

// Row i of the table describes object i.
constexpr bool demo_layout_in_order()
{
    for (int i = 0; i < DEMO_OBJECTS; i++)
        if (DemoLayout[i].index != i)
            return false;
    return true;
}
static_assert(demo_layout_in_order(), "DemoLayout must list the objects in index order");

#endif
