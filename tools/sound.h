// Sound synthesis of the generator: every sample the asteroid game plays, made
// from oscillators and seeded noise as 16-bit mono at RATE Hz. Called by
// shooter_data.cpp; the caller owns the returned samples (destroy_sample).
#ifndef DATAGEN_SOUND_H
#define DATAGEN_SOUND_H

#include <allegro.h>

constexpr int RATE = 22050;

SAMPLE *make_boom();     // explosion: a noise burst over a falling thump
SAMPLE *make_tick();     // menu tick: a short bright blip
SAMPLE *make_engine();   // engine: a rumble that loops without a seam
SAMPLE *make_powerup();  // pick-up chime: a rising arpeggio

enum ShotKind { SHOT_NORMAL, SHOT_RAPID, SHOT_LASER1, SHOT_LASER2, SHOT_LASER3 };
SAMPLE *make_shot(ShotKind kind);

#endif
