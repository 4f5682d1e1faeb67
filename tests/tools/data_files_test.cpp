// The generated data files hold what the two games read from them: the
// objects in the order and types the programs index, pictures of the sizes
// their code implies and masked in every colour depth, a font that fits the
// menus and the display, weapons that form the ladder, clean sounds, and the
// same bytes from every run of the generator.
#include <allegro.h>
#include <gtest/gtest.h>

#include "datcheck.h"
#include "temp_dir.h"
#include "weapon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string Bin = RUVO_BIN_DIR_PATH;

std::string run(const std::string &cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
    if (!p)
        return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p.get()))
        out += buf;
    return out;
}

std::string read_file(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct Loaded {
    DATAFILE *dat = nullptr;
    explicit Loaded(const std::string &path)
    {
        // Exactly as stored: no conversion to the current depth.
        set_color_conversion(COLORCONV_NONE);
        dat = load_datafile(path.c_str());
    }
    ~Loaded()
    {
        if (dat)
            unload_datafile(dat);
    }
    int count() const
    {
        int n = 0;
        while (dat && dat[n].type != DAT_END)
            n++;
        return n;
    }
    BITMAP *bmp(int i) const { return static_cast<BITMAP *>(dat[i].dat); }
};

// Object types by index of every datafile, as the programs read them.
constexpr int B = DAT_BITMAP, S = DAT_SAMPLE, F = DAT_FONT, P = DAT_PALETTE, D = DAT_ID('D', 'A', 'T', 'A'),
              A = DAT_ID('A', 'N', 'I', 'M');
const std::vector<int> BankTypes = {A, B, B, B, B, B, B, B, B};
const std::map<std::string, std::vector<int>> Tables = {
    {"lander.dat", {B, B, D, D, D, B, B, B, B, B, B, B, B}},
    {"data/demo.dat", {B, B, B, S, B, F, B, S, P, D, D, D, D, S, B, B, D, B, S}},
    {"data/health.dat", BankTypes},
    {"data/rapid.dat", BankTypes},
    {"data/laser.dat", BankTypes},
    {"data/weapons.dat", {B, B, B, B, B, S, S, S, S, S}},
};

std::string type_text(int t)
{
    const char s[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
    return s;
}

// The sprites the asteroid game converts with its palette, with their files.
std::vector<std::pair<std::string, int>> shooter_sprites()
{
    std::vector<std::pair<std::string, int>> list;
    for (int i : {0, 1, 2, 4, 6, 14, 15, 17})
        list.push_back({"data/demo.dat", i});
    for (const char *bank : {"data/health.dat", "data/rapid.dat", "data/laser.dat"})
        for (int i = 1; i <= 8; i++)
            list.push_back({bank, i});
    for (int i = 0; i < 5; i++)
        list.push_back({"data/weapons.dat", i});
    return list;
}

// The game palette's 8-bit colour table as the game builds it: magenta forced
// to index 0, the 8-bit mask.
struct GameColours {
    Loaded demo{Bin + "/data/demo.dat"};
    const RGB *pal = demo.dat ? static_cast<const RGB *>(demo.dat[8].dat) : nullptr;
    std::unique_ptr<RGB_MAP> table = std::make_unique<RGB_MAP>();
    GameColours()
    {
        if (pal) {
            create_rgb_table(table.get(), pal, nullptr);
            table->data[31][0][31] = 0;
        }
    }
    int index(int c24) const { return table->data[getr24(c24) >> 3][getg24(c24) >> 3][getb24(c24) >> 3]; }
};

}  // namespace

TEST(DataFiles, DatListsEveryObjectInTableOrder)
{
    for (const auto &[file, types] : Tables) {
        SCOPED_TRACE(file);
        const std::string out = run("dat -l '" + Bin + "/" + file + "' 2>&1");
        std::vector<std::string> listed;
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line))
            if (line.rfind("- ", 0) == 0)
                listed.push_back(line.substr(2, 4));
        ASSERT_EQ(listed.size(), types.size()) << out;
        for (size_t i = 0; i < types.size(); i++)
            EXPECT_EQ(listed[i], type_text(types[i])) << "object " << i;
    }
}

