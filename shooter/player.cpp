// Players, their private list and their weapon slots.
#include "player.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "controls.h"
#include "game.h"
#include "gtime.h"
#include "input.h"
#include "weapon.h"

// The player list: append-only growth in steps of 16, removal by moving the
// last entry into the freed place. It never shrinks until clear_players.
static PLAYER **player_list = nullptr;
static int player_count = 0;
// Entries player_list has room for; once a player has been listed, player_count stays at least one
// below it.
static int player_capacity = 0;
static bool installed = false;

constexpr int PLAYER_LIST_STEP = 16;

// Zeroing means a new PLAYER starts with no flags, no input, no weapon slots and selection 0, and
// a new slot with no delay.
static void *player_alloc_zeroed(std::size_t size)
{
    void *block = ALLOC_Realloc(nullptr, size);
    if (block)
        std::memset(block, 0, size);
    return block;
}

// A player the list can't take stays unlisted: it works, but is never counted
// down and clear_players leaves it to its owner.
static void add_player_to_list(PLAYER *p)
{
    // Grows while one place is still free: at capacity 16 the 16th player (count 15, 16 - 15 = 1)
    // already takes the list to 32.
    if (player_capacity - player_count <= 1) {
        if (player_capacity > INT_MAX - PLAYER_LIST_STEP)
            return;
        int capacity = player_capacity + PLAYER_LIST_STEP;
        // The result goes to a separate pointer first, so a failed growth leaves the old list and
        // its capacity in use.
        void *grown = ALLOC_Realloc(player_list, sizeof(PLAYER *) * static_cast<std::size_t>(capacity));
        if (!grown)
            return;
        player_list = static_cast<PLAYER **>(grown);
        player_capacity = capacity;
    }
    player_list[player_count++] = p;
}

// Order is not kept, so an index into the list is only good until the next removal. A player that
// was never listed is simply not found.
static void remove_player_from_list(PLAYER *p)
{
    for (int i = 0; i < player_count; i++) {
        if (player_list[i] == p) {
            player_list[i] = player_list[--player_count];
            return;
        }
    }
}

int get_player_count()
{
    return player_count;
}

int get_player_capacity()
{
    return player_capacity;
}

// The player is listed only once it has its particle, so manage_players never meets a half-made
// one. NULL means nothing was kept.
PLAYER *create_player()
{
    PLAYER *p = static_cast<PLAYER *>(player_alloc_zeroed(sizeof(PLAYER)));
    if (!p)
        return nullptr;
    p->particle = create_particle();
    if (!p->particle) {
        std::free(p);
        return nullptr;
    }
    set_particle_type(p->particle, PTYPE_PLAYER);
    set_particle_property(p->particle, PARTICLE_WRAP | PARTICLE_ROTATE | PARTICLE_COLLIDE);
    add_player_to_list(p);
    return p;
}

// Frees the slots and their array but not the WEAPONs they point to, which the player does not
// own. selected_weapon may keep its old value, since selected_slot checks it against num_weapons.
static void free_weapon_slots(PLAYER *p)
{
    for (int i = 0; i < p->num_weapons; i++)
        std::free(p->weapons[i]);
    std::free(p->weapons);
    p->weapons = nullptr;
    p->num_weapons = 0;
}

void destroy_player(PLAYER *p)
{
    if (!p)
        return;
    free_weapon_slots(p);
    destroy_input(&p->input);
    destroy_particle(p->particle);
    remove_player_from_list(p);
    std::free(p);
}

void clear_players()
{
    // destroy_player takes the entry out and moves the last one to index 0, so the loop ends
    // without an index of its own.
    while (player_count > 0)
        destroy_player(player_list[0]);
    std::free(player_list);
    player_list = nullptr;
    player_capacity = 0;
}

int install_player()
{
    // Registering twice would run manage_players twice as often and halve every invincibility and
    // shot delay.
    if (!installed) {
        GTIME_AddFunction(manage_players, 10, 0, 0);
        installed = true;
    }
    return 0;
}

// The selected slot, or NULL when the selection is outside the slots.
static SHIP_WEAPON *selected_slot(PLAYER *p)
{
    // With no slots num_weapons is 0, so even selection 0 gives NULL and the array is not read.
    if (!p || p->selected_weapon < 0 || p->selected_weapon >= p->num_weapons)
        return nullptr;
    return p->weapons[p->selected_weapon];
}

// One run takes one tick off each listed player's counters. Only the selected slot's shot delay
// falls; the delays of the other slots stand still until they are selected.
int manage_players(int)
{
    if (GamePaused)
        return 0;
    for (int i = 0; i < player_count; i++) {
        PLAYER *p = player_list[i];
        // The flag goes one run after the counter reaches 0: with 200 ticks, runs 1 to 200 count
        // down and run 201 clears the flag.
        if (p->property & PLAYER_INVINCIBLE) {
            if (p->invincibility != 0)
                p->invincibility--;
            else
                p->property &= ~PLAYER_INVINCIBLE;
        }
        // A negative delay never reaches 0; it stops at the lowest int
        // rather than wrap around to a positive one.
        int delay = get_player_next_shot_delay(p);
        if (delay != 0 && delay != INT_MIN)
            set_player_next_shot_delay(p, delay - 1);
    }
    return 0;
}

