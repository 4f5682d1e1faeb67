// Animation banks: the registry, the bank datafiles and the ANIM text.
#include "anim.h"

#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "data.h"
#include "datcheck.h"
#include "setting.h"

// The registry: NumAnims banks and their names, growing by one per bank.
static ANIM **Anim = nullptr;
static char **AnimName = nullptr;
// Counts only complete entries; the arrays may already be one slot larger after a failed add_anim.
static int NumAnims = 0;

// Zeroed memory is a valid empty bank: no frames, no flags, all values 0. NULL when memory runs
// out.
ANIM *create_anim()
{
    return static_cast<ANIM *>(std::calloc(1, sizeof(ANIM)));
}

void add_anim_frame(ANIM *anim, BITMAP *bmp)
{
    if (!anim || !bmp)
        return;
    if (anim->num_bitmaps >= MAX_ANIM_FRAMES)
        return;
    if (anim->num_bitmaps > 0 && (bmp->w != anim->bitmaps[0]->w || bmp->h != anim->bitmaps[0]->h))
        return;
    void *grown = ALLOC_Realloc(anim->bitmaps, sizeof(BITMAP *) * (anim->num_bitmaps + 1));
    if (!grown)
        return;
    anim->bitmaps = static_cast<BITMAP **>(grown);
    // A frame that cannot be converted is left out: the bank keeps no NULL frame.
    BITMAP *frame = convert_bitmap(bmp, GamePal);
    if (frame)
        anim->bitmaps[anim->num_bitmaps++] = frame;
}

void add_anim(ANIM *anim, const char *name)
{
    if (!anim || !name)
        return;
    void *grown = ALLOC_Realloc(Anim, sizeof(ANIM *) * (NumAnims + 1));
    if (!grown)
        return;
    Anim = static_cast<ANIM **>(grown);
    grown = ALLOC_Realloc(AnimName, sizeof(char *) * (NumAnims + 1));
    if (!grown)
        return;
    AnimName = static_cast<char **>(grown);
    char *copy = static_cast<char *>(std::malloc(std::strlen(name) + 1));
    if (!copy)
        return;
    std::memcpy(copy, name, std::strlen(name) + 1);
    Anim[NumAnims] = anim;
    AnimName[NumAnims] = copy;
    NumAnims++;
}

// How a key's value is read and stored.
enum ANIM_KIND {
    ANIM_FRAME,        // "%i" into a fixed, as a whole number
    ANIM_FIXED,        // "%f" into a fixed
    ANIM_INT,          // "%i" into an int
    ANIM_LOOP,         // "%i": non-zero sets PARTICLE_LOOP, zero clears it
    ANIM_DRAW_METHOD,  // "%s": "add" sets PARTICLE_ADDITIVE, any other word clears it
    ANIM_OSCILLATE,    // "%s": "vert", "horiz" or "both" set the oscillation flags
};

struct ANIM_KEY {
    const char *key;      // the name with its '='
    std::size_t field;    // offset of the field in the bank
    ANIM_KIND kind;
    SETTING_RANGE range;  // numbers are clamped into it as they are read
};

// Every key of the ANIM text, in the order they are tried.
//
// The ranges are those of a fixed's whole part, so no value wraps or
// saturates on its way into the bank or into a particle; a particle's frame
// numbers are further clamped to its frames, and the speed keeps a frame
// within ten steps of a tick.
static const ANIM_KEY AnimKeys[] = {
    {"StartFrame=", offsetof(ANIM, start_frame), ANIM_FRAME, {-32767, 32767}},
    {"EndFrame=", offsetof(ANIM, end_frame), ANIM_FRAME, {-32767, 32767}},
    {"AnimSpeed=", offsetof(ANIM, anim_speed), ANIM_FIXED, {-1000, 1000}},
    {"Loop=", offsetof(ANIM, property), ANIM_LOOP, {INT_MIN, INT_MAX}},
    {"DrawMethod=", offsetof(ANIM, property), ANIM_DRAW_METHOD, {0, 0}},
    {"Oscillate=", offsetof(ANIM, property), ANIM_OSCILLATE, {0, 0}},
    {"OscillateVMag=", offsetof(ANIM, osc_v_mag), ANIM_INT, {-32767, 32767}},
    {"OscillateHMag=", offsetof(ANIM, osc_h_mag), ANIM_INT, {-32767, 32767}},
    {"OscillateVSpeed=", offsetof(ANIM, osc_v_speed), ANIM_FIXED, {-32767, 32767}},
    {"OscillateHSpeed=", offsetof(ANIM, osc_h_speed), ANIM_FIXED, {-32767, 32767}},
    {"OscillateVPhase=", offsetof(ANIM, osc_v_phase), ANIM_FIXED, {-32767, 32767}},
    {"OscillateHPhase=", offsetof(ANIM, osc_h_phase), ANIM_FIXED, {-32767, 32767}},
};

// Changes only the bits of `flag`, so the Loop, DrawMethod and Oscillate lines can share
// `property` in any order.
static void set_flag(int *property, int flag, bool on)
{
    *property = on ? (*property | flag) : (*property & ~flag);
}

