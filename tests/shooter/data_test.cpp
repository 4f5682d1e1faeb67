// The data loader: LoadData on small fixture datafiles and on the generated
// game data, damaged main datafiles, convert_bitmap in every colour depth, and
// the colour-table cache.
#include "data.h"

#include <allegro.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anim.h"
#include "data_fixture.h"
#include "special_file.h"
#include "datwriter.h"

namespace {

// Writes a datafile laid out as "data/demo.dat", cut to `objects` objects,
// with object `wrong` (when >= 0) replaced by a raw object of type `type`.
// Every bitmap has its own size so a test can tell which object became which
// global.
void write_demo(const std::string &path, int objects = DEMO_OBJECTS, int wrong = -1, const char *type = "DATA")
{
    DatWriter w;
    SAMPLE *spl = create_sample(8, 0, 11025, 16);
    std::memset(spl->data, 0x80, 16);
    std::vector<Glyph> glyphs(3);
    for (Glyph &g : glyphs) {
        g.w = 4;
        g.h = 6;
        g.bits.assign(24, 1);
    }
    auto bitmap = [&](const char *name, int bw, int bh) {
        BITMAP *b = make_bitmap(24, bw, bh, makecol24(255, 0, 0));
        w.add_bitmap(name, b);
        destroy_bitmap(b);
    };
    for (int i = 0; i < objects; i++) {
        if (i == wrong) {
            w.add_raw("WRONG", type, std::vector<uint8_t>(1024, 7));
            continue;
        }
        switch (i) {
        case 0: bitmap("ASTEROID_A", 33, 31); break;
        case 1: bitmap("ASTEROID_B", 20, 18); break;
        case 2: bitmap("ASTEROID_C", 10, 1); break;  // its half-size image stays 1 high
        case 4: bitmap("BULLET", 5, 5); break;
        case 5: w.add_font("FONT", 48, glyphs); break;
        case 6: bitmap("DUST", 3, 3); break;
        case 8: w.add_palette("PAL", TestPal); break;
        case 14: bitmap("SHIP2", 12, 10); break;
        case 15: bitmap("SHIP1", 10, 12); break;
        case 17: bitmap("SMOKE", 7, 7); break;
        case 3: case 7: case 13: case 18: w.add_sample("SAMPLE", spl); break;
        default: w.add_raw("SPARE", "DATA", {1, 2, 3, 4}); break;
        }
    }
    destroy_sample(spl);
    ASSERT_TRUE(w.write(path));
}

// The images LoadData converted belong to the game until the process ends;
// a test that loads more than once frees them itself.
void free_loaded_images()
{
    for (BITMAP *&b : Ast) {
        destroy_bitmap(b);
        b = nullptr;
    }
    for (BITMAP **b : {&PlayerBitmap[0], &PlayerBitmap[1], &Smoke, &Bullet, &Dust}) {
        destroy_bitmap(*b);
        *b = nullptr;
    }
}

void expect_size(BITMAP *b, int w, int h)
{
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->w, w);
    EXPECT_EQ(b->h, h);
}