TEST(DataFiles, PassTheCheckerAndLoadWithTheirTypes)
{
    for (const auto &[file, types] : Tables) {
        SCOPED_TRACE(file);
        const std::string path = Bin + "/" + file;
        ASSERT_EQ(datcheck_file(path.c_str(), types.data(), int(types.size())), DATCHECK_OK) << datcheck_reason();
        // Shipped uncompressed, and carrying no dates or grabber information.
        const std::string raw = read_file(path);
        EXPECT_EQ(raw.substr(0, 4), "slh.");
        for (size_t at = raw.find("prop"); at != std::string::npos; at = raw.find("prop", at + 4))
            if (raw.compare(at + 4, 4, "DATE") == 0 || raw.compare(at + 4, 4, "ORIG") == 0)
                ADD_FAILURE() << "grabber property at byte " << at;
        Loaded l(path);
        ASSERT_NE(l.dat, nullptr);
        ASSERT_EQ(l.count(), int(types.size()));
        for (size_t i = 0; i < types.size(); i++)
            EXPECT_EQ(l.dat[i].type, types[i]) << "object " << i;
    }
}

TEST(DataFiles, ShooterPicturesHaveTheSizesTheGameNeeds)
{
    Loaded demo(Bin + "/data/demo.dat");
    ASSERT_NE(demo.dat, nullptr);
    for (int i = 0; i < 3; i++) {
        // Stored size about 48 to 64: the big copy is twice that, the small half.
        EXPECT_GE(demo.bmp(i)->w, 48);
        EXPECT_LE(demo.bmp(i)->w, 64);
        EXPECT_GE(demo.bmp(i)->h, 48);
        EXPECT_LE(demo.bmp(i)->h, 64);
    }
    // The menu writes a 32×8 logo in bullets from y 10 and the menu box starts at y 200.
    BITMAP *bullet = demo.bmp(4);
    EXPECT_LE(32 * bullet->w, 640);
    EXPECT_LT(10 + 8 * bullet->h, 200);
    // Both ships alike in size, centred on a square.
    EXPECT_EQ(demo.bmp(14)->w, demo.bmp(15)->w);
    EXPECT_EQ(demo.bmp(14)->h, demo.bmp(15)->h);
    EXPECT_EQ(demo.bmp(15)->w, demo.bmp(15)->h);
    const RGB *pal = static_cast<const RGB *>(demo.dat[8].dat);
    EXPECT_EQ(demo.dat[8].size, 256 * int(sizeof(RGB)));
    EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0);
    for (int i = 0; i < 256; i++) {
        EXPECT_LE(std::max({pal[i].r, pal[i].g, pal[i].b}), 63) << i;
        if (i > 0) {
            EXPECT_GT(pal[i].r + pal[i].g + pal[i].b, 0) << "only index 0 may be black: " << i;
        }
    }
    for (const char *bank : {"data/health.dat", "data/rapid.dat", "data/laser.dat"}) {
        Loaded l(Bin + "/" + bank);
        ASSERT_NE(l.dat, nullptr);
        for (int i = 2; i < l.count(); i++) {
            EXPECT_EQ(l.bmp(i)->w, l.bmp(1)->w) << bank << " frame " << i;
            EXPECT_EQ(l.bmp(i)->h, l.bmp(1)->h) << bank << " frame " << i;
        }
    }
}

