// Animation banks: named, ready-made particle descriptions (frames plus the
// animation, drawing and oscillation settings a new particle starts with), each
// read from its own datafile holding an ANIM text object and bitmap frames.
// The data loader loads the power-up banks at start-up (load_anim_bank); the
// game rules make power-up particles from them by name (make_anim_particle).
//
// The registry is private to the module; banks, their frames and names live
// until the process ends, and particles borrow the frames. Main thread only.
#ifndef RUVO_ANIM_H
#define RUVO_ANIM_H

#include <allegro.h>

#include "particle.h"

// The most frames a bank keeps; later frames are skipped. A particle's frame
// numbers are 16.16 fixed point, so every frame number of a bank, and a few
// ticks of animation beyond the last, stay far inside a fixed's whole part.
constexpr int MAX_ANIM_FRAMES = 4096;

// One bank. A new bank is all zeros.
struct ANIM {
    BITMAP **bitmaps;    // frames in datafile order (converted copies); owned
    int num_bitmaps;
    fixed frame;         // frame a new particle starts on; always 0
    fixed start_frame;   // "StartFrame"
    fixed end_frame;     // "EndFrame"
    fixed anim_speed;    // "AnimSpeed", frames per second
    fixed angle;         // radians; always 0
    fixed rotation_speed;  // angle units per second; always 0
    int alpha;           // always 0
    int property;        // PARTICLE_ADDITIVE, _OSC_V, _OSC_H, _LOOP from the text
    int life;            // always 0
    int type;            // always 0
    int osc_v_mag;       // "OscillateVMag"
    int osc_h_mag;       // "OscillateHMag"
    fixed osc_v_phase;   // "OscillateVPhase"; kept by the bank only
    fixed osc_v_speed;   // "OscillateVSpeed"
    fixed osc_h_phase;   // "OscillateHPhase"; kept by the bank only
    fixed osc_h_speed;   // "OscillateHSpeed"
};

// Builds a bank from the datafile and registers it under `name`. Nothing when
// either is NULL or the datafile fails the checker or the library's loader.
void load_anim_bank(const char *name, const char *datafile);
// A new listed particle set up from the first bank registered under `name`
// (letter case ignored); NULL for a NULL or unknown name.
PARTICLE *make_anim_particle(const char *name);
// Registers a bank under a private copy of the name; nothing when either is NULL.
void add_anim(ANIM *anim, const char *name);

// The pieces of load_anim_bank, also driven directly by the tests.
ANIM *create_anim();                           // all zeros; NULL without memory
// Appends convert_bitmap(bmp, GamePal) unless its size differs from frame 0
// or the bank holds MAX_ANIM_FRAMES frames already.
void add_anim_frame(ANIM *anim, BITMAP *bmp);
void parse_anim_properties(ANIM *anim, const char *text);  // applies an ANIM text (ends at NUL)

#endif
