// Weapons: the weapon-file reader as a table of small files, images and sounds
// named as files or "datafile#object", the palette during the read, firing
// (the worked example and the slot rules) and the accessors.
#include "weapon.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "data.h"
#include "data_fixture.h"
#include "datwriter.h"
#include "play_field.h"
#include "sfx_log.h"
#include "special_file.h"

namespace {

struct Case {
    const char *what;
    std::string text;
    std::function<void(WEAPON *)> check;  // NULL: the file gives no weapon
};

void run_cases(const Case *cases, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        write_file("data/test.wpn", c.text);
        WEAPON *w = load_weapon("data/test.wpn");
        if (!c.check) {
            EXPECT_EQ(w, nullptr);
        } else {
            ASSERT_NE(w, nullptr);
            c.check(w);
        }
        destroy_weapon(w);
    }
}

CANNON *only_cannon(WEAPON *w)
{
    EXPECT_EQ(w->num_cannons, 1);
    return w->num_cannons > 0 ? w->cannons[0] : nullptr;
}

TEST(LoadWeapon, Sections)
{
    ScratchDir dir;
    const Case cases[] = {
        {"two [Weapon] sections give the second",
         "[Weapon]\nShotDelay=5\nAmmo=4\n[Cannon]\nLife=3\n[Weapon]\nCoord=1.5 -2\n[Cannon]\nLife=7\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->shot_delay, 0);
             EXPECT_EQ(w->ammo, 0);
             EXPECT_FLOAT_EQ(w->coord_x, 1.5f);
             EXPECT_FLOAT_EQ(w->coord_y, -2.0f);
             CANNON *c = only_cannon(w);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->life, 7);
             EXPECT_FLOAT_EQ(c->coord_x, 0.0f);
         }},
        {"lines before [Weapon] change nothing",
         "Ammo=5\n[Cannon]\nLife=3\nCoord=4 4\n[Weapon]\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->ammo, 0);
             EXPECT_EQ(w->num_cannons, 0);
             EXPECT_FLOAT_EQ(w->coord_x, 0.0f);
         }},
        {"no [Weapon] line", "[Cannon]\nAmmo=5\n", nullptr},
        {"section line with a trailing blank", "[Weapon] \nAmmo=5\n", nullptr},
        {"section line in other letter case", "[weapon]\nAmmo=5\n", nullptr},
        {"[Cannon] with a trailing blank is no cannon", "[Weapon]\n[Cannon] \nLife=5\n",
         [](WEAPON *w) { EXPECT_EQ(w->num_cannons, 0); }},
        {"cannon settings without a cannon are ignored", "[Weapon]\nLife=5\nVelocity=1 2\nAlpha=9\nAmmo=2\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->num_cannons, 0);
             EXPECT_EQ(w->ammo, 2);
         }},
        {"weapon settings after a cannon, Coord to the cannon",
         "[Weapon]\nCoord=0.5 0.25\n[Cannon]\nShotDelay=9\nCoord=1 2\nAmmo=-1\n[Cannon]\nCoord=3 4\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->shot_delay, 9);
             EXPECT_EQ(w->ammo, -1);
             EXPECT_FLOAT_EQ(w->coord_x, 0.5f);
             EXPECT_FLOAT_EQ(w->coord_y, 0.25f);
             ASSERT_EQ(w->num_cannons, 2);
             EXPECT_FLOAT_EQ(w->cannons[0]->coord_y, 2.0f);
             EXPECT_FLOAT_EQ(w->cannons[1]->coord_x, 3.0f);
         }},
        {"a [Weapon] without cannons", "# comment\n[Weapon]\nShotDelay=3\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->num_cannons, 0);
             EXPECT_EQ(w->shot_delay, 3);
         }},
        {"CR LF line ends", "[Weapon]\r\nAmmo=4\r\n[Cannon]\r\nLife=6\r\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->ammo, 4);
             ASSERT_NE(only_cannon(w), nullptr);
             EXPECT_EQ(w->cannons[0]->life, 6);
         }},
        {"last line without LF", "[Weapon]\nAmmo=4",
         [](WEAPON *w) { EXPECT_EQ(w->ammo, 4); }},
    };
    run_cases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(LoadWeapon, SettingValues)
{
    ScratchDir dir;
    const std::string cannon = "[Weapon]\n[Cannon]\n";
    const Case cases[] = {
        {"every setting",
         cannon + "Coord=0.5 1\nVelocity=-10 300.5\nAlpha=200\nAlphaSpeed=-3\nShotDelay=12\nLife=40\n"
                  "Ammo=25\nPower=2.25\nProperties=ALPHA\n",
         [](WEAPON *w) {
             CANNON *c = only_cannon(w);
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->coord_x, 0.5f);
             EXPECT_FLOAT_EQ(c->velocity_x, -10.0f);
             EXPECT_FLOAT_EQ(c->velocity_y, 300.5f);
             EXPECT_EQ(c->alpha, 200);
             EXPECT_EQ(c->alpha_speed, -3);
             EXPECT_EQ(w->shot_delay, 12);
             EXPECT_EQ(c->life, 40);
             EXPECT_EQ(w->ammo, 25);
             EXPECT_EQ(c->power, ftofix(2.25));
             EXPECT_EQ(c->properties, CANNON_ALPHA);
         }},
        {"hex, octal and text after a number", cannon + "Alpha=0x80\nLife=010\nAlphaSpeed=12 # twelve\n",
         [](WEAPON *w) {
             CANNON *c = only_cannon(w);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->alpha, 128);
             EXPECT_EQ(c->life, 8);
             EXPECT_EQ(c->alpha_speed, 12);
         }},
        {"Power 0.5 is one half in fixed point", cannon + "Power=0.5\n",
         [](WEAPON *w) { EXPECT_EQ(only_cannon(w)->power, 32768); }},
        {"blanks before the name or the '=' are not settings, after the '=' they are",
         "[Weapon]\n Coord=1 1\nCoord =2 2\nAmmo= 7\n[Cannon]\nLife=  5\n",
         [](WEAPON *w) {
             EXPECT_FLOAT_EQ(w->coord_x, 0.0f);
             EXPECT_EQ(w->ammo, 7);
             EXPECT_EQ(only_cannon(w)->life, 5);
         }},
        {"a value that does not convert is ignored", cannon + "Life=7\nLife=abc\nAmmo=\n",
         [](WEAPON *w) {
             EXPECT_EQ(only_cannon(w)->life, 7);
             EXPECT_EQ(w->ammo, 0);
         }},
        {"NaN is no number", cannon + "Power=2\nPower=nan\nVelocity=nan 5\n",
         [](WEAPON *w) {
             EXPECT_EQ(only_cannon(w)->power, itofix(2));
             EXPECT_FLOAT_EQ(only_cannon(w)->velocity_y, 0.0f);
         }},
        {"Properties: ALPHA among other words, not in lower case", cannon + "Properties=ALPHA;X\n",
         [](WEAPON *w) { EXPECT_EQ(only_cannon(w)->properties, CANNON_ALPHA); }},
        {"Properties: lower case sets nothing", cannon + "Properties=alpha X\tY\n",
         [](WEAPON *w) { EXPECT_EQ(only_cannon(w)->properties, 0); }},
        {"Properties lines add up", cannon + "Properties=X\nProperties=Y;ALPHA\n",
         [](WEAPON *w) { EXPECT_EQ(only_cannon(w)->properties, CANNON_ALPHA); }},
        {"no Ammo is 0", cannon,
         [](WEAPON *w) {
             EXPECT_EQ(w->ammo, 0);
             EXPECT_EQ(get_weapon_ammo(w), 0);
         }},
        {"negative Ammo is unlimited", cannon + "Ammo=-1\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->ammo, -1);
             EXPECT_EQ(get_weapon_ammo(w), 0);
         }},
        {"NumImages 0 or less gives no images", cannon + "NumImages=-2\n",
         [](WEAPON *w) {
             EXPECT_EQ(only_cannon(w)->num_images, 0);
             EXPECT_EQ(only_cannon(w)->images, nullptr);
         }},
    };
    run_cases(cases, sizeof(cases) / sizeof(cases[0]));
}

