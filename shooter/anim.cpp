// Animation banks: the registry, the bank datafiles and the ANIM text.
#include "anim.h"

#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "alloc.h"
#include "data.h"
#include "datcheck.h"
#include "setting.h"

// The registry: NumAnims banks and their names, growing by one per bank.
static ANIM **Anim = nullptr;
static char **AnimName = nullptr;
static int NumAnims = 0;

ANIM *create_anim()
{
    return static_cast<ANIM *>(std::calloc(1, sizeof(ANIM)));
}

void add_anim_frame(ANIM *anim, BITMAP *bmp)
{
    if (!anim || !bmp)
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

// The keys of the ANIM text, in the order they are tried.
enum ANIM_KEY {
    KEY_START_FRAME, KEY_END_FRAME, KEY_ANIM_SPEED, KEY_LOOP, KEY_DRAW_METHOD, KEY_OSCILLATE,
    KEY_OSC_V_MAG, KEY_OSC_H_MAG, KEY_OSC_V_SPEED, KEY_OSC_H_SPEED, KEY_OSC_V_PHASE, KEY_OSC_H_PHASE
};

static const struct {
    const char *key;
    char kind;  // 'i' integer, 'f' number, 's' word
} AnimKeys[] = {
    {"StartFrame=", 'i'},      {"EndFrame=", 'i'},        {"AnimSpeed=", 'f'},
    {"Loop=", 'i'},            {"DrawMethod=", 's'},      {"Oscillate=", 's'},
    {"OscillateVMag=", 'i'},   {"OscillateHMag=", 'i'},   {"OscillateVSpeed=", 'f'},
    {"OscillateHSpeed=", 'f'}, {"OscillateVPhase=", 'f'}, {"OscillateHPhase=", 'f'},
};

static void set_flag(int *property, int flag, bool on)
{
    *property = on ? (*property | flag) : (*property & ~flag);
}

static void apply_anim_line(ANIM *a, const char *line)
{
    for (int k = 0; k < static_cast<int>(sizeof(AnimKeys) / sizeof(AnimKeys[0])); k++) {
        const char *v = setting_value(line, AnimKeys[k].key);
        if (!v)
            continue;
        int i = 0;
        float f = 0;
        char word[256];
        bool ok = AnimKeys[k].kind == 'i'   ? parse_setting_int(v, {INT_MIN, INT_MAX}, &i, nullptr)
                  : AnimKeys[k].kind == 'f' ? parse_setting_float(v, {-FLT_MAX, FLT_MAX}, &f, nullptr)
                                            : parse_setting_word(v, word, sizeof(word));
        if (!ok)
            continue;
        switch (static_cast<ANIM_KEY>(k)) {
        case KEY_START_FRAME: a->start_frame = setting_itofix(i); break;
        case KEY_END_FRAME: a->end_frame = setting_itofix(i); break;
        case KEY_ANIM_SPEED: a->anim_speed = ftofix(f); break;
        case KEY_LOOP: set_flag(&a->property, PARTICLE_LOOP, i != 0); break;
        case KEY_DRAW_METHOD: set_flag(&a->property, PARTICLE_ADDITIVE, ustricmp(word, "add") == 0); break;
        case KEY_OSCILLATE: {
            bool both = ustricmp(word, "both") == 0;
            set_flag(&a->property, PARTICLE_OSC_V, both || ustricmp(word, "vert") == 0);
            set_flag(&a->property, PARTICLE_OSC_H, both || ustricmp(word, "horiz") == 0);
            break;
        }
        case KEY_OSC_V_MAG: a->osc_v_mag = i; break;
        case KEY_OSC_H_MAG: a->osc_h_mag = i; break;
        case KEY_OSC_V_SPEED: a->osc_v_speed = ftofix(f); break;
        case KEY_OSC_H_SPEED: a->osc_h_speed = ftofix(f); break;
        case KEY_OSC_V_PHASE: a->osc_v_phase = ftofix(f); break;
        case KEY_OSC_H_PHASE: a->osc_h_phase = ftofix(f); break;
        }
        return;
    }
}

void parse_anim_properties(ANIM *anim, const char *text)
{
    if (!anim || !text)
        return;
    char line[SETTING_LINE_SIZE];
    const char *pos = text;
    while (*pos) {
        const char *lf = std::strchr(pos, '\n');
        std::size_t n = lf ? static_cast<std::size_t>(lf - pos) : std::strlen(pos);
        if (n == 0)
            return;
        // A line too long for the buffer is skipped whole.
        if (n < sizeof(line) && pos[0] != '#') {
            std::memcpy(line, pos, n);
            line[n] = '\0';
            apply_anim_line(anim, line);
        }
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
    if (datcheck_file(datafile, nullptr, 0) != DATCHECK_OK)
        return;
    DATAFILE *dat = load_datafile(datafile);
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

PARTICLE *make_anim_particle(const char *name)
{
    if (!name)
        return nullptr;
    ANIM *a = nullptr;
    for (int i = 0; i < NumAnims && !a; i++)
        if (AnimName[i] && ustricmp(AnimName[i], name) == 0)
            a = Anim[i];
    if (!a)
        return nullptr;
    PARTICLE *p = create_particle();
    for (int i = 0; i < a->num_bitmaps; i++)
        add_particle_bitmap(p, a->bitmaps[i]);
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
