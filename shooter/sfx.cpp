// Samples played, adjusted and stopped through one place.
#include "sfx.h"

static SFX_HOOK hook_fn = nullptr;

// The library dereferences the sample it is given, so NULL never gets there.
static void send(const SFX_CALL &call)
{
    if (!call.sample)
        return;
    if (hook_fn) {
        hook_fn(call);
        return;
    }
    switch (call.action) {
    case SFX_PLAY:
        play_sample(call.sample, call.vol, call.pan, call.freq, call.loop);
        break;
    case SFX_ADJUST:
        adjust_sample(call.sample, call.vol, call.pan, call.freq, call.loop);
        break;
    case SFX_STOP:
        stop_sample(call.sample);
        break;
    }
}

void SFX_Play(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    send({SFX_PLAY, spl, vol, pan, freq, loop});
}

void SFX_Adjust(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
    send({SFX_ADJUST, spl, vol, pan, freq, loop});
}

void SFX_Stop(const SAMPLE *spl)
{
    send({SFX_STOP, spl, 0, 0, 0, 0});
}

void SFX_SetHook(SFX_HOOK hook)
{
    hook_fn = hook;
}
