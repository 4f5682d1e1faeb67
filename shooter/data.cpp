// Loading of the game's data and the 8-bit colour tables.
#include "data.h"

#include <array>

#include "anim.h"
#include "datcheck.h"

DATAFILE *demodata = nullptr;
RGB *GamePal = nullptr;
BITMAP *Ast[9];
BITMAP *PlayerBitmap[2];
SAMPLE *Boom = nullptr, *Tick = nullptr, *Engine = nullptr, *PowerUp = nullptr;
FONT *DigitFont = nullptr;
BITMAP *Smoke = nullptr, *Bullet = nullptr, *Dust = nullptr;
WEAPON *NormalGun = nullptr, *RapidFireGun = nullptr, *LaserGun = nullptr, *Laser2Gun = nullptr,
       *Laser3Gun = nullptr;
RGB_MAP palette_map;

static const char DemoDatafile[] = "data/demo.dat";
static const char ColorCache[] = "data/colormap.bin";

// The layout's types as the checker takes them: one list, by index.
static constexpr std::array<int, DEMO_OBJECTS> DemoTypes = [] {
    std::array<int, DEMO_OBJECTS> types{};
    for (int i = 0; i < DEMO_OBJECTS; i++)
        types[i] = DemoLayout[i].type;
    return types;
}();

BITMAP *convert_bitmap(BITMAP *src, RGB *palette)
{
    if (!src)
        return nullptr;
    BITMAP *out = create_bitmap(src->w, src->h);
    if (!out)
        return nullptr;
    if (bitmap_color_depth(out) != 8) {
        blit(src, out, 0, 0, 0, 0, src->w, src->h);
        return out;
    }
    int d = bitmap_color_depth(src);
    int mask = bitmap_mask_color(src);
    if (d == 16) {
        // No mask test: pure magenta reaches index 0 through the forced entry
        // of palette_map. Without an RGB map there is nothing to look up in.
        if (!rgb_map) {
            destroy_bitmap(out);
            return nullptr;
        }
        for (int y = 0; y < src->h; y++)
            for (int x = 0; x < src->w; x++) {
                int c = getpixel(src, x, y);
                out->line[y][x] = rgb_map->data[getr16(c) >> 3][getg16(c) >> 3][getb16(c) >> 3];
            }
        return out;
    }
    if (!palette) {
        destroy_bitmap(out);
        return nullptr;
    }
    for (int y = 0; y < src->h; y++)
        for (int x = 0; x < src->w; x++) {
            int c = getpixel(src, x, y);
            int v;
            if (c == mask)
                v = 0;
            else if (d == 8)
                v = makecol(palette[c].r * 4, palette[c].g * 4, palette[c].b * 4);
            else
                v = makecol(getr_depth(d, c), getg_depth(d, c), getb_depth(d, c));
            out->line[y][x] = static_cast<unsigned char>(v);
        }
    return out;
}

bool read_color_cache(const char *file)
{
    // Anything but a regular file is not opened; the read stops at the
    // tables' size whatever the file holds.
    DATCHECK_HELD held;
    if (datcheck_hold(file, COLORMAP_CACHE_MAX_FILE_BYTES, &held) != DATCHECK_OK)
        return false;
    PACKFILE *f = pack_fopen(held.path, "rp");
    long n = 0;
    if (f) {
        n = pack_fread(palette_map.data, sizeof(palette_map.data), f);
        for (COLOR_MAP &table : transmaparray)
            n += pack_fread(table.data, sizeof(table.data), f);
        pack_fclose(f);
    }
    datcheck_release(&held);
    return n == COLORMAP_CACHE_BYTES;
}