// Lines of 512 characters or more are skipped whole and reading goes on; the
// tail of a long line is never read as a line of its own.
TEST(LoadWeapon, OverlongLines)
{
    ScratchDir dir;
    const std::string pad(600, 'x');
    const Case cases[] = {
        {"a long comment, then a setting", "[Weapon]\n#" + pad + "\nAmmo=3\n",
         [](WEAPON *w) { EXPECT_EQ(w->ammo, 3); }},
        {"a long line whose tail looks like a setting",
         "[Weapon]\nJunk" + std::string(508, ' ') + "Ammo=9\nShotDelay=4\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->ammo, 0);
             EXPECT_EQ(w->shot_delay, 4);
         }},
        {"a setting longer than the buffer", "[Weapon]\nAmmo=5" + pad + "\nShotDelay=2\n",
         [](WEAPON *w) {
             EXPECT_EQ(w->ammo, 0);
             EXPECT_EQ(w->shot_delay, 2);
         }},
        {"over two buffers long", "[Weapon]\n#" + pad + pad + "\nAmmo=6\n",
         [](WEAPON *w) { EXPECT_EQ(w->ammo, 6); }},
        {"511 characters still fit", "[Weapon]\nAmmo=8" + std::string(505, ' ') + "\n",
         [](WEAPON *w) { EXPECT_EQ(w->ammo, 8); }},
        {"a long last line without LF", "[Weapon]\nAmmo=1\n#" + pad,
         [](WEAPON *w) { EXPECT_EQ(w->ammo, 1); }},
    };
    run_cases(cases, sizeof(cases) / sizeof(cases[0]));
}

TEST(LoadWeapon, OpeningTheFile)
{
    ScratchDir dir;
    EXPECT_EQ(load_weapon(nullptr), nullptr);
    EXPECT_EQ(load_weapon("data/none.wpn"), nullptr);
    // The library's packed format is read first.
    PACKFILE *f = pack_fopen("data/packed.wpn", "wp");
    ASSERT_NE(f, nullptr);
    const char text[] = "[Weapon]\nAmmo=11\n";
    pack_fwrite(text, static_cast<long>(std::strlen(text)), f);
    pack_fclose(f);
    WEAPON *w = load_weapon("data/packed.wpn");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ammo, 11);
    destroy_weapon(w);
    destroy_weapon(nullptr);
}