// Without the ship's nose pointing up, the weapons' offsets and the bullets'
// angles would point the wrong way: the top row of each ship holds its tip,
// centred, and the ships differ in colour.
TEST(DataFiles, ShipsPointUpAndDifferInColour)
{
    Loaded demo(Bin + "/data/demo.dat");
    ASSERT_NE(demo.dat, nullptr);
    long sum[2][3] = {};
    for (int k = 0; k < 2; k++) {
        BITMAP *s = demo.bmp(14 + k);
        const int mask = bitmap_mask_color(s);
        int top = -1, left = s->w, right = -1;
        for (int y = 0; y < s->h && top < 0; y++)
            for (int x = 0; x < s->w; x++)
                if (getpixel(s, x, y) != mask) {
                    top = y;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_LE(top, 2);
        EXPECT_LE(right - left, 3) << "a narrow nose";
        EXPECT_NEAR((left + right) / 2.0, (s->w - 1) / 2.0, 1.0);
        for (int y = 0; y < s->h; y++)
            for (int x = 0; x < s->w; x++) {
                const int c = getpixel(s, x, y);
                if (c != mask) {
                    sum[k][0] += getr24(c);
                    sum[k][1] += getg24(c);
                    sum[k][2] += getb24(c);
                }
            }
    }
    // Player 2 (object 14) is warmer, player 1 (object 15) cooler.
    EXPECT_GT(sum[0][0], sum[0][2]);
    EXPECT_GT(sum[1][2], sum[1][0]);
}

TEST(DataFiles, LanderPicturesFitTheirPlaces)
{
    Loaded l(Bin + "/lander.dat");
    ASSERT_NE(l.dat, nullptr);
    struct Size {
        int index, w, h;
    };
    // Background, ship (its 11×14 body is what the ground test reads), portraits.
    for (const Size &s : {Size{0, 320, 240}, Size{9, 11, 14}, Size{10, 73, 100}, Size{11, 73, 100}}) {
        EXPECT_EQ(l.bmp(s.index)->w, s.w) << "object " << s.index;
        EXPECT_EQ(l.bmp(s.index)->h, s.h) << "object " << s.index;
    }
    // Main flame under the nozzle at x + 3, side flames 4 wide beside the hull.
    EXPECT_LE(l.bmp(5)->w, 5);
    EXPECT_LE(l.bmp(6)->w, 5);
    EXPECT_EQ(l.bmp(7)->w, 4);
    EXPECT_EQ(l.bmp(8)->w, 4);
    // The logo slides down from y -87, so it is hidden at the start, and stands
    // centred at x 87.
    EXPECT_LE(l.bmp(12)->h, 87);
    EXPECT_EQ(87 + l.bmp(12)->w, 320 - 87);
    for (int i : {1, 5, 6, 7, 8, 9, 12})
        EXPECT_EQ(bitmap_color_depth(l.bmp(i)), 24) << "true colour, masked by magenta: object " << i;
}

// The ground test counts any pixel of exactly (128, 0, 0) as ground: the
// landscape holds that colour only in the ground, which rises from the bottom
// edge in every column, with a flat pad; no sprite holds it at all.
TEST(DataFiles, LanderGroundColourOnlyInTheGround)
{
    Loaded l(Bin + "/lander.dat");
    ASSERT_NE(l.dat, nullptr);
    const int ground = makecol24(128, 0, 0);
    BITMAP *bg = l.bmp(0);
    std::vector<int> top(size_t(bg->w), -1);
    for (int x = 0; x < bg->w; x++) {
        for (int y = 0; y < bg->h; y++)
            if (getpixel(bg, x, y) == ground) {
                top[size_t(x)] = y;
                break;
            }
        ASSERT_GE(top[size_t(x)], 0) << "column " << x << " has no ground";
        // From the surface down, the first rows are all ground (a ship never
        // sinks deeper than it falls in a step), and nothing above it is.
        for (int y = top[size_t(x)]; y < std::min(bg->h, top[size_t(x)] + 12); y++)
            EXPECT_EQ(getpixel(bg, x, y), ground) << x << "," << y;
    }
    int best = 0, run = 1;
    for (size_t x = 1; x < top.size(); x++) {
        run = top[x] == top[x - 1] ? run + 1 : 1;
        best = std::max(best, run);
    }
    EXPECT_GE(best, 30) << "a flat pad wider than the ship";
    // The ship starts at y -16, so the ground keeps well below the top.
    EXPECT_GT(*std::min_element(top.begin(), top.end()), 100);
    for (int i : {1, 5, 6, 7, 8, 9, 10, 11, 12}) {
        BITMAP *b = l.bmp(i);
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                ASSERT_NE(getpixel(b, x, y), ground) << "object " << i << " at " << x << "," << y;
    }
}

// The story backdrop repeats the 100×100 corner at (220, 0): the seams between
// copies change no more than the roughest neighbouring columns (rows) inside.
TEST(DataFiles, LanderBackdropCornerTiles)
{
    Loaded l(Bin + "/lander.dat");
    ASSERT_NE(l.dat, nullptr);
    BITMAP *bg = l.bmp(0);
    auto diff = [&](int x0, int y0, int x1, int y1) {
        const int a = getpixel(bg, x0, y0), b = getpixel(bg, x1, y1);
        return std::abs(getr24(a) - getr24(b)) + std::abs(getg24(a) - getg24(b)) + std::abs(getb24(a) - getb24(b));
    };
    int worst_x = 0, worst_y = 0, seam_x = 0, seam_y = 0;
    for (int j = 0; j < 99; j++) {
        int col = 0, row = 0;
        for (int k = 0; k < 100; k++) {
            col += diff(220 + j, k, 221 + j, k);
            row += diff(220 + k, j, 220 + k, j + 1);
        }
        worst_x = std::max(worst_x, col);
        worst_y = std::max(worst_y, row);
    }
    for (int k = 0; k < 100; k++) {
        seam_x += diff(319, k, 220, k);
        seam_y += diff(220 + k, 99, 220 + k, 0);
    }
    EXPECT_LE(seam_x, worst_x);
    EXPECT_LE(seam_y, worst_y);
}

// Every sprite keeps its shape after the game's conversion: in 15, 16, 24 and
// 32 bits exactly the magenta pixels become the mask colour; in 8 bits, through
// the palette's colour table with magenta forced to index 0, exactly the
// magenta pixels become index 0.
TEST(DataFiles, SpritesStayMaskedInEveryDepth)
{
    const GameColours colours;
    ASSERT_NE(colours.pal, nullptr);
    auto check = [&](BITMAP *src, const std::string &what) {
        const int mask = bitmap_mask_color(src);
        for (int depth : {15, 16, 24, 32}) {
            BITMAP *dst = create_bitmap_ex(depth, src->w, src->h);
            blit(src, dst, 0, 0, 0, 0, src->w, src->h);
            int wrong = 0;
            for (int y = 0; y < src->h; y++)
                for (int x = 0; x < src->w; x++)
                    wrong += (getpixel(src, x, y) == mask) != (getpixel(dst, x, y) == bitmap_mask_color(dst));
            EXPECT_EQ(wrong, 0) << what << " in " << depth << " bits";
            destroy_bitmap(dst);
        }
        int wrong8 = 0;
        for (int y = 0; y < src->h; y++)
            for (int x = 0; x < src->w; x++) {
                const int c = getpixel(src, x, y);
                const int index = c == mask ? 0 : colours.index(c);
                wrong8 += (c == mask) != (index == 0);
            }
        EXPECT_EQ(wrong8, 0) << what << " in 8 bits";
    };
    for (const auto &[file, index] : shooter_sprites()) {
        Loaded l(Bin + "/" + file);
        ASSERT_NE(l.dat, nullptr) << file;
        ASSERT_EQ(bitmap_color_depth(l.bmp(index)), 24) << file << " " << index;
        check(l.bmp(index), file + " object " + std::to_string(index));
    }
    Loaded lander(Bin + "/lander.dat");
    ASSERT_NE(lander.dat, nullptr);
    for (int i : {1, 5, 6, 7, 8, 9, 12}) {
        BITMAP *b = lander.bmp(i);
        for (int depth : {24, 32}) {
            BITMAP *dst = create_bitmap_ex(depth, b->w, b->h);
            blit(b, dst, 0, 0, 0, 0, b->w, b->h);
            int opaque = 0, kept = 0;
            for (int y = 0; y < b->h; y++)
                for (int x = 0; x < b->w; x++) {
                    const bool m = getpixel(b, x, y) == bitmap_mask_color(b);
                    opaque += !m;
                    kept += m == (getpixel(dst, x, y) == bitmap_mask_color(dst));
                }
            EXPECT_EQ(kept, b->w * b->h) << "lander object " << i;
            EXPECT_GT(opaque, 0) << "lander object " << i;
            destroy_bitmap(dst);
        }
    }
}

// In 8-bit colour every sprite pixel is drawn as its palette entry: the
// palette, fitted to the art, keeps the average error small.
TEST(DataFiles, PaletteServesTheShooterArt)
{
    const GameColours colours;
    ASSERT_NE(colours.pal, nullptr);
    double error = 0;
    long pixels = 0;
    for (const auto &[file, index] : shooter_sprites()) {
        Loaded l(Bin + "/" + file);
        ASSERT_NE(l.dat, nullptr) << file;
        BITMAP *b = l.bmp(index);
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++) {
                const int c = getpixel(b, x, y);
                if (c == bitmap_mask_color(b))
                    continue;
                const RGB &e = colours.pal[colours.index(c)];
                error += std::abs(getr24(c) - e.r * 255 / 63) + std::abs(getg24(c) - e.g * 255 / 63) +
                         std::abs(getb24(c) - e.b * 255 / 63);
                pixels++;
            }
    }
    ASSERT_GT(pixels, 0);
    EXPECT_LT(error / double(pixels), 30.0) << "summed over red, green and blue";
}

