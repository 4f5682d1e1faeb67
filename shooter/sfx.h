// The game's one way to sound a sample. The game loop, the rules and their
// collision responses, levels, weapons and the menus all play, adjust and stop
// their samples here, so a missing sample (NULL: a data file without it) is
// skipped in one place and a test can record the calls instead.
#ifndef RUVO_SFX_H
#define RUVO_SFX_H

#include <allegro.h>

// The library's play_sample, adjust_sample and stop_sample with their
// arguments; each does nothing for a NULL sample.
void SFX_Play(const SAMPLE *spl, int vol, int pan, int freq, int loop);
void SFX_Adjust(const SAMPLE *spl, int vol, int pan, int freq, int loop);
void SFX_Stop(const SAMPLE *spl);

// One call that reached the library (or the hook below).
enum SFX_ACTION { SFX_PLAY, SFX_ADJUST, SFX_STOP };
struct SFX_CALL {
    SFX_ACTION action;
    const SAMPLE *sample;      // never NULL
    int vol, pan, freq, loop;  // 0 for a stop
};

// Test seam: every call with a sample goes to hook instead of the library.
// NULL restores the library.
typedef void (*SFX_HOOK)(const SFX_CALL &call);
void SFX_SetHook(SFX_HOOK hook);

#endif
