// Data loading and the 8-bit colour tables. LoadData runs once at start-up
// (after the display, devices and game clock, before any game task): it shows
// the loading screen, sets the colour-conversion mode, fills the globals below
// from "data/demo.dat", reads or builds the colour tables (cache
// "data/colormap.bin") and loads the weapons and animation banks. UnloadData
// frees the weapons and the datafile at shutdown. convert_bitmap makes every
// image the game draws, here, in the weapon loader and in the animation banks.
//
// Between LoadData and UnloadData every global here is fixed. The palette,
// samples and font belong to demodata; the converted images are owned here and
// live until the process ends. Main thread only.
#ifndef RUVO_DATA_H
#define RUVO_DATA_H

#include <allegro.h>

#include "demodat.h"
#include "gamelink.h"
#include "weapon.h"

extern DATAFILE *demodata;  // the loaded "data/demo.dat"
extern RGB *GamePal;        // DEMO_GAMEPAL: 256 entries, components 0..63, used in place
extern BITMAP *Ast[9];      // asteroid images, entry type * 3 + size (0 double, 1 stored, 2 half)
extern BITMAP *PlayerBitmap[2];  // ship images of the first and second player
extern SAMPLE *Boom, *Tick, *Engine, *PowerUp;  // used in place
extern FONT *DigitFont;     // the display font, used in place
extern BITMAP *Smoke;       // engine exhaust
extern BITMAP *Bullet;      // the dot of the menu logo
extern BITMAP *Dust;        // dust and debris
extern WEAPON *NormalGun, *RapidFireGun, *LaserGun, *Laser2Gun, *Laser3Gun;  // NULL when a file fails

// 32x32x32 map from the top five bits of r, g, b to a palette index; the
// library's rgb_map after LoadData.
extern RGB_MAP palette_map;
// transmaparray (declared for the engine in gamelink.h): LoadData fills it,
// and its last table is the library's color_map afterwards.

// Size of the cache "data/colormap.bin" once unpacked: palette_map, then the
// four tables in transmaparray's order.
constexpr long COLORMAP_CACHE_BYTES = (long)sizeof(RGB_MAP) + 4L * (long)sizeof(COLOR_MAP);
// The largest cache file read: packed, it takes at most 9 bytes for every 8;
// a larger file (or anything but a regular file) is rebuilt.
constexpr long COLORMAP_CACHE_MAX_FILE_BYTES = COLORMAP_CACHE_BYTES / 8 * 9 + 16;

// A new memory bitmap in the current colour depth holding src's picture, or
// NULL (NULL src, no memory, or an 8-bit display with a source that is neither
// 16-bit nor given a palette). Mask pixels stay mask pixels. On an 8-bit
// display a 16-bit source needs rgb_map set. The caller owns the result.
BITMAP *convert_bitmap(BITMAP *src, RGB *palette);

// Returns 0, or -2 when "data/demo.dat" cannot be loaded (missing, damaged,
// too few objects or one of the wrong type): then the display is in text mode,
// the message has been shown and nothing else is loaded.
int LoadData();
// Frees the five weapons and unloads demodata; returns 0.
int UnloadData();

// The pieces of LoadData, also driven by the tests and the benchmark.
// Checks and loads a datafile laid out as "data/demo.dat"; NULL when it is
// missing or damaged, holds fewer objects or one of another type.
DATAFILE *load_demo_datafile(const char *file);
// Reads the colour tables from the cache, or builds them from the palette and
// writes the cache; points rgb_map and color_map at them. 1 when read.
int load_color_tables(const char *cache_file, RGB *palette);
void build_color_tables(RGB *palette);  // leaves rgb_map at palette_map and the add blender at 255
bool read_color_cache(const char *file);   // true when all COLORMAP_CACHE_BYTES were read
bool write_color_cache(const char *file);  // true when all were written

#endif