// The font: monochrome, 20 to 24 pixels high, every printable character
// present, and the texts of the menus, the display and the score table fit
// their boxes.
TEST(DataFiles, DigitFontFitsTheLayouts)
{
    Loaded demo(Bin + "/data/demo.dat");
    ASSERT_NE(demo.dat, nullptr);
    FONT *f = static_cast<FONT *>(demo.dat[5].dat);
    EXPECT_TRUE(is_mono_font(f));
    const int th = text_height(f);
    EXPECT_GE(th, 20);
    EXPECT_LE(th, 24);
    EXPECT_LE(get_font_range_begin(f, 0), ' ');
    EXPECT_GE(get_font_range_end(f, get_font_ranges(f) - 1), '~');
    BITMAP *probe = create_bitmap_ex(8, 64, th);
    for (int c = '!'; c <= '~'; c++) {
        const char s[2] = {char(c), 0};
        clear_bitmap(probe);
        textout_ex(probe, f, s, 0, 0, 1, -1);
        int ink = 0;
        for (int y = 0; y < th; y++)
            for (int x = 0; x < 64; x++)
                ink += getpixel(probe, x, y) != 0;
        EXPECT_GT(ink, 0) << "character " << char(c) << " has no ink";
    }
    destroy_bitmap(probe);
    auto len = [&](const char *s) { return text_length(f, s); };
    struct Fit {
        const char *text;
        int room;
    };
    const Fit fits[] = {
        {"View High Score", 340 - 12},                 // widest main menu item
        {"Player 2 Controls", 340 - 12},               // Configure menu
        {"Accelerate:        RCONTROL", 520 - 12},     // controls editor row, 12 + 14 characters
        {"Press a button for Turn Right:", 600 - 10},  // capture prompt title
        {"Enter name for Player 2", 640},              // score table title
        {"Level Complete !", 640},
    };
    for (const Fit &fit : fits)
        EXPECT_LE(len(fit.text), fit.room) << fit.text;
    // A display block: "Player 2" and a six-digit score in 280 pixels, and a
    // lost ship's "Game Over" under them inside the 280 its block is marked
    // with (text cut off there would never reach the screen).
    EXPECT_LT(len("Player 2") + len("123456") + len(" "), 280);
    EXPECT_LE(len("Game Over"), 280);
    // Menus: the last item's frame inside the box (main menu 7 texts, 260 high;
    // controls editor 9 texts, 325 high).
    EXPECT_LE(7 * (th + 4) + 15, 260 - 1);
    EXPECT_LE(9 * (th + 4) + 15, 325 - 1);
    // Ten score rows from y 50 above the footer line of the 8-pixel font.
    EXPECT_LE(9 * (th + 3) + 50 + th + 2, 480 - 8);
    // Digits share one width, so scores don't jitter as they count.
    for (char d = '1'; d <= '9'; d++) {
        const char s[2] = {d, 0};
        EXPECT_EQ(len(s), len("0")) << d;
    }
}

