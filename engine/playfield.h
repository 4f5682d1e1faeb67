// The playfield's size and the marking of a square across its wrap, shared by
// the particles and the ring effects. Engine-internal.
#ifndef RUVO_PLAYFIELD_H
#define RUVO_PLAYFIELD_H

#include "drs.h"

// The playfield positions wrap around, and copies across its edges are drawn.
const int PLAYFIELD_W = 640;
const int PLAYFIELD_H = 480;

// Marks a square at its place and shifted by the playfield size: right, left, down, up.
inline void mark_wrapped(int x, int y, int w, int h)
{
    DRS_add_rectangle(x, y, w, h);
    DRS_add_rectangle(x + PLAYFIELD_W, y, w, h);
    DRS_add_rectangle(x - PLAYFIELD_W, y, w, h);
    DRS_add_rectangle(x, y + PLAYFIELD_H, w, h);
    DRS_add_rectangle(x, y - PLAYFIELD_H, w, h);
}

#endif