// Images and sounds from datafile objects and files, on a 32-bit display.
class WeaponMedia : public testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(pal_, TestPal, sizeof(PALETTE));
        GamePal = pal_;
        DatWriter d;
        BITMAP *dot = make_bitmap(24, 3, 5, makecol24(255, 0, 0));
        d.add_bitmap("DOT", dot);
        destroy_bitmap(dot);
        BITMAP *dot8 = make_bitmap(8, 4, 2, TEST_GREEN);
        d.add_bitmap("DOT8", dot8);
        destroy_bitmap(dot8);
        SAMPLE *s = create_sample(16, 0, 22050, 8);
        for (int i = 0; i < 8; i++)
            static_cast<unsigned short *>(s->data)[i] = static_cast<unsigned short>(1000 * i);
        d.add_sample("SND", s);
        destroy_sample(s);
        d.add_raw("RAW", "DATA", {1, 2, 3});
        ASSERT_TRUE(d.write("data/w.dat"));
        // A whole 2 x 2 RLE sprite of 8 bits: two rows of a run of two pixels.
        DatWriter rle;
        rle.add_raw("SPRITE", "RLE ", {0, 8, 0, 2, 0, 2, 0, 0, 0, 8, 2, 5, 5, 0, 2, 5, 5, 0});
        ASSERT_TRUE(rle.write("data/rle.dat"));
        std::string good = read_file("data/w.dat");
        write_file("data/cut.dat", good.substr(0, good.size() - 10));
        BITMAP *pic = make_bitmap(24, 6, 7, makecol24(0, 0, 255));
        ASSERT_EQ(save_bitmap("data/pic.bmp", pic, nullptr), 0);
        destroy_bitmap(pic);
        // Headers declaring sizes the library would try to allocate: a
        // picture 2^31 - 1 pixels wide, a sound of 2^31 bytes.
        std::string huge = read_file("data/pic.bmp");
        huge.replace(18, 4, "\xFF\xFF\xFF\x7F");
        write_file("data/huge.bmp", huge);
        write_file("data/huge.wav", std::string("RIFF\x24\0\0\x80WAVEfmt \x10\0\0\0\x01\0\x01\0\x22\x56\0\0"
                                                "\x22\x56\0\0\x01\0\x08\0data\0\0\0\x80", 44) + "abcd");
    }
    void TearDown() override { GamePal = nullptr; }

    ScratchDir dir_;
    FakeScreen fake_{32};
    PALETTE pal_;
};

TEST_F(WeaponMedia, ImagesByName)
{
    write_file("data/test.wpn",
               "[Weapon]\n[Cannon]\nImages=data/pic.bmp\nNumImages=8\n"
               "Images=data/w.dat#DOT;data/pic.bmp data/w.dat#RAW\tdata/missing.dat#DOT;data/cut.dat#DOT "
               "data/rle.dat#SPRITE\n");
    WEAPON *w = load_weapon("data/test.wpn");
    ASSERT_NE(w, nullptr);
    CANNON *c = only_cannon(w);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->num_images, 8);
    ASSERT_NE(c->images[0], nullptr);
    EXPECT_EQ(c->images[0]->w, 3);
    EXPECT_EQ(bitmap_color_depth(c->images[0]), 32);
    EXPECT_EQ(getpixel(c->images[0], 0, 0), bitmap_mask_color(c->images[0]));
    EXPECT_EQ(getpixel(c->images[0], 1, 0), makecol32(255, 0, 0));
    ASSERT_NE(c->images[1], nullptr);  // a plain image file
    EXPECT_EQ(c->images[1]->w, 6);
    EXPECT_EQ(c->images[2], nullptr);  // another type, and no such file
    EXPECT_EQ(c->images[3], nullptr);  // datafile missing
    EXPECT_EQ(c->images[4], nullptr);  // damaged datafile: refused, not loaded
    EXPECT_EQ(c->images[5], nullptr);  // an RLE sprite: refused by the checker
    EXPECT_EQ(c->images[6], nullptr);  // no name for these two
    EXPECT_EQ(c->images[7], nullptr);
    destroy_weapon(w);

    write_file("data/test.wpn", "[Weapon]\n[Cannon]\nNumImages=2\nImages=data/w.dat#DOT\n");
    w = load_weapon("data/test.wpn");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->cannons[0]->num_images, 2);
    EXPECT_NE(w->cannons[0]->images[0], nullptr);
    EXPECT_EQ(w->cannons[0]->images[1], nullptr);
    destroy_weapon(w);

    // A plain picture is read only after its header passed the checker.
    write_file("data/test.wpn", "[Weapon]\n[Cannon]\nNumImages=2\nImages=data/huge.bmp;data/pic.bmp\n");
    w = load_weapon("data/test.wpn");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cannons[0]->images[0], nullptr);
    EXPECT_NE(w->cannons[0]->images[1], nullptr);
    destroy_weapon(w);
}