namespace {

// The game's five weapons, read by the game's own reader from the programs'
// directory (the names inside the files are relative to it), in 32-bit colour.
class GameWeapons {
public:
    GameWeapons() : old_dir_(std::filesystem::current_path()), old_depth_(get_color_depth())
    {
        std::filesystem::current_path(Bin);
        set_color_depth(32);
        set_color_conversion(COLORCONV_TOTAL);
        for (const char *name : Files)
            weapons_.push_back(load_weapon((std::string("data/") + name).c_str()));
    }
    ~GameWeapons()
    {
        for (WEAPON *w : weapons_)
            destroy_weapon(w);
        set_color_depth(old_depth_);
        std::filesystem::current_path(old_dir_);
    }
    GameWeapons(const GameWeapons &) = delete;
    GameWeapons &operator=(const GameWeapons &) = delete;
    const WEAPON *operator[](size_t i) const { return weapons_[i]; }

    static constexpr const char *Files[] = {"normalgun.wpn", "rapidfire.wpn", "laser.wpn", "laser2.wpn",
                                            "laser3.wpn"};

private:
    std::filesystem::path old_dir_;
    int old_depth_;
    std::vector<WEAPON *> weapons_;
};

float total_power(const WEAPON *w)
{
    float p = 0;
    for (int i = 0; i < w->num_cannons; i++)
        p += float(fixtof(w->cannons[i]->power));
    return p;
}

bool additive(const CANNON *c)
{
    return (c->properties & CANNON_ALPHA) != 0;
}

}  // namespace