bool write_color_cache(const char *file)
{
    // A FIFO, device or directory in the cache's place is left alone: the
    // tables are only built in memory then.
    DATCHECK_HELD held;
    if (datcheck_hold_for_writing(file, &held) != DATCHECK_OK)
        return false;
    PACKFILE *f = pack_fopen(held.path, "wp");
    bool ok = false;
    if (f) {
        long n = pack_fwrite(palette_map.data, sizeof(palette_map.data), f);
        for (COLOR_MAP &table : transmaparray)
            n += pack_fwrite(table.data, sizeof(table.data), f);
        ok = pack_fclose(f) == 0 && n == COLORMAP_CACHE_BYTES;
    }
    datcheck_release(&held);
    return ok;
}

void build_color_tables(RGB *palette)
{
    create_rgb_table(&palette_map, palette, nullptr);
    rgb_map = &palette_map;
    // Pure magenta, the mask colour of 15- and 16-bit images, is the 8-bit mask.
    palette_map.data[31][0][31] = 0;
    // Built through the RGB map, so the forced entry reaches the tables too.
    for (int k = 3; k >= 0; k--) {
        set_add_blender(128, 128, 128, 64 * k + 63);
        create_blender_table(&transmaparray[k], palette, nullptr);
    }
    set_add_blender(128, 128, 128, 255);
}

int load_color_tables(const char *cache_file, RGB *palette)
{
    // A cache that cannot be read whole (cut, not packed, unreadable) is not
    // used: the tables are built and the cache written again.
    int from_cache = read_color_cache(cache_file);
    if (!from_cache) {
        build_color_tables(palette);
        write_color_cache(cache_file);
    }
    rgb_map = &palette_map;
    color_map = &transmaparray[3];
    return from_cache;
}

// The loading screen: a bar of W x H centred on (320, 240), filled in N steps.
enum { BAR_W = 300, BAR_H = 20, BAR_STEPS = 14 };

static void draw_loading_frame()
{
    textout_ex(screen, font, "Loading...", 320 - BAR_W / 2, 230 - BAR_H / 2, makecol(255, 255, 255), -1);
    rect(screen, 320 - BAR_W / 2, 240 - BAR_H / 2, 320 + BAR_W / 2, 240 + BAR_H / 2, makecol(255, 0, 0));
}

static void draw_loading_step(int i, const char *label)
{
    int r, g, b;
    hsv_to_rgb(static_cast<float>(i * 72.0 / BAR_STEPS), 1.0f, 1.0f, &r, &g, &b);
    rectfill(screen, 322 - BAR_W / 2 + i * (BAR_W - 3) / BAR_STEPS, 242 - BAR_H / 2,
             320 - BAR_W / 2 + (i + 1) * (BAR_W - 3) / BAR_STEPS, 238 + BAR_H / 2, makecol(r, g, b));
    // The opaque background stays set for later text, as the game expects.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    text_mode(0);
#pragma GCC diagnostic pop
    textout_ex(screen, font, label, 320 - BAR_W / 2, 242 + BAR_H / 2, makecol(255, 255, 255), 0);
}

static BITMAP *object_bitmap(DEMO_OBJECT index)
{
    return static_cast<BITMAP *>(demodata[index].dat);
}

static BITMAP *convert_object(DEMO_OBJECT index)
{
    return convert_bitmap(object_bitmap(index), GamePal);
}

// Asteroid art of type t at double, stored and half size.
static void load_asteroid(int t)
{
    BITMAP *m = convert_object(static_cast<DEMO_OBJECT>(DEMO_ASTEROID_A + t));
    BITMAP *big = nullptr, *small = nullptr;
    if (m) {
        big = create_bitmap(2 * m->w, 2 * m->h);
        if (big)
            stretch_blit(m, big, 0, 0, m->w, m->h, 0, 0, big->w, big->h);
        // Art one pixel wide or high still gets a half-size image, of one
        // pixel: without one the smallest pieces could never be hit.
        small = create_bitmap(m->w > 1 ? m->w / 2 : 1, m->h > 1 ? m->h / 2 : 1);
        if (small)
            stretch_blit(m, small, 0, 0, m->w, m->h, 0, 0, small->w, small->h);
    }
    Ast[3 * t] = big;
    Ast[3 * t + 1] = m;
    Ast[3 * t + 2] = small;
}