// The image array's size: any count a line of names could fill is taken as it
// stands; larger ones, which would only ask for memory no name can use, give
// no images at all.
TEST_F(WeaponMedia, ImageCounts)
{
    write_file("d", read_file("data/w.dat"));  // a short name: "d#DOT"
    const std::string one = "Images=data/w.dat#DOT\n";
    // The farthest entry a full line can name with "d#DOT": 511 characters.
    const int far = MAX_CANNON_IMAGES - 5;
    const std::string limit = std::to_string(MAX_CANNON_IMAGES);
    const std::string above = std::to_string(MAX_CANNON_IMAGES + 1);
    const std::string full = "Images=" + std::string(far, ';') + "d#DOT\n";
    ASSERT_EQ(full.size(), 512u);
    const struct {
        std::string count;
        const std::string &names;
        int num_images;
        int with_image;  // the one entry holding an image, -1 for none
    } cases[] = {
        {"0", one, 0, -1},
        {"-1", one, 0, -1},
        {"1", one, 1, 0},
        {"2", one, 2, 0},
        {limit, one, MAX_CANNON_IMAGES, 0},
        {limit, full, MAX_CANNON_IMAGES, far},
        {above, one, 0, -1},
        {above, full, 0, -1},
        {"2000000000", one, 0, -1},
        {"2147483647", one, 0, -1},
    };
    // 511 characters less the key.
    ASSERT_EQ(MAX_CANNON_IMAGES, 504);
    for (const auto &c : cases) {
        SCOPED_TRACE("NumImages=" + c.count + (&c.names == &full ? ", a full line of names" : ""));
        write_file("data/test.wpn", "[Weapon]\n[Cannon]\nNumImages=" + c.count + "\n" + c.names);
        WEAPON *w = load_weapon("data/test.wpn");
        ASSERT_NE(w, nullptr);
        CANNON *cannon = only_cannon(w);
        ASSERT_NE(cannon, nullptr);
        EXPECT_EQ(cannon->num_images, c.num_images);
        EXPECT_EQ(cannon->images == nullptr, c.num_images == 0);
        for (int k = 0; k < cannon->num_images; k++)
            EXPECT_EQ(cannon->images[k] != nullptr, k == c.with_image) << "entry " << k;
        destroy_weapon(w);
    }
}

// While the file is open, palette entry 0 is magenta, the mask colour of true
// colour, so an 8-bit image's mask pixels stay masked; afterwards it is black.
TEST_F(WeaponMedia, PaletteDuringTheRead)
{
    for (int conversion : {COLORCONV_NONE, COLORCONV_TOTAL}) {
        SCOPED_TRACE(conversion);
        set_color_conversion(conversion);
        pal_[0].r = 10;
        pal_[0].g = 20;
        pal_[0].b = 30;
        write_file("data/test.wpn", "[Weapon]\n[Cannon]\nNumImages=1\nImages=data/w.dat#DOT8\n");
        WEAPON *w = load_weapon("data/test.wpn");
        ASSERT_NE(w, nullptr);
        BITMAP *img = w->cannons[0]->images[0];
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(getpixel(img, 0, 0), bitmap_mask_color(img));
        EXPECT_EQ(getpixel(img, 1, 0), makecol32(0, 255, 0));
        EXPECT_EQ(pal_[0].r + pal_[0].g + pal_[0].b, 0);
        destroy_weapon(w);
    }
}

TEST_F(WeaponMedia, Sounds)
{
    DATAFILE *orig = load_datafile_object("data/w.dat", "SND");
    ASSERT_NE(orig, nullptr);
    SAMPLE *o = static_cast<SAMPLE *>(orig->dat);
    write_file("data/test.wpn", "[Weapon]\nSound=data/w.dat#SND\n");
    WEAPON *w = load_weapon("data/test.wpn");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->sound, nullptr);
    EXPECT_EQ(w->sound->bits, 16);
    EXPECT_EQ(w->sound->stereo, 0);
    EXPECT_EQ(w->sound->freq, 22050);
    EXPECT_EQ(w->sound->len, 8u);
    EXPECT_EQ(std::memcmp(w->sound->data, o->data, 16), 0);
    destroy_weapon(w);
    unload_datafile_object(orig);

    for (const char *name : {"data/w.dat#DOT", "data/cut.dat#SND", "data/none.wav", "data/w.dat#NOPE", "data/huge.wav"}) {
        SCOPED_TRACE(name);
        write_file("data/test.wpn", std::string("[Weapon]\nSound=") + name + "\n");
        w = load_weapon("data/test.wpn");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->sound, nullptr);
        destroy_weapon(w);
    }
}