// Reads the value v of key k into the bank; false when it does not convert.
static bool apply_anim_value(const ANIM_KEY &k, ANIM *a, const char *v)
{
    void *field = reinterpret_cast<char *>(a) + k.field;
    int *property = &a->property;
    int i;
    float f;
    char word[256];
    switch (k.kind) {
    case ANIM_FRAME:
        if (!parse_setting_int(v, k.range, &i, nullptr))
            return false;
        *static_cast<fixed *>(field) = setting_itofix(i);
        return true;
    case ANIM_FIXED:
        if (!parse_setting_float(v, k.range, &f, nullptr))
            return false;
        *static_cast<fixed *>(field) = ftofix(f);
        return true;
    case ANIM_INT:
        return parse_setting_int(v, k.range, static_cast<int *>(field), nullptr);
    case ANIM_LOOP:
        if (!parse_setting_int(v, k.range, &i, nullptr))
            return false;
        set_flag(property, PARTICLE_LOOP, i != 0);
        return true;
    case ANIM_DRAW_METHOD:
        if (!parse_setting_word(v, word, sizeof(word)))
            return false;
        set_flag(property, PARTICLE_ADDITIVE, ustricmp(word, "add") == 0);
        return true;
    case ANIM_OSCILLATE: {
        if (!parse_setting_word(v, word, sizeof(word)))
            return false;
        const bool both = ustricmp(word, "both") == 0;
        set_flag(property, PARTICLE_OSC_V, both || ustricmp(word, "vert") == 0);
        set_flag(property, PARTICLE_OSC_H, both || ustricmp(word, "horiz") == 0);
        return true;
    }
    }
    return false;
}

// The first key that starts the line and whose value converts takes it.
static void apply_anim_line(ANIM *a, const char *line)
{
    for (const ANIM_KEY &k : AnimKeys) {
        const char *v = setting_value(line, k.key);
        if (v && apply_anim_value(k, a, v))
            return;
    }
}

// Works through the text line by line on a local copy, leaving `text` unchanged. Later lines
// override earlier ones with the same key.
void parse_anim_properties(ANIM *anim, const char *text)
{
    if (!anim || !text)
        return;
    char line[SETTING_LINE_SIZE];
    const char *pos = text;
    while (*pos) {
        const char *lf = std::strchr(pos, '\n');
        std::size_t n = lf ? static_cast<std::size_t>(lf - pos) : std::strlen(pos);
        // An empty line ends the properties: in "Loop=1", an empty line, "EndFrame=4", only Loop
        // is applied.
        if (n == 0)
            return;
        // A line too long for the buffer is skipped whole.
        if (n < sizeof(line) && pos[0] != '#') {
            std::memcpy(line, pos, n);
            line[n] = '\0';
            apply_anim_line(anim, line);
        }
        // The last line needs no line feed; it has been applied by now.
        if (!lf)
            return;
        pos = lf + 1;
    }
}

void load_anim_bank(const char *name, const char *datafile)
{
    if (!name || !datafile)
        return;
    // The library's loader crashes on damaged datafiles: check the file first.
    DATAFILE *dat = datcheck_load_datafile(datafile, nullptr, 0);
    if (!dat)
        return;
    ANIM *anim = create_anim();
    if (!anim) {
        unload_datafile(dat);
        return;
    }
    for (DATAFILE *obj = dat; obj->type != DAT_END; obj++) {
        if (obj->type == DAT_ID('A', 'N', 'I', 'M')) {
            // The text ends at its first NUL or at the end of the object.
            char *text = static_cast<char *>(std::malloc(static_cast<std::size_t>(obj->size) + 1));
            if (text) {
                std::memcpy(text, obj->dat, static_cast<std::size_t>(obj->size));
                text[obj->size] = '\0';
                parse_anim_properties(anim, text);
                std::free(text);
            }
        } else if (obj->type == DAT_BITMAP) {
            add_anim_frame(anim, static_cast<BITMAP *>(obj->dat));
        }
    }
    int before = NumAnims;
    add_anim(anim, name);
    if (NumAnims == before) {
        for (int i = 0; i < anim->num_bitmaps; i++)
            destroy_bitmap(anim->bitmaps[i]);
        std::free(anim->bitmaps);
        std::free(anim);
    }
    unload_datafile(dat);
}

// Makes a new particle set up from the named bank, or gives NULL when no bank has that name.
PARTICLE *make_anim_particle(const char *name)
{
    if (!name)
        return nullptr;
    ANIM *a = nullptr;
    // Ignores case and stops at the first match, so of two banks with the same name the one added
    // earlier is used.
    for (int i = 0; i < NumAnims && !a; i++)
        if (AnimName[i] && ustricmp(AnimName[i], name) == 0)
            a = Anim[i];
    if (!a)
        return nullptr;
    PARTICLE *p = create_particle();
    for (int i = 0; i < a->num_bitmaps; i++)
        add_particle_bitmap(p, a->bitmaps[i]);
    // The bank stores fixed-point values, hence the fixtof calls. Frame, angle, rotation speed,
    // alpha, life and type have no key in the ANIM text, so a bank from load_anim_bank passes on
    // the zeros of create_anim for them.
    set_particle_frame(p, fixtof(a->frame));
    set_particle_frames(p, fixtof(a->start_frame), fixtof(a->end_frame));
    set_particle_anim_speed(p, fixtof(a->anim_speed));
    set_particle_angle(p, fixtof(a->angle));
    set_particle_rotation_speed(p, a->rotation_speed);
    set_particle_alpha(p, a->alpha);
    set_particle_property(p, a->property);
    set_particle_life(p, a->life);
    set_particle_type(p, a->type);
    set_particle_osc_v(p, a->osc_v_mag, fixtof(a->osc_v_speed));
    set_particle_osc_h(p, a->osc_h_mag, fixtof(a->osc_h_speed));
    return p;
}
