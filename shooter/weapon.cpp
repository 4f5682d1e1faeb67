// Weapons: the weapon-file reader, freeing, firing and the slot accessors.
#include "weapon.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "data.h"
#include "datcheck.h"
#include "setting.h"
#include "sfx.h"

static void free_images(CANNON *c)
{
    for (int k = 0; k < c->num_images; k++)
        if (c->images[k])
            destroy_bitmap(c->images[k]);
    std::free(c->images);
    c->images = nullptr;
    c->num_images = 0;
}

WEAPON *create_weapon()
{
    return static_cast<WEAPON *>(std::calloc(1, sizeof(WEAPON)));
}

void destroy_weapon(WEAPON *weapon)
{
    if (!weapon)
        return;
    for (int i = 0; i < weapon->num_cannons; i++) {
        free_images(weapon->cannons[i]);
        std::free(weapon->cannons[i]);
    }
    std::free(weapon->cannons);
    if (weapon->sound)
        destroy_sample(weapon->sound);
    std::free(weapon);
}

static void add_weapon_cannon(WEAPON *weapon, CANNON *cannon)
{
    if (!weapon || !cannon)
        return;
    void *grown = ALLOC_Realloc(weapon->cannons, sizeof(CANNON *) * (weapon->num_cannons + 1));
    if (!grown)
        return;
    weapon->cannons = static_cast<CANNON **>(grown);
    weapon->cannons[weapon->num_cannons++] = cannon;
}

static void copy_sample(SAMPLE **out, SAMPLE *source)
{
    if (!out)
        return;
    *out = nullptr;
    if (!source)
        return;
    SAMPLE *copy = create_sample(source->bits, source->stereo, source->freq, source->len);
    if (!copy)
        return;
    std::memcpy(copy->data, source->data,
                static_cast<std::size_t>(source->bits / 8) * (source->stereo ? 2 : 1) * source->len);
    *out = copy;
}

// Splits "datafile#object" at its first '#': false when there is none. The
// datafile part goes into file (SETTING_LINE_SIZE bytes).
static bool split_object_name(const char *name, char *file, const char **object)
{
    const char *hash = std::strchr(name, '#');
    if (!hash)
        return false;
    std::size_t n = static_cast<std::size_t>(hash - name);
    if (n >= SETTING_LINE_SIZE)
        n = SETTING_LINE_SIZE - 1;
    std::memcpy(file, name, n);
    file[n] = '\0';
    *object = hash + 1;
    return true;
}

// One object of a datafile, checked first: the library's loader crashes on
// damaged files. NULL when the check or the load fails.
static DATAFILE *load_checked_object(const char *name)
{
    char file[SETTING_LINE_SIZE];
    const char *object;
    if (!split_object_name(name, file, &object))
        return nullptr;
    return datcheck_load_object(file, object, DATCHECK_ANY);
}

// Only a bitmap object gives an image: the checker refuses datafiles that hold
// RLE sprites, so none is ever loaded here.
static BITMAP *load_image(const char *name)
{
    BITMAP *b = nullptr;
    if (DATAFILE *obj = load_checked_object(name)) {
        if (obj->type == DAT_BITMAP)
            b = convert_bitmap(static_cast<BITMAP *>(obj->dat), GamePal);
        unload_datafile_object(obj);
    }
    // The library's picture readers trust the sizes a header declares.
    if (!b) {
        PALETTE scratch;
        b = datcheck_load_picture(name, scratch);
    }
    return b;
}

static SAMPLE *load_sound(const char *name)
{
    SAMPLE *s = nullptr;
    if (DATAFILE *obj = load_checked_object(name)) {
        if (obj->type == DAT_SAMPLE)
            copy_sample(&s, static_cast<SAMPLE *>(obj->dat));
        unload_datafile_object(obj);
    }
    if (!s)
        s = datcheck_load_sound(name);
    return s;
}

static bool is_separator(char c)
{
    return c == ' ' || c == '\t' || c == ';';
}

// Calls fn(index, word) for each word of a list split at single separators;
// two separators in a row make an empty word.
template <typename Fn>
static void for_each_word(const char *list, Fn fn)
{
    char word[SETTING_LINE_SIZE];
    for (int index = 0;; index++) {
        std::size_t n = 0;
        while (list[n] && !is_separator(list[n]))
            n++;
        std::memcpy(word, list, n);
        word[n] = '\0';
        fn(index, word);
        if (!list[n])
            return;
        list += n + 1;
    }
}