// A FIFO, a device or a directory in place of a weapon file, of the datafile
// or of a plain picture or sound it names: no weapon, or an empty entry, and
// the special file never opened. The real weapon file loads.
TEST_F(WeaponMedia, SpecialFiles)
{
    write_file("data/w.wpn", "[Weapon]\n[Cannon]\n");
    write_file("data/names.wpn", "[Weapon]\nSound=data/s.wav\n[Cannon]\nNumImages=3\n"
                                 "Images=data/s.bmp;data/s.dat#DOT;data/pic.bmp\n");
    write_file("data/s.wav", read_file("data/huge.wav"));  // a name that is no sound either
    WEAPON *real = load_weapon("data/w.wpn");
    EXPECT_NE(real, nullptr);
    destroy_weapon(real);
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        {
            SpecialFile special("data/w.wpn", kind);
            EXPECT_EQ(load_weapon("data/w.wpn"), nullptr);
            EXPECT_EQ(special.opened(), 0);
        }
        for (const char *name : {"data/s.wav", "data/s.bmp", "data/s.dat"}) {
            SCOPED_TRACE(name);
            SpecialFile special(name, kind);
            WEAPON *w = load_weapon("data/names.wpn");
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->sound, nullptr);
            CANNON *c = only_cannon(w);
            ASSERT_NE(c, nullptr);
            ASSERT_EQ(c->num_images, 3);
            EXPECT_EQ(c->images[0], nullptr);
            EXPECT_EQ(c->images[1], nullptr);
            EXPECT_NE(c->images[2], nullptr);
            destroy_weapon(w);
            EXPECT_EQ(special.opened(), 0);
        }
    }
}

// The size bound: a weapon file of WEAPON_FILE_MAX_BYTES is read, one byte
// more is not.
TEST_F(WeaponMedia, FileSizeBound)
{
    for (long size : {WEAPON_FILE_MAX_BYTES, WEAPON_FILE_MAX_BYTES + 1}) {
        SCOPED_TRACE(size);
        std::string text = "[Weapon]\nAmmo=7\n";
        text += std::string(static_cast<size_t>(size) - text.size(), '\n');
        write_file("data/big.wpn", text);
        WEAPON *w = load_weapon("data/big.wpn");
        EXPECT_EQ(w != nullptr, size == WEAPON_FILE_MAX_BYTES);
        destroy_weapon(w);
    }
}

// Firing: a weapon with one cannon, or the one given.
class WeaponFire : public testing::Test {
protected:
    void SetUp() override
    {
        frame_ = create_bitmap_ex(32, 10, 20);
        image_ = create_bitmap_ex(32, 2, 4);
        weapon_ = create_weapon();
        weapon_->shot_delay = 15;
        cannon_ = static_cast<CANNON *>(calloc(1, sizeof(CANNON)));
        cannon_->coord_y = 1;
        cannon_->velocity_y = 300;
        cannon_->life = 50;
        cannon_->power = ftofix(1.5);
        cannon_->alpha = 200;
        cannon_->alpha_speed = -4;
        weapon_->cannons = static_cast<CANNON **>(calloc(1, sizeof(CANNON *)));
        weapon_->cannons[0] = cannon_;
        weapon_->num_cannons = 1;
        ship_ = create_particle();
        add_particle_bitmap(ship_, frame_);
        set_particle_coord(ship_, 100, 100);
        set_particle_velocity(ship_, 10, 0);
        slot_ = {weapon_, 0, 5};
    }
    void TearDown() override
    {
        clear_particles();
        destroy_weapon(weapon_);
        destroy_bitmap(frame_);
        destroy_bitmap(image_);
    }
    // The bullet fired last: the particle list's last entry.
    PARTICLE *last_particle() { return Particle[NumParticles - 1]; }

    BITMAP *frame_, *image_;
    WEAPON *weapon_;
    CANNON *cannon_;
    PARTICLE *ship_;
    SHIP_WEAPON slot_;
};

TEST_F(WeaponFire, WorkedExample)
{
    weapon_->sound = create_sample(8, 0, 11025, 16);
    SfxLog sounds;
    weapon_fire(&slot_, ship_);
    EXPECT_EQ(sounds.calls, (std::vector<SFX_CALL>{{SFX_PLAY, weapon_->sound, 255, 128, 1000, 0}}));
    ASSERT_EQ(NumParticles, 2);
    PARTICLE *b = last_particle();
    EXPECT_NEAR(b->x, 100.0f, 1e-3);
    EXPECT_NEAR(b->y, 90.0f, 1e-3);
    EXPECT_NEAR(b->vx, 10.0f, 1e-3);
    EXPECT_NEAR(b->vy, -300.0f, 1e-3);
    EXPECT_NEAR(fixtof(b->angle), 256.0, 0.01);
    EXPECT_EQ(b->property, PARTICLE_WRAP | PARTICLE_LIFE | PARTICLE_ROTATE | PARTICLE_COLLIDE);
    EXPECT_EQ(b->property, 0x33);
    EXPECT_EQ(b->life, 50);
    EXPECT_EQ(b->alpha, 200);
    EXPECT_EQ(b->alpha_speed, -4);
    EXPECT_EQ(b->type, PTYPE_BULLET);
    EXPECT_EQ(b->power, ftofix(1.5));
    EXPECT_EQ(b->owner, ship_);
    EXPECT_EQ(b->num_bitmaps, 0);  // the cannon has no images
    EXPECT_EQ(slot_.next_shot_delay, 15);
    EXPECT_EQ(slot_.ammo, 4);
}