// One step of the loading bar: its label, 25 characters so that each covers
// the one before it, and its work (none for a step that only shows).
struct LOAD_STEP {
    const char *label;
    void (*work)();
};

static const LOAD_STEP LoadSteps[] = {
    {"Color mapping tables     ", [] { load_color_tables(ColorCache, GamePal); }},
    {"Asteroid A               ", [] { load_asteroid(0); }},
    {"Asteroid B               ", [] { load_asteroid(1); }},
    {"Asteroid C               ", [] { load_asteroid(2); }},
    {"Ship                     ",
     [] {
         PlayerBitmap[0] = convert_object(DEMO_SHIP_PLAYER1);
         PlayerBitmap[1] = convert_object(DEMO_SHIP_PLAYER2);
     }},
    {"Sound samples            ",
     [] {
         Boom = static_cast<SAMPLE *>(demodata[DEMO_BOOM].dat);
         Tick = static_cast<SAMPLE *>(demodata[DEMO_TICK].dat);
         Engine = static_cast<SAMPLE *>(demodata[DEMO_ENGINE].dat);
         PowerUp = static_cast<SAMPLE *>(demodata[DEMO_POWERUP].dat);
     }},
    {"Font                     ", [] { DigitFont = static_cast<FONT *>(demodata[DEMO_DIGITFONT].dat); }},
    {"Misc images              ",
     [] {
         Smoke = convert_object(DEMO_SMOKE);
         Bullet = convert_object(DEMO_BULLET);
         Dust = convert_object(DEMO_DUST);
     }},
    {"Music                    ", nullptr},
    {"Weapons                  ",
     [] {
         NormalGun = load_weapon("data/normalgun.wpn");
         RapidFireGun = load_weapon("data/rapidfire.wpn");
         LaserGun = load_weapon("data/laser.wpn");
         Laser2Gun = load_weapon("data/laser2.wpn");
         Laser3Gun = load_weapon("data/laser3.wpn");
     }},
    {"Health power-up          ", [] { load_anim_bank("Health", "data/health.dat"); }},
    {"RapidFire power-up       ", [] { load_anim_bank("RapidFire", "data/rapid.dat"); }},
    {"Laser power-up           ", [] { load_anim_bank("LaserGun", "data/laser.dat"); }},
    {"Done.                    ", nullptr},
};
static_assert(std::size(LoadSteps) == BAR_STEPS, "one loading step per segment of the bar");

DATAFILE *load_demo_datafile(const char *file)
{
    // The library's loader crashes on damaged datafiles, so the file is walked
    // first; after loading, the count and the types are checked once more.
    return datcheck_load_datafile(file, DemoTypes.data(), DEMO_OBJECTS);
}

int LoadData()
{
    draw_loading_frame();
    set_color_conversion(bitmap_color_depth(screen) == 8 ? COLORCONV_NONE : COLORCONV_TOTAL);
    demodata = load_demo_datafile(DemoDatafile);
    if (!demodata) {
        set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
        allegro_message("Can't load Datafile!\ndata/demo.dat\n");
        return -2;
    }
    GamePal = static_cast<RGB *>(demodata[DEMO_GAMEPAL].dat);
    if (get_color_depth() == 8)
        set_palette(GamePal);
    draw_loading_frame();
    for (int i = 0; i < BAR_STEPS; i++) {
        draw_loading_step(i, LoadSteps[i].label);
        if (LoadSteps[i].work)
            LoadSteps[i].work();
    }
    return 0;
}

int UnloadData()
{
    WEAPON **weapons[] = {&NormalGun, &RapidFireGun, &LaserGun, &Laser2Gun, &Laser3Gun};
    for (WEAPON **w : weapons) {
        destroy_weapon(*w);
        *w = nullptr;
    }
    unload_datafile(demodata);
    demodata = nullptr;
    GamePal = nullptr;
    Boom = Tick = Engine = PowerUp = nullptr;
    DigitFont = nullptr;
    return 0;
}