// Entry k from name k; an empty name leaves its entry as it is.
static void set_images(CANNON *c, const char *list)
{
    for_each_word(list, [c](int k, const char *name) {
        if (k >= c->num_images || !name[0])
            return;
        if (c->images[k])
            destroy_bitmap(c->images[k]);
        c->images[k] = load_image(name);
    });
}

// A new array of n empty entries, replacing any earlier one; none for n 0.
static void set_num_images(CANNON *c, int n)
{
    free_images(c);
    if (n <= 0)
        return;
    c->images = static_cast<BITMAP **>(std::calloc(static_cast<std::size_t>(n), sizeof(BITMAP *)));
    c->num_images = c->images ? n : 0;
}

static void add_properties(int *properties, const char *list)
{
    for_each_word(list, [properties](int, const char *word) {
        if (std::strcmp(word, "ALPHA") == 0)
            *properties |= CANNON_ALPHA;
    });
}

static void set_sound(SAMPLE **sound, const char *name)
{
    if (*sound)
        destroy_sample(*sound);
    *sound = load_sound(name);
}

// How a setting's value is read and stored.
enum SETTING_KIND {
    KIND_INT,          // "%i" into an int
    KIND_FIXED,        // "%f" into a fixed
    KIND_PAIR,         // "%f %f" into two floats; a missing second number leaves its field
    KIND_IMAGE_COUNT,  // "%i": a new array of that many empty images; none outside the range
    KIND_IMAGES,       // image names, into the entries of the image array
    KIND_SOUND,        // a sound name
    KIND_PROPERTIES,   // property words, ORed into the bits
    KIND_CANNON,       // the section line alone: a new current cannon; the range bounds how many the weapon keeps
};

// The record a setting applies to.
enum SETTING_RECORD {
    TO_WEAPON,   // the weapon, also after a "[Cannon]"
    TO_CANNON,   // the current cannon; ignored while there is none
    TO_CURRENT,  // the current cannon, or the weapon while no cannon is current
};

struct WEAPON_SETTING {
    const char *key;        // the name with its '=', or the whole section line
    SETTING_RECORD record;
    std::size_t field;      // offset of the field in its record
    std::size_t field2;     // offset of a pair's second field
    SETTING_KIND kind;
    SETTING_RANGE range;    // numbers are clamped into it as they are read; a section's: its count
};

// A setting that applies to either record names the same fields in both.
static_assert(offsetof(WEAPON, coord_x) == offsetof(CANNON, coord_x) &&
                  offsetof(WEAPON, coord_y) == offsetof(CANNON, coord_y),
              "Coord names the same fields in a weapon and a cannon");

constexpr SETTING_RANGE ANY_INT = {INT_MIN, INT_MAX};
constexpr SETTING_RANGE NO_RANGE = {0, 0};

// Every setting of a weapon file, and the cannon section line. No name with
// its '=' begins another, so the order never changes which row takes a line.
//
// The ranges keep every later use of a value defined: a shot's start point
// (Coord, in half shooter heights) and speed (Velocity, px/s; 64000 crosses
// the playfield in one tick) stay far inside an int when drawn and their
// squares inside a float; the longest Life (ten seconds of 10 ms ticks) and no
// ShotDelay keep 200 bullets of each cannon in play for each ship, and the
// most cannons (those of the game's own largest gun) keep them few enough for
// the rules' pair loop, quadratic in the particles, to leave a 60 Hz frame
// inside its time with two ships firing on a busy level; over that Life, Alpha
// changed by AlphaSpeed each tick stays inside an int; a negative ShotDelay
// (-1: the slot fires once) or Ammo (-1: unlimited) keeps its meaning; Power
// is damage, never healing. The dust of a hit (12 grains a point) is no bound
// of Power's: held fire clears level after level, and what keeps the dust a
// burst, not a flood, is DUST_PARTICLE_LIMIT.
static const WEAPON_SETTING WeaponSettings[] = {
    // The number of cannons: one past the most is read and dropped.
    {"[Cannon]", TO_WEAPON, offsetof(WEAPON, num_cannons), 0, KIND_CANNON, {0, 3}},
    {"Coord=", TO_CURRENT, offsetof(CANNON, coord_x), offsetof(CANNON, coord_y), KIND_PAIR, {-64, 64}},
    {"Velocity=", TO_CANNON, offsetof(CANNON, velocity_x), offsetof(CANNON, velocity_y), KIND_PAIR, {-64000, 64000}},
    {"Alpha=", TO_CANNON, offsetof(CANNON, alpha), 0, KIND_INT, {-100000, 100000}},
    {"AlphaSpeed=", TO_CANNON, offsetof(CANNON, alpha_speed), 0, KIND_INT, {-1000, 1000}},
    {"ShotDelay=", TO_WEAPON, offsetof(WEAPON, shot_delay), 0, KIND_INT, {-1, 60000}},
    {"Life=", TO_CANNON, offsetof(CANNON, life), 0, KIND_INT, {0, 1000}},
    {"Ammo=", TO_WEAPON, offsetof(WEAPON, ammo), 0, KIND_INT, {-1, 1000000}},
    {"Power=", TO_CANNON, offsetof(CANNON, power), 0, KIND_FIXED, {0, 100}},
    // A count no line of names could fill is refused like an array that
    // cannot be allocated.
    {"NumImages=", TO_CANNON, offsetof(CANNON, num_images), 0, KIND_IMAGE_COUNT, {1, MAX_CANNON_IMAGES}},
    {"Images=", TO_CANNON, offsetof(CANNON, images), 0, KIND_IMAGES, NO_RANGE},
    {"Sound=", TO_WEAPON, offsetof(WEAPON, sound), 0, KIND_SOUND, NO_RANGE},
    {"Properties=", TO_CANNON, offsetof(CANNON, properties), 0, KIND_PROPERTIES, NO_RANGE},
};

