// Writes the small seed corpora of the fuzz targets into a directory given on
// the command line (tests/fuzz/corpus is made with it and committed): tiny
// datafiles of every type the checker reads, plain and packed, weapon files
// naming the fuzz target's own "w.dat", ANIM texts, binding texts, controls
// sections, colour caches and high-score files. Run by hand when the formats change.
#include <allegro.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datwriter.h"

namespace {

std::string root;

std::string read_all(const std::string &path)
{
    std::string s;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// The results of mkdir are ignored because the directories usually exist already; a real failure
// shows when the file is opened. Only root and one level below it are made, so the parent of root
// must exist.
void put(const std::string &target, const std::string &name, const std::string &bytes)
{
    std::string dir = root + "/" + target;
    mkdir(root.c_str(), 0755);
    mkdir(dir.c_str(), 0755);
    FILE *f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
}

// The bytes of a datafile written by the generator's writer.
std::string datafile_bytes(const DatWriter &w)
{
    // Made in the working directory, not under root, and removed once read back. The other writers
    // here reuse the name, which works because they run one after another.
    const char *tmp = "seed.tmp";
    if (!w.write(tmp))
        std::exit(1);
    std::string s = read_all(tmp);
    std::remove(tmp);
    return s;
}

// The same stream written through the library's packer.
std::string packed(const std::string &plain)
{
    const char *tmp = "seed.tmp";
    PACKFILE *f = pack_fopen(tmp, F_WRITE_PACKED);
    if (!f)
        std::exit(1);
    // The packer writes its own four-byte magic when the file is opened, so the plain stream's
    // magic is skipped; keeping it would make it part of the packed data. The input must hold at
    // least four bytes, or the size wraps.
    pack_fwrite(plain.data() + 4, static_cast<long>(plain.size() - 4), f);
    pack_fclose(f);
    std::string s = read_all(tmp);
    std::remove(tmp);
    return s;
}

// The bitmaps and samples are shared by the blocks below and destroyed only after the last file is
// written. Each block has its own writer, so no object carries over into the next file.
void datafile_seeds()
{
    BITMAP *b8 = create_bitmap_ex(8, 3, 2);
    clear_to_color(b8, 7);
    BITMAP *b16 = create_bitmap_ex(16, 2, 2);
    // Full red and blue without green is the library's transparent colour at this depth.
    clear_to_color(b16, makecol16(255, 0, 255));
    BITMAP *b24 = create_bitmap_ex(24, 2, 1);
    clear_to_color(b24, makecol24(10, 20, 30));
    SAMPLE *s8 = create_sample(8, 0, 11025, 4);
    std::memset(s8->data, 128, 4);
    SAMPLE *s16 = create_sample(16, 0, 22050, 2);
    // Two mono samples of two bytes each: 2 * 2 = 4 bytes, the whole buffer.
    std::memset(s16->data, 0, 4);
    PALETTE pal;
    // Palette components run from 0 to 63, so the index is divided by four: 255 / 4 = 63.
    for (int i = 0; i < PAL_SIZE; i++)
        pal[i].r = pal[i].g = pal[i].b = static_cast<unsigned char>(i / 4);
    Glyph g;
    g.w = 2;
    g.h = 3;
    g.bits = {1, 0, 0, 1, 1, 1};

    {
        DatWriter w;
        w.add_bitmap("B", b8);
        put("datcheck", "bitmap8.dat", datafile_bytes(w));
    }
    {
        DatWriter w;
        w.add_bitmap("B", b16);
        w.add_bitmap("C", b24);
        put("datcheck", "bitmaps16_24.dat", datafile_bytes(w));
    }
    {
        DatWriter w;
        w.add_sample("S", s8);
        w.add_sample("T", s16);
        put("datcheck", "samples.dat", datafile_bytes(w));
    }
    {
        DatWriter w;
        w.add_palette("P", pal);
        w.add_font("F", ' ', {g, g});
        put("datcheck", "palette_font.dat", datafile_bytes(w));
    }
    {
        DatWriter w;
        // EndFrame=1 fits the two bitmaps F0 and F1 added below. The text goes in without a
        // closing NUL.
        std::string text = "StartFrame=0\nEndFrame=1\n";
        w.add_raw("ANIM", "ANIM", std::vector<uint8_t>(text.begin(), text.end()));
        w.add_bitmap("F0", b8);
        w.add_bitmap("F1", b8);
        std::string plain = datafile_bytes(w);
        put("datcheck", "bank.dat", plain);
        put("datcheck", "bank_packed.dat", packed(plain));
    }
    {
        // A nested datafile "D" holding "B": its object is the inner stream
        // without the two magics.
        DatWriter inner;
        inner.add_bitmap("B", b8);
        // Four bytes of pack magic and four of datafile magic make the eight dropped here.
        std::string in = datafile_bytes(inner).substr(8);
        DatWriter w;
        w.add_raw("D", "FILE", std::vector<uint8_t>(in.begin(), in.end()));
        w.add_sample("S", s8);
        put("datcheck", "nested.dat", datafile_bytes(w));
    }
    destroy_bitmap(b8);
    destroy_bitmap(b16);
    destroy_bitmap(b24);
    destroy_sample(s8);
    destroy_sample(s16);
}

void weapon_seeds()
{
    put("weapon", "one_cannon.wpn",
        "# one cannon\n[Weapon]\nCoord=0 0\nShotDelay=22\nAmmo=-1\nSound=w.dat#S\n[Cannon]\nCoord=0 1\n"
        "Velocity=0 420\nLife=110\nPower=1.0\nAlpha=255\nAlphaSpeed=0\nNumImages=1\nImages=w.dat#B\n");
    // The third cannon is wrong on purpose: NumImages promises three, but Images names two, a file
    // that is not there and a sample where a bitmap belongs. Its names are parted by a blank,
    // those of the second image list by a comma.
    put("weapon", "three_cannons.wpn",
        "[Weapon]\nShotDelay=14\nAmmo=30\n[Cannon]\nCoord=0 1\nVelocity=0 660\nLife=72\nPower=2.5\n"
        "Alpha=255\nAlphaSpeed=-3\nProperties=ALPHA\nNumImages=2\nImages=w.dat#B,w.dat#B\n"
        "[Cannon]\nCoord=0.85 0.4\nVelocity=40 640\nNumImages=1\nImages=w.dat#B\n"
        "[Cannon]\nCoord=-0.85 0.4\nImages=missing.bmp w.dat#S\nNumImages=3\n");
    // Besides the line ends, this tries number prefixes: 0x10 is 16 in hexadecimal, and 010 is 8
    // to a reader that takes octal but 10 to one that does not.
    put("weapon", "crlf.wpn", "[Weapon]\r\nAmmo=0x10\r\n[Cannon]\r\nLife=010\r\n");
}

void anim_seeds()
{
    put("anim", "bank.txt", "# health: a token spinning\nStartFrame=0\nEndFrame=7\nAnimSpeed=12\nLoop=1\n"
                            "DrawMethod=normal\n");
    // Signs, fractions, an exponent and numbers too large for 16.16 fixed point: -40000 lies below
    // -32768, and 0x7fffffff is 2147483647, the largest 32-bit int.
    put("anim", "oscillate.txt", "DrawMethod=add\nOscillate=both\nOscillateVMag=4\nOscillateHMag=-3\n"
                                 "OscillateVSpeed=1.5\nOscillateHSpeed=-2e3\nOscillateVPhase=0.25\n"
                                 "OscillateHPhase=3\nStartFrame=-40000\nEndFrame=0x7fffffff\n");
}

// The first three fields become the three leading bytes the input target takes apart. They stay
// below its limits (type modulo 5, controls masked with 0x1F, length modulo 40), so they arrive
// unchanged; 31 sets all five control bits.
void input_seeds()
{
    // type (0 none, 1 keyboard, 2 mouse, 3 joystick), controls, length, text
    struct Seed {
        const char *name;
        char type, controls, len;
        const char *text;
    } seeds[] = {
        {"key_up", 1, 1, 11, "UP"},
        {"key_fire_long", 1, 16, 20, "rcontrol"},
        {"key_8", 1, 31, 11, "_8"},
        {"joy_axis", 3, 4, 11, "Joy0 1 -2"},
        {"joy_button", 3, 16, 14, "Joy1 1 0"},
        {"joy_hex", 3, 8, 12, "Joy 0x0 0 -1"},
        {"mouse", 2, 2, 11, "Joy0 0 0"},
    };
    // The braces build a string of exactly three characters from the numbers; the text follows
    // without its NUL, which the target adds itself.
    for (const Seed &s : seeds)
        put("input", s.name, std::string{s.type, s.controls, s.len} + s.text);
}

void controls_seeds()
{
    put("controls", "defaults.cfg",
        "[controls]\nPlayer1_Type = Keyboard\nPlayer1_Up =         UP\nPlayer1_Down =       DOWN\n"
        "Player1_Right =      RIGHT\nPlayer1_Left =       LEFT\nPlayer1_Fire =   RCONTROL\n");
    // The [screen] section must survive a save, since the target compares the whole configuration.
    // Player 1 has a type in lower case and no bindings, and player 2 only two of them.
    put("controls", "joystick.cfg",
        "[screen]\nwidth = 640\n[controls]\nPlayer2_Type = Joystick\nPlayer2_Up = Joy0 0 -2\n"
        "Player2_Fire = Joy0 1 0\nPlayer1_Type = mouse\n");
}

void colormap_seeds()
{
    // A real cache of a grey palette, cut short, and plain bytes.
    PALETTE pal;
    for (int i = 0; i < PAL_SIZE; i++)
        pal[i].r = pal[i].g = pal[i].b = static_cast<unsigned char>(i / 4);
    // One palette index for each triple of 5-bit colour components: 32 * 32 * 32 = 32768 bytes.
    RGB_MAP map;
    create_rgb_table(&map, pal, nullptr);
    const char *tmp = "seed.tmp";
    PACKFILE *f = pack_fopen(tmp, F_WRITE_PACKED);
    pack_fwrite(map.data, sizeof map.data, f);
    pack_fclose(f);
    std::string cut = read_all(tmp);
    std::remove(tmp);
    // The packed bytes are stored whole; the cache is short because only this map was written to
    // it.
    put("colormap", "packed_map_only.bin", cut);
    put("colormap", "plain.bin", "slh.0123456789");
}

void hiscore_seeds()
{
    // The score as four bytes of this machine's int, the typed name, the file.
    auto seed = [](int score, const std::string &name, const std::string &file) {
        // The length is passed because the score's bytes may include zeros. The target ends the
        // name at the first newline, so a name must not contain one. On a little-endian machine
        // 5500 is stored as 7C 15 00 00.
        return std::string(reinterpret_cast<const char *>(&score), sizeof score) + name + "\n" + file;
    };
    std::string table = "[scores]\n";
    // Scores fall from 10000 to 1000 in steps of 1000, so the 5500 entered below belongs between
    // 6000 (Score4) and 5000 (Score5).
    for (int i = 0; i < 10; i++)
        table += "Name" + std::to_string(i) + " = Player " + std::to_string(i) + "\nScore" + std::to_string(i) +
                 " = " + std::to_string(10000 - 1000 * i) + "\n";
    put("hiscore", "full_table", seed(5500, "Ann", table));
    // With no entries the scores read as 0, which 1 beats; for the empty name the target expects
    // "_" in the table.
    put("hiscore", "empty_file", seed(1, "", ""));
    // A negative score entered into a table with the largest int, an empty name, a negative entry
    // and a number too big for 32 bits. Score3 stands under another section, so it is no part of
    // the table.
    put("hiscore", "odd_values", seed(-5, "Bo b", "[scores]\nScore0 = 0x7fffffff\nName0 =\nScore1 = -3\n"
                                                  "Score2 = 99999999999\n[other]\nScore3 = 4\n"));
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 1;
    }
    root = argv[1];
    // The text format has to be chosen before the library starts.
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    datafile_seeds();
    weapon_seeds();
    anim_seeds();
    input_seeds();
    controls_seeds();
    colormap_seeds();
    hiscore_seeds();
    return 0;
}
END_OF_MAIN()
