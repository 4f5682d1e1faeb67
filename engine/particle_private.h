// Shared by the particle module's two sources (motion and drawing); not part
// of its interface.
#ifndef RUVO_PARTICLE_PRIVATE_H
#define RUVO_PARTICLE_PRIVATE_H

#include <allegro.h>

#include <cstdint>

#include "wrapmark.h"

// a + b wrapped as two's complement. A spinning particle's angle grows without
// bound; wrapping changes it by a whole number of turns (65536 units) instead
// of overflowing a signed int.
inline fixed particle_fixed_add(fixed a, fixed b)
{
    return static_cast<fixed>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// |a - b| for two angles, measured across that wrap.
inline int64_t particle_fixed_distance(fixed a, fixed b)
{
    const int64_t d = static_cast<fixed>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    return d < 0 ? -d : d;
}

#endif