// Turned with the ship: a quarter turn to the right shoots to the right.
TEST_F(WeaponFire, TurnsWithTheShooter)
{
    set_particle_angle(ship_, 1.5707963f);
    set_particle_velocity(ship_, 0, 0);
    weapon_fire(&slot_, ship_);
    PARTICLE *b = last_particle();
    EXPECT_NEAR(b->x, 110.0f, 0.01);
    EXPECT_NEAR(b->y, 100.0f, 0.01);
    EXPECT_NEAR(b->vx, 300.0f, 0.1);
    EXPECT_NEAR(b->vy, 0.0f, 0.1);
}

TEST_F(WeaponFire, SlotAndCannonRules)
{
    // Additive cannon with an image: 0x3f and the borrowed first image.
    cannon_->properties = CANNON_ALPHA;
    cannon_->images = static_cast<BITMAP **>(calloc(1, sizeof(BITMAP *)));
    cannon_->images[0] = create_bitmap_ex(32, 2, 4);
    cannon_->num_images = 1;
    weapon_fire(&slot_, ship_);
    EXPECT_EQ(last_particle()->property, 0x3f);
    ASSERT_EQ(last_particle()->num_bitmaps, 1);
    EXPECT_EQ(last_particle()->bitmaps[0], cannon_->images[0]);

    // Unlimited ammo stays unlimited.
    slot_.ammo = -1;
    weapon_fire(&slot_, ship_);
    EXPECT_EQ(slot_.ammo, -1);

    // Used up: nothing happens.
    int before = NumParticles;
    slot_ = {weapon_, 3, 0};
    weapon_fire(&slot_, ship_);
    EXPECT_EQ(NumParticles, before);
    EXPECT_EQ(slot_.next_shot_delay, 3);
    weapon_fire(nullptr, ship_);
    SHIP_WEAPON empty = {nullptr, 0, 5};
    weapon_fire(&empty, ship_);
    EXPECT_EQ(NumParticles, before);

    // A frame beyond the loop end leaves the shooter without a current frame:
    // its frames' height no longer counts, and the bullet starts at its centre.
    ship_->frame = itofix(1);
    slot_ = {weapon_, 0, 2};
    weapon_fire(&slot_, ship_);
    EXPECT_NEAR(last_particle()->x, 100.0f, 1e-4);
    EXPECT_NEAR(last_particle()->y, 100.0f, 1e-4);
    ship_->frame = 0;

    // No frame on the shooter: the bullet starts at its centre.
    remove_particle_bitmaps(ship_);
    slot_ = {weapon_, 0, 2};
    weapon_fire(&slot_, ship_);
    EXPECT_NEAR(last_particle()->x, 100.0f, 1e-4);
    EXPECT_NEAR(last_particle()->y, 100.0f, 1e-4);
}

TEST_F(WeaponFire, WeaponWithoutCannons)
{
    weapon_->num_cannons = 0;
    slot_ = {weapon_, 7, 3};
    weapon_fire(&slot_, ship_);
    EXPECT_EQ(NumParticles, 1);
    EXPECT_EQ(slot_.next_shot_delay, 7);
    EXPECT_EQ(slot_.ammo, 2);
    weapon_->num_cannons = 1;
}

TEST(WeaponAccessors, SlotsAndNull)
{
    SHIP_WEAPON s = {nullptr, 0, -1};
    set_weapon_next_shot_delay(&s, 12);
    EXPECT_EQ(get_weapon_next_shot_delay(&s), 12);
    EXPECT_EQ(get_ship_weapon_ammo(&s), 0);
    s.ammo = 6;
    EXPECT_EQ(get_ship_weapon_ammo(&s), 6);
    set_weapon_next_shot_delay(nullptr, 3);
    EXPECT_EQ(get_weapon_next_shot_delay(nullptr), 0);
    EXPECT_EQ(get_ship_weapon_ammo(nullptr), 0);
    EXPECT_EQ(get_weapon_ammo(nullptr), 0);
}

}  // namespace