// Runs LoadData on a fake screen and checks that every object reached its
// global in the screen's depth.
void load_fixture_in_depth(int depth)
{
    SCOPED_TRACE(depth);
    ScratchDir dir;
    write_demo("data/demo.dat");
    FakeScreen fake(depth);
    const int fill = depth == 8 ? 7 : makecol(0, 0, 255);
    clear_to_color(fake.bitmap(), fill);
    ASSERT_EQ(LoadData(), 0);
    ASSERT_NE(demodata, nullptr);
    EXPECT_EQ(GamePal, demodata[8].dat);
    const int sizes[3][2] = {{33, 31}, {20, 18}, {10, 1}};
    for (int t = 0; t < 3; t++) {
        expect_size(Ast[3 * t], 2 * sizes[t][0], 2 * sizes[t][1]);
        expect_size(Ast[3 * t + 1], sizes[t][0], sizes[t][1]);
        expect_size(Ast[3 * t + 2], sizes[t][0] / 2, std::max(1, sizes[t][1] / 2));
    }
    for (BITMAP *b : Ast)
        EXPECT_EQ(bitmap_color_depth(b), depth);
    expect_size(PlayerBitmap[0], 10, 12);
    expect_size(PlayerBitmap[1], 12, 10);
    expect_size(Smoke, 7, 7);
    expect_size(Bullet, 5, 5);
    expect_size(Dust, 3, 3);
    EXPECT_EQ(bitmap_color_depth(Smoke), depth);
    EXPECT_EQ(Boom, demodata[3].dat);
    EXPECT_EQ(Engine, demodata[7].dat);
    EXPECT_EQ(PowerUp, demodata[13].dat);
    EXPECT_EQ(Tick, demodata[18].dat);
    EXPECT_EQ(DigitFont, demodata[5].dat);
    EXPECT_EQ(rgb_map, &palette_map);
    EXPECT_EQ(color_map, &transmaparray[3]);
    EXPECT_EQ(read_unpacked("data/colormap.bin", true).size(), static_cast<size_t>(COLORMAP_CACHE_BYTES));
    // No weapon files here: the globals stay NULL and loading went on.
    EXPECT_EQ(NormalGun, nullptr);

    // The loading screen: the red frame, the 14 segments from 172 to 467
    // with a one-pixel gap, and labels of 200 pixels on an opaque background.
    BITMAP *s = fake.bitmap();
    EXPECT_EQ(getpixel(s, 170, 230), makecol(255, 0, 0));
    EXPECT_EQ(getpixel(s, 470, 250), makecol(255, 0, 0));
    EXPECT_NE(getpixel(s, 172, 240), fill);
    EXPECT_NE(getpixel(s, 467, 240), fill);
    EXPECT_EQ(getpixel(s, 468, 240), fill);
    EXPECT_EQ(getpixel(s, 192, 240), fill);  // gap after the first segment
    EXPECT_NE(getpixel(s, 193, 240), fill);
    int label_fill = 0;
    for (int y = 252; y < 260; y++)
        for (int x = 170; x < 370; x++)
            label_fill += getpixel(s, x, y) == fill;
    EXPECT_EQ(label_fill, 0);
    EXPECT_EQ(getpixel(s, 370, 255), fill);
    EXPECT_EQ(getpixel(s, 169, 255), fill);
    if (depth != 8) {
        EXPECT_EQ(getpixel(s, 172, 240), makecol(255, 0, 0));  // hue 0
    }

    free_loaded_images();
    EXPECT_EQ(UnloadData(), 0);
    EXPECT_EQ(demodata, nullptr);
}

TEST(LoadData, FixtureInEveryDepth)
{
    for (int depth : {8, 15, 16, 24, 32})
        load_fixture_in_depth(depth);
}

// A damaged main datafile is treated like a missing one: the message, -2, and
// nothing else loaded or written. So is a FIFO, a device or a directory in its
// place, which is never opened.
TEST(LoadData, UnusableMainDatafile)
{
    struct CASE {
        std::string what;
        std::function<void()> make;
    };
    std::unique_ptr<SpecialFile> special;
    std::vector<CASE> cases = {
        {"missing", [] {}},
        {"empty", [] { write_file("data/demo.dat", ""); }},
        {"cut in half",
         [] {
             write_demo("data/demo.dat");
             std::string d = read_file("data/demo.dat");
             write_file("data/demo.dat", d.substr(0, d.size() / 2));
         }},
        {"18 objects", [] { write_demo("data/demo.dat", DEMO_OBJECTS - 1); }},
        {"font where the first asteroid belongs", [] { write_demo("data/demo.dat", DEMO_OBJECTS, 0, "FONT"); }},
        {"not a datafile", [] { write_file("data/demo.dat", std::string(4000, 'x')); }},
        // Well formed, but the colour tables cannot be built from it.
        {"palette component of 64",
         [] {
             write_demo("data/demo.dat");
             std::string d = read_file("data/demo.dat");
             // The palette's data follows its name "PAL", its type and its two sizes.
             const size_t name = d.find("PAL");
             ASSERT_EQ(d.substr(name + 3, 4), "PAL ");
             d[name + 3 + 12] = 64;
             write_file("data/demo.dat", d);
         }},
    };
    for (SPECIAL_KIND kind : SPECIAL_KINDS)
        cases.push_back({special_kind_name(kind), [&special, kind] {
                             special = std::make_unique<SpecialFile>("data/demo.dat", kind);
                         }});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.make();
        FakeScreen fake(8);
        testing::internal::CaptureStdout();
        EXPECT_EQ(LoadData(), -2);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't load Datafile!\ndata/demo.dat\n");
        EXPECT_EQ(demodata, nullptr);
        EXPECT_EQ(GamePal, nullptr);
        EXPECT_FALSE(std::filesystem::exists("data/colormap.bin"));
        EXPECT_EQ(getpixel(fake.bitmap(), 170, 230), makecol(255, 0, 0));  // the frame was drawn first
        if (special) {
            EXPECT_EQ(special->opened(), 0);
            special.reset();  // while its directory is the working one
        }
    }
}