void set_player_property(PLAYER *p, int flags)
{
    if (!p)
        return;
    p->property |= flags;
    // Restarts the default time, so a different one has to be set afterwards with
    // set_player_invincibility, as InitLevel does for its 200 ticks.
    if (flags & PLAYER_INVINCIBLE)
        p->invincibility = PLAYER_INVINCIBILITY_TICKS;
}

void unset_player_property(PLAYER *p, int flags)
{
    if (!p)
        return;
    p->property &= ~flags;
    if (flags & PLAYER_INVINCIBLE)
        p->invincibility = 0;
}

// Changes the counter only. Without PLAYER_INVINCIBLE set, manage_players does not count it down.
void set_player_invincibility(PLAYER *p, int ticks)
{
    if (p)
        p->invincibility = ticks;
}

// Gives the masked bits themselves, not 0 or 1; with several flags in mask the result is non-zero
// if at least one is set.
int get_player_property(PLAYER *p, int mask)
{
    return p ? p->property & mask : 0;
}

void set_player_hp(PLAYER *p, int hp, int maxhp)
{
    if (!p)
        return;
    // -1 leaves a value as it is. The limit is stored before hp, so hp is cut to the new one: hp
    // 150 with maxhp 100 stores 100.
    if (maxhp != -1)
        p->maxhp = maxhp;
    if (hp != -1) {
        if (hp > p->maxhp)
            hp = p->maxhp;
        p->hp = hp < 0 ? 0 : hp;
    }
}

int get_player_hp(PLAYER *p)
{
    return p ? p->hp : 0;
}

// Never below 1, even for a NULL player, so it can be used as a divisor.
int get_player_maxhp(PLAYER *p)
{
    return p && p->maxhp > 1 ? p->maxhp : 1;
}

void add_player_score(PLAYER *p, int points)
{
    if (p)
        p->score += points;
}

int get_player_score(PLAYER *p)
{
    return p ? p->score : 0;
}

// The slot refers to w without copying it, so w must outlive the slot, but it has its own shot
// count. Adding the same weapon again makes a second slot. If either allocation fails, the
// player's slots stay as they were.
void add_player_weapon(PLAYER *p, WEAPON *w)
{
    if (!p || !w || p->num_weapons == INT_MAX)
        return;
    SHIP_WEAPON *slot = static_cast<SHIP_WEAPON *>(player_alloc_zeroed(sizeof(SHIP_WEAPON)));
    if (!slot)
        return;
    void *grown = ALLOC_Realloc(p->weapons, sizeof(SHIP_WEAPON *) * (static_cast<std::size_t>(p->num_weapons) + 1));
    if (!grown) {
        std::free(slot);
        return;
    }
    slot->weapon = w;
    slot->next_shot_delay = 0;
    slot->ammo = w->ammo;
    p->weapons = static_cast<SHIP_WEAPON **>(grown);
    p->weapons[p->num_weapons++] = slot;
}

// Removes every slot holding w, not just the first. selected_weapon is left alone, so it may then
// name another weapon or none; player_fire corrects it after its own call.
void remove_player_weapon(PLAYER *p, WEAPON *w)
{
    if (!p || !w)
        return;
    int i = 0;
    while (i < p->num_weapons) {
        if (p->weapons[i]->weapon != w) {
            i++;
            continue;
        }
        std::free(p->weapons[i]);
        // The next slot slides into place i, which is why i does not advance here. With three
        // slots and i = 1 one pointer moves; for the last slot none does.
        std::memmove(&p->weapons[i], &p->weapons[i + 1],
                     sizeof(SHIP_WEAPON *) * static_cast<std::size_t>(p->num_weapons - i - 1));
        p->num_weapons--;
        if (p->num_weapons == 0) {
            std::free(p->weapons);
            p->weapons = nullptr;
        } else {
            // A failed shrink keeps the larger array, which still holds every slot.
            void *shrunk = ALLOC_Realloc(p->weapons, sizeof(SHIP_WEAPON *) * static_cast<std::size_t>(p->num_weapons));
            if (shrunk)
                p->weapons = static_cast<SHIP_WEAPON **>(shrunk);
        }
    }
}

void remove_all_player_weapons(PLAYER *p)
{
    // Each call removes at least slot 0, so the loop ends even when a weapon fills several slots.
    while (p && p->num_weapons > 0)
        remove_player_weapon(p, p->weapons[0]->weapon);
}