TEST(DataFiles, WeaponFilesFormTheLadder)
{
    const GameWeapons w;
    for (size_t k = 0; k < 5; k++) {
        SCOPED_TRACE(GameWeapons::Files[k]);
        const WEAPON *x = w[k];
        ASSERT_NE(x, nullptr);
        ASSERT_GT(x->num_cannons, 0);
        EXPECT_GT(x->shot_delay, 0);
        EXPECT_NE(x->sound, nullptr) << "the sound names a sample of the weapons' datafile";
        for (int i = 0; i < x->num_cannons; i++) {
            const CANNON *c = x->cannons[i];
            ASSERT_EQ(c->num_images, 1);
            EXPECT_NE(c->images[0], nullptr) << "the image names a bitmap of the weapons' datafile";
            // Forward from the front half of the ship, for a good part of the screen.
            EXPECT_GT(c->velocity_y, 0);
            EXPECT_GT(x->coord_y + c->coord_y, 0);
            const float range = std::hypot(c->velocity_x, c->velocity_y) * float(c->life) / 100;
            EXPECT_GT(range, 250);
            EXPECT_LT(range, 700);
            EXPECT_GE(c->power, itofix(1)) << "one hit finishes any split piece";
            if (additive(c)) {
                EXPECT_GT(c->alpha, 0);
            }
        }
    }
    const WEAPON *normal = w[0], *rapid = w[1];
    EXPECT_LT(normal->ammo, 0) << "the normal gun never runs dry";
    EXPECT_EQ(normal->num_cannons, 1);
    EXPECT_FALSE(additive(normal->cannons[0]));
    EXPECT_GT(rapid->ammo, 0) << "rapid fire has limited ammunition";
    EXPECT_LT(rapid->shot_delay, normal->shot_delay);
    for (size_t level = 0; level < 3; level++) {
        const WEAPON *laser = w[2 + level];
        SCOPED_TRACE(GameWeapons::Files[2 + level]);
        EXPECT_EQ(laser->num_cannons, int(level + 1));
        for (int i = 0; i < laser->num_cannons; i++)
            EXPECT_TRUE(additive(laser->cannons[i]));
        if (level > 0) {
            EXPECT_GT(total_power(laser), total_power(w[1 + level]));
            EXPECT_GE(laser->cannons[0]->power, w[1 + level]->cannons[0]->power);
        }
    }
    EXPECT_GT(total_power(w[2]), total_power(normal));
}

