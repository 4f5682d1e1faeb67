// Weapons: guns described by weapon files (".wpn"), each with one or more
// cannons that turn into one bullet particle per shot. The module reads weapon
// files (load_weapon), frees weapons (destroy_weapon) and fires the weapon of a
// player's slot (weapon_fire). The data loader loads the game's five weapons at
// start-up and frees them at exit; players hold them through SHIP_WEAPON slots,
// and the collision responses give and take them by identity.
//
// A weapon owns its cannons, their images and its sound. Slots and bullets only
// borrow them (a bullet's frame is its cannon's first image), so a weapon must
// outlive every bullet fired from it. Main thread only.
#ifndef RUVO_WEAPON_H
#define RUVO_WEAPON_H

#include <allegro.h>

#include "particle.h"
#include "setting.h"

// Cannon property bits (CANNON::properties).
constexpr int CANNON_ALPHA = 0x08;  // bullets are drawn additively at their alpha and fade

// The most images a cannon can take: every name comes from one "Images=" line
// of at most SETTING_LINE_SIZE - 1 characters, so even a one-letter name after
// a run of separators lands below this entry. A larger "NumImages=" is refused
// like an image array that cannot be allocated (no images).
constexpr int MAX_CANNON_IMAGES = SETTING_LINE_SIZE - 1 - static_cast<int>(sizeof("Images=") - 1);

// One barrel of a weapon: one bullet per shot.
struct CANNON {
    float coord_x, coord_y;        // offset added to the weapon's, in half shooter-image heights
    float velocity_x, velocity_y;  // bullet speed relative to the shooter (pixels/s), turned with it
    int life;                      // bullet life, 10 ms ticks
    fixed power;                   // hit points the bullet takes off an asteroid
    int alpha;                     // bullet's initial alpha, 0..255
    int alpha_speed;               // bullet's alpha change per tick
    BITMAP **images;               // num_images entries, each a bitmap or NULL; owned
    int num_images;
    int properties;                // CANNON_* bits
};

// One gun, as read from a weapon file.
struct WEAPON {
    float coord_x, coord_y;  // base offset of every cannon, in half shooter-image heights
    int shot_delay;          // ticks a slot waits after firing
    int ammo;                // shots per pick-up; negative is unlimited, 0 is used up
    SAMPLE *sound;           // played at each shot; owned; NULL for none
    CANNON **cannons;        // in file order; owned
    int num_cannons;
};

// A player's weapon slot: a shared weapon with the player's own delay and ammo.
struct SHIP_WEAPON {
    WEAPON *weapon;       // shared, never owned by the slot
    int next_shot_delay;  // ticks before the slot may fire again; 0 may fire
    int ammo;             // shots left; negative is unlimited, 0 used up
};

// A zeroed weapon; NULL when it cannot be allocated.
WEAPON *create_weapon();
// Frees the cannons with their images, the sound and the weapon. NULL is ignored.
void destroy_weapon(WEAPON *weapon);
// The largest weapon file read (on disk; packed, it unpacks to at most about
// nine times as much). A larger one, or anything but a regular file (a FIFO,
// a device, a directory), is not opened and gives no weapon.
constexpr long WEAPON_FILE_MAX_BYTES = 64L * 1024;

// Reads a weapon file, packed or plain. NULL for a NULL name, a file that
// cannot be opened or is not a regular file of at most WEAPON_FILE_MAX_BYTES,
// or one without a "[Weapon]" line. Reports nothing. Every number lands in
// the range the reader's table gives it, and so does the number of cannons:
// those past the most are read and dropped.
WEAPON *load_weapon(const char *file);

// Fires every cannon of the slot's weapon as a bullet placed and aimed relative
// to the shooter, sets the slot's delay, takes a shot from a positive ammo and
// plays the sound. Nothing for a NULL slot, no weapon or ammo 0. The shooter
// must not be NULL.
void weapon_fire(SHIP_WEAPON *slot, PARTICLE *shooter);

void set_weapon_next_shot_delay(SHIP_WEAPON *slot, int ticks);  // NULL ignored
int get_weapon_next_shot_delay(SHIP_WEAPON *slot);              // 0 for NULL
int get_ship_weapon_ammo(SHIP_WEAPON *slot);  // shots left; 0 when unlimited or NULL
int get_weapon_ammo(WEAPON *weapon);          // ammo per pick-up; 0 when unlimited or NULL

#endif