// Picks the first slot holding w; if there is none, the selection stays.
void select_player_weapon(PLAYER *p, WEAPON *w)
{
    if (!p)
        return;
    for (int i = 0; i < p->num_weapons; i++) {
        if (p->weapons[i]->weapon == w) {
            p->selected_weapon = i;
            return;
        }
    }
}

// Yes is -1, so test the result against 0 rather than 1.
int player_has_weapon(PLAYER *p, WEAPON *w)
{
    if (!p)
        return 0;
    for (int i = 0; i < p->num_weapons; i++)
        if (p->weapons[i]->weapon == w)
            return -1;
    return 0;
}

WEAPON *get_player_weapon(PLAYER *p)
{
    SHIP_WEAPON *slot = selected_slot(p);
    return slot ? slot->weapon : nullptr;
}

// Computed in 64 bits: a weapon file may give more shots than fit times 100
// into an int.
int get_player_ammo_percent(PLAYER *p)
{
    SHIP_WEAPON *slot = selected_slot(p);
    if (!slot)
        return 0;
    long long left = slot->ammo < 0 ? 0 : slot->ammo;
    // A full load below 1 counts as 1, which avoids dividing by zero. The percentage is cut, not
    // rounded: 7 of 30 shots give 700 / 30 = 23.
    long long full = slot->weapon->ammo < 1 ? 1 : slot->weapon->ammo;
    return static_cast<int>(left * 100 / full);
}

int get_player_ammo(PLAYER *p)
{
    SHIP_WEAPON *slot = selected_slot(p);
    return slot ? get_ship_weapon_ammo(slot) : 0;
}

void set_player_next_shot_delay(PLAYER *p, int ticks)
{
    SHIP_WEAPON *slot = selected_slot(p);
    if (slot)
        set_weapon_next_shot_delay(slot, ticks);
}

int get_player_next_shot_delay(PLAYER *p)
{
    SHIP_WEAPON *slot = selected_slot(p);
    return slot ? get_weapon_next_shot_delay(slot) : 0;
}

// A ship without a particle has nothing to fire from (weapon_fire needs a
// shooter), so it makes no shot.
int player_fire(PLAYER *p)
{
    SHIP_WEAPON *slot = selected_slot(p);
    // A negative delay blocks firing too, because only exactly 0 lets a shot through.
    if (!slot || !p->particle || slot->next_shot_delay != 0)
        return 0;
    weapon_fire(slot, p->particle);
    // Only exactly 0 uses a weapon up; a slot with negative ammo is kept. The removal frees slot,
    // so it must not be read after that call.
    if (slot->ammo == 0) {
        remove_player_weapon(p, slot->weapon);
        // Firing the last of three slots empty moves the selection from 2 to 1. With no slots left
        // it becomes -1 and is then raised to 0, so the next weapon added is selected.
        if (p->selected_weapon > p->num_weapons - 1)
            p->selected_weapon = p->num_weapons - 1;
        if (p->selected_weapon < 0)
            p->selected_weapon = 0;
    }
    return -1;
}

void load_player_input(PLAYER *p, int index)
{
    if (!p)
        return;
    destroy_input(&p->input);
    // Players are numbered from 0 here but from 1 in the configuration, so index 1 loads player
    // 2's controls. For another index nothing is loaded.
    if (index == 0 || index == 1)
        p->input = load_player_input_config(index + 1);
}

static int player_input(PLAYER *p, int control)
{
    return p && p->input ? get_input(p->input, control) : 0;
}

int player_get_input_up(PLAYER *p)
{
    return player_input(p, INPUT_UP);
}

int player_get_input_down(PLAYER *p)
{
    return player_input(p, INPUT_DOWN);
}

int player_get_input_right(PLAYER *p)
{
    return player_input(p, INPUT_RIGHT);
}

int player_get_input_left(PLAYER *p)
{
    return player_input(p, INPUT_LEFT);
}

int player_get_input_fire(PLAYER *p)
{
    return player_input(p, INPUT_FIRE);
}

void set_player_bitmap(PLAYER *p, BITMAP *b)
{
    if (!p)
        return;
    // The old bitmaps go first, so b replaces them instead of becoming a further frame.
    remove_particle_bitmaps(p->particle);
    add_particle_bitmap(p->particle, b);
}

void set_player_coord(PLAYER *p, float x, float y)
{
    if (p)
        set_particle_coord(p->particle, x, y);
}

// For a NULL player *x and *y are not written, so the caller must give them values beforehand.
void get_player_coord(PLAYER *p, float *x, float *y)
{
    if (p)
        get_particle_coord(p->particle, x, y);
}

void get_player_velocity(PLAYER *p, float *vx, float *vy)
{
    if (p)
        get_particle_velocity(p->particle, vx, vy);
}

float get_player_angle(PLAYER *p)
{
    return p ? get_particle_angle(p->particle) : 0.0f;
}

// The particle still belongs to the player and goes with it in destroy_player.
PARTICLE *get_player_particle(PLAYER *p)
{
    return p ? p->particle : nullptr;
}