// The power-up banks: an ANIM text that loops over all their frames, and three
// icons that differ from each other.
TEST(DataFiles, BanksAnimateTheirFrames)
{
    std::vector<std::vector<int>> first_frames;
    for (const char *bank : {"data/health.dat", "data/rapid.dat", "data/laser.dat"}) {
        SCOPED_TRACE(bank);
        Loaded l(Bin + "/" + bank);
        ASSERT_NE(l.dat, nullptr);
        const std::string text(static_cast<const char *>(l.dat[0].dat), size_t(l.dat[0].size));
        std::map<std::string, std::string> keys;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line) && !line.empty()) {
            EXPECT_EQ(line.find('\r'), std::string::npos);
            const size_t eq = line.find('=');
            if (line[0] != '#' && eq != std::string::npos)
                keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
        const int frames = l.count() - 1;
        EXPECT_EQ(std::stoi(keys["StartFrame"]), 0);
        EXPECT_EQ(std::stoi(keys["EndFrame"]), frames - 1);
        EXPECT_GT(std::stof(keys["AnimSpeed"]), 0);
        EXPECT_NE(std::stoi(keys["Loop"]), 0);
        BITMAP *b = l.bmp(1);
        std::vector<int> px;
        for (int y = 0; y < b->h; y++)
            for (int x = 0; x < b->w; x++)
                px.push_back(getpixel(b, x, y));
        first_frames.push_back(px);
        // Each frame differs from the one before: it moves.
        for (int i = 2; i <= frames; i++) {
            int changed = 0;
            for (int y = 0; y < b->h; y++)
                for (int x = 0; x < b->w; x++)
                    changed += getpixel(l.bmp(i), x, y) != getpixel(l.bmp(i - 1), x, y);
            EXPECT_GT(changed, 0) << "frame " << i;
        }
    }
    EXPECT_NE(first_frames[0], first_frames[1]);
    EXPECT_NE(first_frames[1], first_frames[2]);
    EXPECT_NE(first_frames[0], first_frames[2]);
}

namespace {

struct SoxStat {
    double max = 0, min = 0, rms = 0, max_delta = 0;
};

SoxStat sox_stat(const std::string &wav)
{
    const std::string out = run("sox '" + wav + "' -n stat 2>&1");
    SoxStat s;
    auto field = [&](const char *name) {
        const size_t at = out.find(name);
        if (at == std::string::npos)
            return std::nan("");
        return std::atof(out.c_str() + out.find(':', at) + 1);
    };
    s.max = field("Maximum amplitude");
    s.min = field("Minimum amplitude");
    s.rms = field("RMS     amplitude");
    s.max_delta = field("Maximum delta");
    return s;
}

// A mono sample as a 16-bit PCM WAV file, for sox.
bool write_wav(const std::string &path, const SAMPLE *s)
{
    std::vector<int16_t> pcm(s->len);
    for (unsigned long i = 0; i < s->len; i++)
        pcm[i] = s->bits == 8 ? int16_t((static_cast<const uint8_t *>(s->data)[i] - 128) * 256)
                              : int16_t(static_cast<const uint16_t *>(s->data)[i] - 32768);
    const uint32_t bytes = uint32_t(pcm.size() * 2), rate = uint32_t(s->freq);
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int k = 0; k < 4; k++)
            out += char(v >> (8 * k));
    };
    auto u16 = [&](uint16_t v) {
        out += char(v);
        out += char(v >> 8);
    };
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(bytes);
    for (int16_t v : pcm)
        u16(uint16_t(v));
    std::ofstream f(path, std::ios::binary);
    f.write(out.data(), std::streamsize(out.size()));
    return bool(f);
}

}  // namespace

