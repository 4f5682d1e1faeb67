// The marking of a square across the playfield's wrap, shared by the
// particles and the ring effects. Engine-internal.
#ifndef RUVO_WRAPMARK_H
#define RUVO_WRAPMARK_H

#include "drs.h"
#include "playfield.h"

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