namespace {

// Every number of a weapon file is clamped into its range as it is read: each
// edge of a range is kept, and the next value beyond it, as well as hostile
// ones (infinities, huge exponents, the limits of an int), lands on the edge.
TEST(LoadWeapon, NumbersAreClampedIntoTheirRanges)
{
    ScratchDir dir;
    using Read = double (*)(const WEAPON *);
    const Read cx = [](const WEAPON *w) { return double(w->cannons[0]->coord_x); };
    const Read cy = [](const WEAPON *w) { return double(w->cannons[0]->coord_y); };
    const Read wx = [](const WEAPON *w) { return double(w->coord_x); };
    const Read wy = [](const WEAPON *w) { return double(w->coord_y); };
    const Read vx = [](const WEAPON *w) { return double(w->cannons[0]->velocity_x); };
    const Read vy = [](const WEAPON *w) { return double(w->cannons[0]->velocity_y); };
    const Read alpha = [](const WEAPON *w) { return double(w->cannons[0]->alpha); };
    const Read alpha_speed = [](const WEAPON *w) { return double(w->cannons[0]->alpha_speed); };
    const Read life = [](const WEAPON *w) { return double(w->cannons[0]->life); };
    const Read power = [](const WEAPON *w) { return double(w->cannons[0]->power); };
    const Read shot_delay = [](const WEAPON *w) { return double(w->shot_delay); };
    const Read ammo = [](const WEAPON *w) { return double(w->ammo); };
    const struct {
        const char *line;
        Read read;
        double want;
    } cases[] = {
        {"Coord=64 0", cx, 64},
        {"Coord=64.01 0", cx, 64},
        {"Coord=1e30 1e30", cx, 64},
        {"Coord=0 -64", cy, -64},
        {"Coord=0 -64.01", cy, -64},
        {"Coord=0 -inf", cy, -64},
        {"Velocity=64000 0", vx, 64000},
        {"Velocity=64001 0", vx, 64000},
        {"Velocity=-inf 0", vx, -64000},
        {"Velocity=0 -64000", vy, -64000},
        {"Velocity=0 1e30", vy, 64000},
        {"Velocity=0 inf", vy, 64000},
        {"Alpha=100000", alpha, 100000},
        {"Alpha=100001", alpha, 100000},
        {"Alpha=-100000", alpha, -100000},
        {"Alpha=-100001", alpha, -100000},
        {"Alpha=-99999999999", alpha, -100000},
        {"AlphaSpeed=1000", alpha_speed, 1000},
        {"AlphaSpeed=1001", alpha_speed, 1000},
        {"AlphaSpeed=2147483647", alpha_speed, 1000},
        {"AlphaSpeed=-1000", alpha_speed, -1000},
        {"AlphaSpeed=-1001", alpha_speed, -1000},
        {"Life=1000", life, 1000},
        {"Life=1001", life, 1000},
        {"Life=99999999999", life, 1000},
        {"Life=0", life, 0},
        {"Life=-1", life, 0},
        {"Life=-2147483648", life, 0},
        {"Power=100", power, 100 * 65536},
        {"Power=100.01", power, 100 * 65536},
        {"Power=inf", power, 100 * 65536},
        {"Power=0", power, 0},
        {"Power=-0.01", power, 0},
        {"Power=-1e30", power, 0},
        {"ShotDelay=60000", shot_delay, 60000},
        {"ShotDelay=60001", shot_delay, 60000},
        {"ShotDelay=-1", shot_delay, -1},
        {"ShotDelay=-2", shot_delay, -1},
        {"ShotDelay=-2147483648", shot_delay, -1},
        {"Ammo=1000000", ammo, 1000000},
        {"Ammo=1000001", ammo, 1000000},
        {"Ammo=-1", ammo, -1},
        {"Ammo=-2147483648", ammo, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        write_file("data/test.wpn", std::string("[Weapon]\n[Cannon]\n") + c.line + "\n");
        WEAPON *w = load_weapon("data/test.wpn");
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->num_cannons, 1);
        EXPECT_EQ(c.read(w), c.want);
        destroy_weapon(w);
    }
    // The weapon's own offset has the same range as a cannon's.
    write_file("data/test.wpn", "[Weapon]\nCoord=-1e30 65\n");
    WEAPON *w = load_weapon("data/test.wpn");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(wx(w), -64);
    EXPECT_EQ(wy(w), 64);
    destroy_weapon(w);

    // So is the number of cannons, from none to three: each cannon past the
    // third is read and dropped, and what it sets reaches nothing.
    const std::string cannon = "[Cannon]\nLife=5\nNumImages=1\n";
    const std::string extra = "[Cannon]\nLife=9\nCoord=7 7\nNumImages=2\nShotDelay=4\n";
    std::string many;
    for (int k = 3; k < 256; k++)
        many += extra;
    const struct {
        const char *what;
        std::string cannons;
        int want;
        int shot_delay;  // set in the dropped cannons' part
    } counts[] = {
        {"none", "", 0, 0},
        {"three", cannon + cannon + cannon, 3, 0},
        {"four", cannon + cannon + cannon + extra, 3, 4},
        {"256", cannon + cannon + cannon + many, 3, 4},
    };
    for (const auto &c : counts) {
        SCOPED_TRACE(c.what);
        write_file("data/test.wpn", "[Weapon]\n" + c.cannons);
        w = load_weapon("data/test.wpn");
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(w->num_cannons, c.want);
        for (int k = 0; k < w->num_cannons; k++) {
            EXPECT_EQ(w->cannons[k]->life, 5);
            EXPECT_EQ(w->cannons[k]->num_images, 1);
            EXPECT_FLOAT_EQ(w->cannons[k]->coord_x, 0.0f);
        }
        EXPECT_EQ(wx(w), 0) << "a dropped cannon's Coord is its own";
        // Weapon settings still apply wherever they stand.
        EXPECT_EQ(shot_delay(w), c.shot_delay);
        destroy_weapon(w);
    }
}

// The image of the bullets the played weapons fire, in a datafile.
class WeaponPlay : public testing::Test {
protected:
    void SetUp() override
    {
        DatWriter d;
        BITMAP *dot = make_bitmap(24, 5, 9, makecol24(255, 200, 0));
        rectfill(dot, 1, 1, 3, 7, makecol24(255, 200, 0));
        d.add_bitmap("DOT", dot);
        destroy_bitmap(dot);
        ASSERT_TRUE(d.write("data/w.dat"));
        clear_particles();
    }
    void TearDown() override
    {
        play_field_stop();
        clear_particles();
    }
    ScratchDir dir_;
};

// Weapons at the edges of every range and with hostile numbers, fired by both
// ships among asteroids for two seconds of game time, in 8- and 32-bit
// colour: the numbers reach motion and wrapping, rotated and additive drawing,
// fading, the life countdown, damage, dust and the shot delay. Every particle
// stays finite and on the playfield; the sanitizer build stops at any
// overflow or out-of-range conversion, and a wrap that loops never ends.
TEST_F(WeaponPlay, HostileNumbersPlaySafely)
{
    const std::string base = "[Weapon]\nAmmo=-1\nShotDelay=5\n[Cannon]\nCoord=0 1\nVelocity=0 300\nLife=150\n"
                             "Power=1\nNumImages=1\nImages=data/w.dat#DOT\n";
    const char *const extras[] = {
        "Velocity=0 1e30\n",
        "Velocity=0 inf\n",
        "Coord=1e30 1e30\n",
        "AlphaSpeed=2147483647\nProperties=ALPHA\n",
        "Life=-2147483648\n",
        "Power=-1e30\n",
        "Power=inf\n",
        "ShotDelay=-2147483648\n",
        "Coord=64 64\nVelocity=64000 64000\nAlpha=100000\nAlphaSpeed=1000\nLife=1000\nPower=100\n"
        "ShotDelay=60000\nAmmo=1000000\nProperties=ALPHA\n",
        "Coord=-64 -64\nVelocity=-64000 -64000\nAlpha=-100000\nAlphaSpeed=-1000\nLife=0\nPower=0\n"
        "ShotDelay=-1\nProperties=ALPHA\n",
        "[Weapon]\nCoord=-1e30 1e30\nShotDelay=0\nAmmo=-1\n[Cannon]\nCoord=-inf inf\nVelocity=-1e30 -inf\n"
        "Alpha=2147483647\nAlphaSpeed=-2147483648\nLife=2147483647\nPower=3e38\nNumImages=1\n"
        "Images=data/w.dat#DOT\nProperties=ALPHA\n",
    };
    for (int depth : {8, 32}) {
        for (const char *extra : extras) {
            SCOPED_TRACE(std::string(extra) + " in " + std::to_string(depth) + " bits");
            play_field_start(depth);
            write_file("data/test.wpn", base + extra);
            WEAPON *w = load_weapon("data/test.wpn");
            ASSERT_NE(w, nullptr);
            play_field_arm(0, w);
            play_field_arm(1, w);
            int most_bullets = 0;
            for (int t = 0; t < 200; t++) {
                play_field_ticks(1);
                int bullets = 0;
                for (int i = 0; i < NumParticles; i++) {
                    const PARTICLE *p = Particle[i];
                    // A shot is drawn once where it starts before it first moves.
                    ASSERT_TRUE(std::fabs(p->x) < 100000 && std::fabs(p->y) < 100000) << "tick " << t;
                    bullets += p->type == PTYPE_BULLET;
                }
                most_bullets = std::max(most_bullets, bullets);
            }
            EXPECT_GT(most_bullets, 0);
            move_particles(0);
            int bullets = 0;
            for (int i = 0; i < NumParticles; i++) {
                const PARTICLE *p = Particle[i];
                if (p->property & PARTICLE_WRAP) {
                    EXPECT_TRUE(p->x >= 0 && p->x <= 640 && p->y >= 0 && p->y <= 480) << p->x << ", " << p->y;
                }
                bullets += p->type == PTYPE_BULLET;
            }
            const bool dies = std::string(extra).find("Life=-") != std::string::npos ||
                              std::string(extra).find("Life=0") != std::string::npos;
            if (dies) {
                EXPECT_EQ(bullets, 0) << "a life of 0 or less ends at the first move";
            }
            play_field_stop();
            destroy_weapon(w);
            if (HasFatalFailure())
                return;
        }
    }
}

// The longest-lived bullet fading at the fastest speed from the highest alpha
// reaches the end of its life with an alpha an int holds.
TEST_F(WeaponPlay, TheLongestFadeStaysInAnInt)
{
    write_file("data/test.wpn",
               "[Weapon]\nAmmo=-1\n[Cannon]\nAlpha=100000\nAlphaSpeed=1000\nLife=1000\nProperties=ALPHA\n");
    WEAPON *w = load_weapon("data/test.wpn");
    ASSERT_NE(w, nullptr);
    PARTICLE *ship = create_particle();
    SHIP_WEAPON slot = {w, 0, -1};
    weapon_fire(&slot, ship);
    ASSERT_EQ(NumParticles, 2);
    PARTICLE *b = Particle[1];
    for (int t = 0; t < 999; t++)
        move_particles(0);
    ASSERT_EQ(NumParticles, 2);
    EXPECT_EQ(b->life, 1);
    EXPECT_EQ(b->alpha, 100000 + 999 * 1000);
    move_particles(0);
    EXPECT_EQ(NumParticles, 1);
    clear_particles();
    destroy_weapon(w);
}

}  // namespace