// Each sample, exported as a WAV file, is mono, 8 or 16 bits at 11025 to
// 44100 Hz, clearly audible and never clipped; the engine, played as a loop
// (twice in a row), jumps no more at the seam than anywhere inside.
TEST(DataFiles, SamplesAreCleanAndTheEngineLoops)
{
    const ScopedTempDir temp(ScopedTempDir::STAY_OUTSIDE);
    const std::string &dir = temp.path();
    struct Ref {
        const char *file;
        int index;
        const char *name;
    };
    const Ref refs[] = {{"data/demo.dat", 3, "boom"},        {"data/demo.dat", 7, "engine"},
                        {"data/demo.dat", 13, "powerup"},    {"data/demo.dat", 18, "tick"},
                        {"data/weapons.dat", 5, "normal"},   {"data/weapons.dat", 6, "rapid"},
                        {"data/weapons.dat", 7, "laser1"},   {"data/weapons.dat", 8, "laser2"},
                        {"data/weapons.dat", 9, "laser3"}};
    for (const Ref &r : refs) {
        SCOPED_TRACE(r.name);
        Loaded l(Bin + "/" + r.file);
        ASSERT_NE(l.dat, nullptr);
        ASSERT_EQ(l.dat[r.index].type, DAT_SAMPLE);
        SAMPLE *s = static_cast<SAMPLE *>(l.dat[r.index].dat);
        EXPECT_TRUE(s->bits == 8 || s->bits == 16);
        EXPECT_FALSE(s->stereo);
        EXPECT_GE(s->freq, 11025);
        EXPECT_LE(s->freq, 44100);
        const std::string wav = dir + "/" + r.name + ".wav";
        ASSERT_TRUE(write_wav(wav, s));
        const SoxStat st = sox_stat(wav);
        EXPECT_LT(st.max, 0.99);
        EXPECT_GT(st.min, -0.99);
        EXPECT_GT(st.rms, 0.03) << "audible";
        if (std::string(r.name) == "engine") {
            const std::string twice = dir + "/engine2.wav";
            ASSERT_EQ(std::system(("sox '" + wav + "' '" + wav + "' '" + twice + "'").c_str()), 0);
            const SoxStat looped = sox_stat(twice);
            EXPECT_LE(looped.max_delta, st.max_delta * 1.0001) << "a click where the loop starts again";
            // And the seam itself is an ordinary step.
            const uint16_t *d = static_cast<const uint16_t *>(s->data);
            const double seam = std::abs(int(d[0]) - int(d[s->len - 1])) / 32768.0;
            EXPECT_LT(seam, st.max_delta * 0.5);
        }
    }
}

// Two runs of the generator write the same bytes, and the same as the build.
TEST(DataFiles, GeneratorWritesTheSameBytesEveryRun)
{
    const char *const files[] = {"lander.dat",         "data/demo.dat",      "data/health.dat",   "data/rapid.dat",
                                 "data/laser.dat",     "data/weapons.dat",   "data/normalgun.wpn", "data/rapidfire.wpn",
                                 "data/laser.wpn",     "data/laser2.wpn",    "data/laser3.wpn"};
    const ScopedTempDir first(ScopedTempDir::STAY_OUTSIDE), second(ScopedTempDir::STAY_OUTSIDE);
    const std::string dirs[2] = {first.path(), second.path()};
    for (const std::string &d : dirs) {
        ASSERT_EQ(std::system(("mkdir -p '" + d + "/data' && '" DATAGEN_PATH "' '" + d + "'").c_str()), 0);
    }
    for (const char *f : files) {
        const std::string a = read_file(dirs[0] + "/" + f), b = read_file(dirs[1] + "/" + f);
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == b) << f << " differs between two runs";
        EXPECT_TRUE(a == read_file(Bin + "/" + f)) << f << " differs from the build's copy";
    }
}