// An object of another type than the game needs, at indices it reads; the
// indices it does not read take any type.
TEST(LoadData, ObjectTypesByIndex)
{
    const struct {
        int index;
        const char *type;
        bool loads;
    } cases[] = {
        {0, "DATA", false}, {3, "BMP ", false}, {5, "SAMP", false}, {8, "FONT", false},
        {13, "PAL ", false}, {15, "DATA", false}, {18, "DATA", false},
        {9, "TEXT", true}, {16, "XYZW", true},
    };
    ScratchDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        write_demo("data/demo.dat", DEMO_OBJECTS, c.index, c.type);
        DATAFILE *dat = load_demo_datafile("data/demo.dat");
        EXPECT_EQ(dat != nullptr, c.loads);
        if (dat)
            unload_datafile(dat);
    }
    // Objects past the 19 the game reads are allowed.
    write_demo("data/demo.dat", DEMO_OBJECTS + 2);
    DATAFILE *dat = load_demo_datafile("data/demo.dat");
    EXPECT_NE(dat, nullptr);
    unload_datafile(dat);
}

// convert_bitmap on an 8-bit display: each source depth and the mask.
TEST(ConvertBitmap, EightBitDisplay)
{
    FakeScreen fake(8);
    build_color_tables(TestPal);
    set_palette(TestPal);
    const struct {
        int depth;
        bool palette;
        int red;        // the red pixel in the source's depth
        bool converts;  // false: NULL result
    } cases[] = {
        {8, true, TEST_RED, true},
        {8, false, TEST_RED, false},
        {15, false, makecol15(255, 0, 0), false},
        {24, false, makecol24(255, 0, 0), false},
        {32, false, makecol32(255, 0, 0), false},
        {15, true, makecol15(255, 0, 0), true},
        {16, false, makecol16(255, 0, 0), true},
        {24, true, makecol24(255, 0, 0), true},
        {32, true, makecol32(255, 0, 0), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.depth << " bits, palette " << c.palette);
        BITMAP *src = make_bitmap(c.depth, 3, 2, c.red);
        BITMAP *out = convert_bitmap(src, c.palette ? TestPal : nullptr);
        if (!c.converts) {
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(bitmap_color_depth(out), 8);
            EXPECT_EQ(out->w, 3);
            EXPECT_EQ(out->h, 2);
            EXPECT_EQ(getpixel(out, 0, 0), 0);  // mask stays mask
            EXPECT_EQ(getpixel(out, 1, 0), TEST_RED);
            destroy_bitmap(out);
        }
        destroy_bitmap(src);
    }
    EXPECT_EQ(convert_bitmap(nullptr, TestPal), nullptr);
}

// On other displays the copy is the library's blit; the palette is not used.
TEST(ConvertBitmap, HighAndTrueColourDisplays)
{
    for (int display : {15, 16, 24, 32}) {
        for (int source : {15, 16, 24, 32}) {
            SCOPED_TRACE(testing::Message() << source << " onto " << display);
            FakeScreen fake(display);
            BITMAP *src = make_bitmap(source, 4, 3, makecol_depth(source, 0, 255, 0));
            BITMAP *out = convert_bitmap(src, nullptr);
            ASSERT_NE(out, nullptr);
            EXPECT_EQ(bitmap_color_depth(out), display);
            EXPECT_EQ(getpixel(out, 0, 0), bitmap_mask_color(out));
            EXPECT_EQ(getpixel(out, 1, 0), makecol_depth(display, 0, 255, 0));
            destroy_bitmap(out);
            destroy_bitmap(src);
        }
    }
}

// Built, written whole in the stated order, read back without building.
TEST(ColorTables, CacheRoundTrip)
{
    ScratchDir dir;
    std::memset(&palette_map, 0, sizeof(palette_map));
    EXPECT_EQ(load_color_tables("data/colormap.bin", TestPal), 0);
    EXPECT_EQ(rgb_map, &palette_map);
    EXPECT_EQ(color_map, &transmaparray[3]);
    EXPECT_EQ(palette_map.data[31][0][31], 0);  // forced magenta
    EXPECT_EQ(palette_map.data[31][0][0], TEST_RED);
    // Additive white over anything at full strength is white.
    EXPECT_EQ(transmaparray[3].data[TEST_WHITE][TEST_RED], TEST_WHITE);

    std::vector<unsigned char> expected(reinterpret_cast<unsigned char *>(palette_map.data),
                                        reinterpret_cast<unsigned char *>(palette_map.data) + sizeof(RGB_MAP));
    for (const COLOR_MAP &t : transmaparray)
        expected.insert(expected.end(), &t.data[0][0], &t.data[0][0] + sizeof(COLOR_MAP));
    std::vector<unsigned char> cache = read_unpacked("data/colormap.bin", true);
    ASSERT_EQ(cache.size(), 294912u);
    EXPECT_TRUE(cache == expected);
    // The four tables differ: each alpha has its own.
    EXPECT_NE(transmaparray[0].data[TEST_WHITE][0], transmaparray[3].data[TEST_WHITE][0]);

    // A whole cache is used as it is, whatever it holds.
    std::vector<unsigned char> marked = expected;
    marked[5] = 77;
    PACKFILE *f = pack_fopen("data/colormap.bin", "wp");
    pack_fwrite(marked.data(), static_cast<long>(marked.size()), f);
    pack_fclose(f);
    std::memset(&palette_map, 0, sizeof(palette_map));
    EXPECT_EQ(load_color_tables("data/colormap.bin", TestPal), 1);
    EXPECT_EQ(reinterpret_cast<unsigned char *>(palette_map.data)[5], 77);
    EXPECT_EQ(std::memcmp(transmaparray, expected.data() + sizeof(RGB_MAP), 4 * sizeof(COLOR_MAP)), 0);

    // The cache is looked up by its name as it stands: as a wildcard pattern
    // a run of '*' takes minutes to match against the files beside it.
    const std::string stars = "data/" + std::string(60, '*') + "x.bin";
    EXPECT_EQ(load_color_tables(stars.c_str(), TestPal), 0);
    EXPECT_EQ(load_color_tables(stars.c_str(), TestPal), 1);
}

