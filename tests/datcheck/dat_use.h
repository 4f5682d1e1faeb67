// Uses every object of a loaded datafile the way the games do: pictures are
// converted to 8- and 32-bit colour, grown and shrunk like the asteroids and
// turned like a rotating particle; fonts draw text and are measured; palettes
// build the 8-bit colour tables and convert an 8-bit picture; samples are
// played, adjusted and stopped under the no-sound driver. Nested datafiles
// are walked. Leaves the colour depth, rgb_map and color_map as it found them.
#ifndef RUVO_TESTS_DAT_USE_H
#define RUVO_TESTS_DAT_USE_H

#include <allegro.h>

void use_datafile_like_the_games(const DATAFILE *dat);

#endif
