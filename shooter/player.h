// Players: one PLAYER record per ship of a game, with its ship particle, hit
// points, score, invincibility, weapon slots (the selected one among them) and
// the INPUT bindings that steer it. Every player is also entered in the
// module's private player list, which the 10 ms task manage_players walks to
// count invincibility and the selected slot's next-shot delay down.
//
// The game loop creates the players of a game and clears them at its end; the
// input task reads their controls and fires; the level set-up and the rules
// tick change hit points, scores, properties and slots; the heads-up display
// reads the values and keeps its last-shown copies in the record.
//
// A player owns its ship particle, its slot array with every slot, and its
// INPUT; it never owns a WEAPON. Main thread only. Every operation accepts a
// NULL player: setters then do nothing, getters return 0 or NULL.
#ifndef RUVO_PLAYER_H
#define RUVO_PLAYER_H

#include <allegro.h>

#include "particle.h"

struct INPUT;
struct SHIP_WEAPON;
struct WEAPON;

// Flags of PLAYER::property.
constexpr int PLAYER_ALIVE = 0x01;       // in play: steered, fires, takes damage, collects power-ups
constexpr int PLAYER_INVINCIBLE = 0x02;  // asteroids do no harm; cleared once invincibility runs out

// Ticks of invincibility set_player_property gives with PLAYER_INVINCIBLE.
constexpr int PLAYER_INVINCIBILITY_TICKS = 75;

// One ship in play; made zeroed by create_player. The game reads and writes
// the fields directly as well.
struct PLAYER {
    PARTICLE *particle;     // the ship (type PTYPE_PLAYER); owned
    SHIP_WEAPON **weapons;  // the slots in the order they were added; owned; NULL while none
    int num_weapons;
    int selected_weapon;    // valid while 0 <= selected_weapon < num_weapons
    int invincibility;      // ticks left; counted down only while PLAYER_INVINCIBLE is set
    int hp;                 // 0..maxhp whenever set_player_hp set it
    int maxhp;
    int score;
    int shown_score;        // the heads-up display's last-drawn copies; created 0
    int shown_hp;
    int shown_ammo;
    int shown_property;
    int property;           // PLAYER_* flags
    INPUT *input;           // the control bindings; owned; NULL while none
};

// Lifecycle.
// A zeroed player with a new ship particle (type PTYPE_PLAYER, property
// PARTICLE_WRAP | PARTICLE_ROTATE | PARTICLE_COLLIDE), appended to the player
// list. NULL when the record or the particle can't be allocated; when the list
// can't grow the player is returned unlisted (never counted down, never
// cleared by clear_players).
PLAYER *create_player();
// Frees the slots, destroys the INPUT and the ship particle, removes the
// player from the list (the last entry moves into its place) and frees it.
void destroy_player(PLAYER *p);
// Destroys every listed player and frees the list.
void clear_players();
// Registers manage_players (10 ms) with the game clock on the first call; 0.
int install_player();
// The 10 ms task: idle while GamePaused; otherwise counts down each listed
// player's invincibility and its selected slot's next-shot delay. Both end only
// at exactly 0: a negative counter keeps falling. Returns 0.
int manage_players(int user_data);

// Properties and invincibility.
// property |= flags; PLAYER_INVINCIBLE among them restarts invincibility at 75.
void set_player_property(PLAYER *p, int flags);
// property &= ~flags; PLAYER_INVINCIBLE among them sets invincibility to 0.
void unset_player_property(PLAYER *p, int flags);
void set_player_invincibility(PLAYER *p, int ticks);  // the counter only, not the flag
int get_player_property(PLAYER *p, int mask);         // property & mask

// Hit points and score. -1 leaves a value alone; a new maxhp is taken as it
// is, then a new hp is clamped to 0..maxhp. A new maxhp alone does not clamp.
void set_player_hp(PLAYER *p, int hp, int maxhp);
int get_player_hp(PLAYER *p);
int get_player_maxhp(PLAYER *p);  // at least 1 (also for NULL), so callers may divide by it
void add_player_score(PLAYER *p, int points);
int get_player_score(PLAYER *p);

// Weapon slots. Slots point to weapons the data loader keeps until exit.
// Appends a fresh slot (no delay, the weapon's ammo); a weapon already held
// gets a second slot. The selection does not change. Nothing for NULL or when
// memory runs out.
void add_player_weapon(PLAYER *p, WEAPON *w);
// Frees every slot holding the weapon, closing the array up in order. The
// selection index is left as it is and may end up past the last slot.
void remove_player_weapon(PLAYER *p, WEAPON *w);
void remove_all_player_weapons(PLAYER *p);
// Selects the first slot holding the weapon; no change when none holds it.
void select_player_weapon(PLAYER *p, WEAPON *w);
int player_has_weapon(PLAYER *p, WEAPON *w);  // -1 when some slot holds it, else 0
WEAPON *get_player_weapon(PLAYER *p);         // the selected slot's; NULL for an invalid selection
// The selected slot's shots left as a percentage of the weapon's ammo; 0 for
// an invalid selection and for unlimited (negative) ammo.
int get_player_ammo_percent(PLAYER *p);
int get_player_ammo(PLAYER *p);  // the selected slot's shots left; 0 when unlimited or invalid
// The selected slot's next-shot delay; the setter does nothing and the getter
// gives 0 for an invalid selection.
void set_player_next_shot_delay(PLAYER *p, int ticks);
int get_player_next_shot_delay(PLAYER *p);
// Fires the selected slot unless its delay is running; a slot whose ammo is
// then 0 is removed and the selection clamped into the remaining slots.
// -1 when a shot was attempted, 0 when not (no slot, invalid selection, delay).
int player_fire(PLAYER *p);

// Input. Player index 0 takes configuration player 1's bindings, index 1
// player 2's; any other index leaves the player without bindings.
void load_player_input(PLAYER *p, int index);
// Non-zero while the bound control is held; 0 without bindings.
int player_get_input_up(PLAYER *p);
int player_get_input_down(PLAYER *p);
int player_get_input_right(PLAYER *p);
int player_get_input_left(PLAYER *p);
int player_get_input_fire(PLAYER *p);

// The ship.
void set_player_bitmap(PLAYER *p, BITMAP *b);  // the ship's only frame from now on
void set_player_coord(PLAYER *p, float x, float y);
void get_player_coord(PLAYER *p, float *x, float *y);
void get_player_velocity(PLAYER *p, float *vx, float *vy);
float get_player_angle(PLAYER *p);  // radians
PARTICLE *get_player_particle(PLAYER *p);

// For tests and diagnostics: the listed players and the entries the list has
// room for (0 once cleared).
int get_player_count();
int get_player_capacity();

#endif