// Reads the value v of setting s into record (a WEAPON or a CANNON, as the
// setting's record says). A value that does not convert changes nothing.
static void apply_value(const WEAPON_SETTING &s, void *record, const char *v)
{
    char *base = static_cast<char *>(record);
    void *field = base + s.field;
    int i;
    float f;
    switch (s.kind) {
    case KIND_INT:
        if (parse_setting_int(v, s.range, &i, nullptr))
            *static_cast<int *>(field) = i;
        break;
    case KIND_FIXED:
        if (parse_setting_float(v, s.range, &f, nullptr))
            *static_cast<fixed *>(field) = ftofix(f);
        break;
    case KIND_PAIR:
        if (parse_setting_float(v, s.range, static_cast<float *>(field), &v))
            parse_setting_float(v, s.range, reinterpret_cast<float *>(base + s.field2), nullptr);
        break;
    case KIND_IMAGE_COUNT:
        if (parse_setting_int(v, ANY_INT, &i, nullptr))
            set_num_images(static_cast<CANNON *>(record), i >= s.range.lo && i <= s.range.hi ? i : 0);
        break;
    case KIND_IMAGES:
        if (*v)
            set_images(static_cast<CANNON *>(record), v);
        break;
    case KIND_SOUND:
        if (*v)
            set_sound(static_cast<SAMPLE **>(field), v);
        break;
    case KIND_PROPERTIES:
        if (*v)
            add_properties(static_cast<int *>(field), v);
        break;
    case KIND_CANNON:
        break;  // needs the reader: apply_setting
    }
}

// The reader's state: the weapon being read and its current cannon.
struct READER {
    WEAPON *weapon;
    CANNON *cannon;  // NULL until a "[Cannon]" after the last "[Weapon]"
    bool orphan;     // the cannon array could not take `cannon`: it never fires and is freed here
};

// The current cannon stops being current.
static void drop_cannon(READER *r)
{
    if (r->orphan) {
        free_images(r->cannon);
        std::free(r->cannon);
    }
    r->cannon = nullptr;
    r->orphan = false;
}

// "[Cannon]": a new zeroed cannon becomes current. While the weapon has the
// most cannons, the new one is read like one the cannon array cannot take: it
// takes the settings that follow (so they move nothing of the weapon) but is
// not part of the weapon and is freed when it stops being current.
static void start_cannon(READER *r, SETTING_RANGE cannons)
{
    drop_cannon(r);
    r->cannon = static_cast<CANNON *>(std::calloc(1, sizeof(CANNON)));
    int before = r->weapon->num_cannons;
    if (before < cannons.hi)
        add_weapon_cannon(r->weapon, r->cannon);
    r->orphan = r->cannon && r->weapon->num_cannons == before;
}

// Applies one setting line through the first row whose name starts it. A
// setting given twice keeps its last value.
static void apply_setting(READER *r, const char *line)
{
    for (const WEAPON_SETTING &s : WeaponSettings) {
        const char *v = setting_value(line, s.key);
        if (!v)
            continue;
        if (s.kind == KIND_CANNON) {
            // A section line is the whole line.
            if (!*v)
                start_cannon(r, s.range);
            return;
        }
        void *record = s.record == TO_WEAPON                    ? static_cast<void *>(r->weapon)
                       : r->cannon || s.record == TO_CANNON ? static_cast<void *>(r->cannon)
                                                                : static_cast<void *>(r->weapon);
        if (record)
            apply_value(s, record, v);
        return;
    }
}