// A cache that cannot be read whole is rebuilt and written again.
TEST(ColorTables, UnreadableCacheIsRebuilt)
{
    const struct {
        const char *what;
        std::function<void()> make;
    } cases[] = {
        {"packed but short",
         [] {
             PACKFILE *f = pack_fopen("data/colormap.bin", "wp");
             std::vector<unsigned char> part(294911, 9);
             pack_fwrite(part.data(), static_cast<long>(part.size()), f);
             pack_fclose(f);
         }},
        {"plain, full length", [] { write_file("data/colormap.bin", std::string(294912, '\x09')); }},
        {"empty", [] { write_file("data/colormap.bin", ""); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        c.make();
        std::memset(&palette_map, 9, sizeof(palette_map));
        EXPECT_EQ(load_color_tables("data/colormap.bin", TestPal), 0);
        EXPECT_EQ(palette_map.data[31][0][0], TEST_RED);
        EXPECT_EQ(read_unpacked("data/colormap.bin", true).size(), 294912u);
    }
}

// A FIFO, a device or a directory in the cache's place is neither read nor
// written: the tables are built in memory and the file stays what it was.
TEST(ColorTables, SpecialFileInTheCachesPlace)
{
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        ScratchDir dir;
        struct stat before;
        {
            SpecialFile special("data/colormap.bin", kind);
            ASSERT_EQ(lstat("data/colormap.bin", &before), 0);
            std::memset(&palette_map, 9, sizeof(palette_map));
            EXPECT_EQ(load_color_tables("data/colormap.bin", TestPal), 0);
            EXPECT_EQ(palette_map.data[31][0][0], TEST_RED);
            EXPECT_EQ(rgb_map, &palette_map);
            EXPECT_EQ(color_map, &transmaparray[3]);
            EXPECT_FALSE(write_color_cache("data/colormap.bin"));
            struct stat after;
            ASSERT_EQ(lstat("data/colormap.bin", &after), 0);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(special.opened(), 0);
        }
    }
}

// The generated game data: everything loads, in 8-bit and in 32-bit colour.
TEST(LoadData, GeneratedGameData)
{
    for (int depth : {8, 32}) {
        SCOPED_TRACE(depth);
        ScratchDir dir;
        std::filesystem::copy(std::string(RUVO_BIN_DIR) + "/data", "data",
                              std::filesystem::copy_options::overwrite_existing |
                                  std::filesystem::copy_options::recursive);
        std::filesystem::remove("data/colormap.bin");
        FakeScreen fake(depth);
        ASSERT_EQ(LoadData(), 0);
        for (WEAPON *w : {NormalGun, RapidFireGun, LaserGun, Laser2Gun, Laser3Gun}) {
            ASSERT_NE(w, nullptr);
            ASSERT_GT(w->num_cannons, 0);
            ASSERT_GT(w->cannons[0]->num_images, 0);
            ASSERT_NE(w->cannons[0]->images[0], nullptr);
            EXPECT_EQ(bitmap_color_depth(w->cannons[0]->images[0]), depth);
        }
        EXPECT_NE(NormalGun->sound, nullptr);
        // Banks are never replaced: the first run's 8-bit banks stay found.
        for (const char *bank : {"Health", "RapidFire", "LaserGun"}) {
            PARTICLE *p = make_anim_particle(bank);
            ASSERT_NE(p, nullptr) << bank;
            EXPECT_GT(p->num_bitmaps, 0);
            EXPECT_EQ(bitmap_color_depth(p->bitmaps[0]), 8);
        }
        for (BITMAP *b : Ast)
            ASSERT_NE(b, nullptr);
        EXPECT_EQ(bitmap_color_depth(PlayerBitmap[0]), depth);
        EXPECT_EQ(read_unpacked("data/colormap.bin", true).size(), 294912u);
        clear_particles();
        free_loaded_images();
        UnloadData();
    }
}

}  // namespace
