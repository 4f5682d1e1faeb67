// The program's shared state and its start-up and shutdown: the loaded
// "lander.dat", the back buffer every screen draws into, the 60 Hz tick
// counter and the counters of the current screen. main() calls init() and
// shutdown(); the screens, the ship and the typewriter read the globals.
#ifndef LANDER_LANDER_H
#define LANDER_LANDER_H

#include <allegro.h>

#include <atomic>
#include <cstdint>
#include <string>

// Object indices of "lander.dat" (2 to 4 are not used).
enum {
    LDAT_BACKGROUND = 0, // 320x240 landscape; its ground is exactly (128, 0, 0)
    LDAT_WRECK = 1,
    LDAT_FLAME1 = 5,      // main-engine flame, two frames
    LDAT_FLAME2 = 6,
    LDAT_FLAME_RIGHT = 7, // shown while Right pushes, left of the hull
    LDAT_FLAME_LEFT = 8,  // shown while Left pushes, right of the hull
    LDAT_SHIP = 9,
    LDAT_PORTRAIT_CALM = 10,
    LDAT_PORTRAIT_PANIC = 11,
    LDAT_LOGO = 12,
    LDAT_COUNT = 13
};

#define SCREEN_WIDTH 320
#define SCREEN_HEIGHT 240

extern DATAFILE *data;        // the loaded "lander.dat"
extern BITMAP *buffer;        // 320x240 back buffer; the ship's ground test reads it
extern std::atomic<int> fps;  // timer ticks since the current screen began (timer thread)
extern int fpscounter;        // logic steps done in the current screen
extern int8_t lives;          // lives left, 3 at start
extern int prologue_flag;     // -1 once the prologue ship hovers; never cleared

// The bitmap object `index` of the loaded datafile.
BITMAP *ldat_bitmap(int index);

// Loads a datafile for the game: the file's structure is walked first (the
// library's loader crashes on damaged files), then objects 0 to 12 must have
// the types and sizes the game draws with. NULL when any of it fails.
DATAFILE *load_lander_data(const char *filename);

// Non-zero when objects 0 to 12 of `dat` are what the game needs.
int lander_data_usable(const DATAFILE *dat);

// The directory part of a program path: everything before its last '/', "/"
// for a file in the root, "" when the path holds no '/' (or is NULL).
std::string program_directory(const char *argv0);

void fps_proc();

// Starts the library, the 320x240 display, the data, the buffer and the timer;
// ends the program through fatal_error on failure (status 1 with a message on
// standard error when the library itself cannot start).
void init();
void shutdown();

// Back to text mode, the message of `code` on standard output, exit status 1.
[[noreturn]] void fatal_error(unsigned char code);

#endif