static void read_weapon_line(READER *r, const char *line)
{
    if (line[0] == '#')
        return;
    if (std::strcmp(line, "[Weapon]") == 0) {
        drop_cannon(r);
        destroy_weapon(r->weapon);
        r->weapon = create_weapon();
        return;
    }
    if (r->weapon)
        apply_setting(r, line);
}

WEAPON *load_weapon(const char *file)
{
    // Only a regular file of at most WEAPON_FILE_MAX_BYTES is opened.
    DATCHECK_HELD held;
    if (!file || datcheck_hold(file, WEAPON_FILE_MAX_BYTES, &held) != DATCHECK_OK)
        return nullptr;
    PACKFILE *f = pack_fopen(held.path, "rp");
    if (!f)
        f = pack_fopen(held.path, "r");
    if (!f) {
        datcheck_release(&held);
        return nullptr;
    }

    // Images converted while the file is open take magenta as palette entry 0,
    // the mask colour of high and true colour.
    if (GamePal) {
        GamePal[0].r = 63;
        GamePal[0].g = 0;
        GamePal[0].b = 63;
        select_palette(GamePal);
    }
    READER r = {nullptr, nullptr, false};
    char line[SETTING_LINE_SIZE];
    while (read_setting_line(f, line))
        read_weapon_line(&r, line);
    drop_cannon(&r);
    pack_fclose(f);
    datcheck_release(&held);
    if (GamePal) {
        unselect_palette();
        GamePal[0].r = GamePal[0].g = GamePal[0].b = 0;
    }
    return r.weapon;
}

void weapon_fire(SHIP_WEAPON *slot, PARTICLE *shooter)
{
    const double pi = 3.141592653589793;
    const double half_pi = 1.5707963267948966;
    if (!slot || !slot->weapon || slot->ammo == 0)
        return;
    WEAPON *w = slot->weapon;
    for (int i = 0; i < w->num_cannons; i++) {
        CANNON *c = w->cannons[i];
        float h = get_particle_current_frame(shooter) ? static_cast<float>(get_particle_bitmap_h(shooter)) : 0.0f;
        float theta = get_particle_angle(shooter);
        float sx, sy, svx, svy;
        get_particle_coord(shooter, &sx, &sy);
        get_particle_velocity(shooter, &svx, &svy);

        float ox = w->coord_x + c->coord_x;
        float oy = w->coord_y + c->coord_y;
        float a1 = static_cast<float>(theta + std::atan2(oy, ox) + pi);
        float r = static_cast<float>(std::sqrt(ox * ox + oy * oy) * h);
        float x = static_cast<float>(sx + (r / 2) * std::cos(a1));
        float y = static_cast<float>(sy + (r / 2) * std::sin(a1));

        float a2 = static_cast<float>(theta + std::atan2(c->velocity_y, c->velocity_x) + pi);
        float v = static_cast<float>(std::sqrt(c->velocity_x * c->velocity_x + c->velocity_y * c->velocity_y));
        float vx = static_cast<float>(svx + v * std::cos(a2));
        float vy = static_cast<float>(svy + v * std::sin(a2));

        PARTICLE *b = create_particle();
        if (b) {
            int flags = PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_ROTATE | PARTICLE_COLLIDE;
            if (c->properties & CANNON_ALPHA)
                flags |= PARTICLE_FADE | PARTICLE_ADDITIVE;
            set_particle_property(b, flags);
            set_particle_coord(b, x, y);
            set_particle_velocity(b, vx, vy);
            set_particle_life(b, c->life);
            if (c->num_images > 0 && c->images[0])
                add_particle_bitmap(b, c->images[0]);
            set_particle_alpha(b, c->alpha);
            b->alpha_speed = c->alpha_speed;
            set_particle_angle(b, static_cast<float>(a2 + half_pi));
            set_particle_type(b, PTYPE_BULLET);
            set_particle_power(b, c->power);
            set_particle_owner(b, shooter);
        }
        slot->next_shot_delay = w->shot_delay;
    }
    if (slot->ammo > 0)
        slot->ammo--;
    SFX_Play(w->sound, 255, 128, 1000, 0);
}

void set_weapon_next_shot_delay(SHIP_WEAPON *slot, int ticks)
{
    if (slot)
        slot->next_shot_delay = ticks;
}

int get_weapon_next_shot_delay(SHIP_WEAPON *slot)
{
    return slot ? slot->next_shot_delay : 0;
}

int get_ship_weapon_ammo(SHIP_WEAPON *slot)
{
    return slot && slot->ammo > 0 ? slot->ammo : 0;
}

int get_weapon_ammo(WEAPON *weapon)
{
    return weapon && weapon->ammo > 0 ? weapon->ammo : 0;
}
