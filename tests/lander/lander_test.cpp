// Start-up pieces of lander: the program directory, the checks on the loaded
// datafile and the fatal-error exits.
#include "lander_fixture.h"

#include "lander.h"
#include "special_file.h"
#include "temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Checks start-up from the outside in: splitting the program path, judging a datafile already in
// memory, loading one from disk, and ending the process on a fatal error. The in-memory cases
// damage one entry of the fixture's datafile at a time and restore it. The disk cases build a file
// byte by byte from a list of bitmap sizes, then cut or alter it, so that each refusal has a
// single cause.
TEST(LanderProgramDirectory, TakesEverythingBeforeTheLastSlash)
{
    // The directory part is 1 + 300 + 1 + 200 = 502 characters long; the 7 characters taken off
    // below are "/lander".
    std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/lander";
    struct {
        const char *path;
        std::string dir;
    } cases[] = {
        {"/usr/games/lander", "/usr/games"},
        {"build/bin/lander", "build/bin"},
        {"./lander", "."},
        {"lander", ""},
        {"/lander", "/"},
        {"a//lander", "a/"},
        {deep.c_str(), deep.substr(0, deep.size() - 7)},
        {nullptr, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(program_directory(c.path), c.dir) << (c.path ? c.path : "(null)");
}

class LanderDataTest : public LanderTest {};

TEST_F(LanderDataTest, NeedsObjectsZeroToTwelveOfTheRightKindAndSize)
{
    EXPECT_TRUE(lander_data_usable(data));
    EXPECT_FALSE(lander_data_usable(nullptr));

    struct {
        const char *name;
        int index;
        int w, h; // replacement bitmap, or 0 for a non-bitmap object
    } cases[] = {
        {"background too small", LDAT_BACKGROUND, 319, 240},
        {"background too large", LDAT_BACKGROUND, 320, 241},
        {"calm portrait too narrow", LDAT_PORTRAIT_CALM, 72, 100},
        {"panic portrait too short", LDAT_PORTRAIT_PANIC, 73, 99},
        {"ship not a bitmap", LDAT_SHIP, 0, 0},
        {"logo not a bitmap", LDAT_LOGO, 0, 0},
        {"wreck not a bitmap", LDAT_WRECK, 0, 0},
    };
    for (const auto &c : cases) {
        // Copies the record only, not the bitmap; this copy holds the sole pointer to the original
        // while the entry is replaced.
        DATAFILE saved = data[c.index];
        BITMAP *replacement = nullptr;
        // Static, so the entry never points at storage that has gone.
        static char text[] = "text";
        if (c.w) {
            replacement = create_bitmap(c.w, c.h);
            data[c.index].dat = replacement;
        } else {
            data[c.index].type = DAT_DATA;
            data[c.index].dat = text;
        }
        EXPECT_FALSE(lander_data_usable(data)) << c.name;
        // Restored before the replacement is destroyed, so the datafile never holds a dangling
        // pointer and the fixture later frees the original.
        data[c.index] = saved;
        if (replacement)
            destroy_bitmap(replacement);
    }

    // Unused objects 2 to 4 may be anything; a bigger portrait is fine.
    DATAFILE saved = data[3];
    static char text[] = "text";
    data[3].type = DAT_DATA;
    data[3].dat = text;
    EXPECT_TRUE(lander_data_usable(data));
    data[3] = saved;

    // A datafile that ends before object 12.
    DATAFILE end = data[LDAT_LOGO];
    // Only the type changes, but the fixture frees by type, so the record must be put back for the
    // logo bitmap to be released.
    data[LDAT_LOGO].type = DAT_END;
    EXPECT_FALSE(lander_data_usable(data));
    data[LDAT_LOGO] = end;
}

// An uncompressed datafile of 24-bit bitmaps of the given sizes, written byte
// by byte as the library lays it out (big-endian fields, no properties).
std::vector<unsigned char> bitmap_datafile(const std::vector<std::pair<int, int>> &sizes)
{
    std::vector<unsigned char> b;
    // Appends the low `bytes` bytes of v, highest first: be(24, 2) adds 0 and then 24.
    auto be = [&b](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; i--)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    be(F_NOPACK_MAGIC, 4);
    be(DAT_MAGIC, 4);
    be(static_cast<uint32_t>(sizes.size()), 4);
    for (const auto &wh : sizes) {
        // Six bytes for depth, width and height, then three per pixel: an 11 x 14 bitmap takes 6 +
        // 462 = 468.
        uint32_t body = 6 + static_cast<uint32_t>(wh.first * wh.second * 3);
        be(DAT_BITMAP, 4);
        // Packed size and unpacked size, equal because nothing is compressed.
        be(body, 4);
        be(body, 4);
        be(24, 2);
        be(static_cast<uint32_t>(wh.first), 2);
        be(static_cast<uint32_t>(wh.second), 2);
        b.insert(b.end(), body - 6, 0x40);
    }
    return b;
}

std::vector<std::pair<int, int>> good_sizes()
{
    // Every object starts as a small bitmap, the unused ones included; only those with a size
    // requirement are changed below.
    std::vector<std::pair<int, int>> sizes(LDAT_COUNT, {11, 14});
    sizes[LDAT_BACKGROUND] = {320, 240};
    sizes[LDAT_PORTRAIT_CALM] = sizes[LDAT_PORTRAIT_PANIC] = {73, 100};
    return sizes;
}

class LanderLoadTest : public LanderTest {
protected:
    // Writes `bytes` to a temporary file and loads it; true when it loaded.
    bool loads(const std::vector<unsigned char> &bytes)
    {
        ScopedTempDir dir;
        ScopedTempDir::write("lander.dat", std::string(bytes.begin(), bytes.end()));
        DATAFILE *dat = load_lander_data("lander.dat");
        if (!dat)
            return false;
        // A loaded datafile belongs to the caller.
        unload_datafile(dat);
        return true;
    }
};

TEST_F(LanderLoadTest, AcceptsOnlyWholeFilesWithTheObjectsTheGameDraws)
{
    EXPECT_EQ(load_lander_data("no-such-lander.dat"), nullptr);
    std::vector<unsigned char> good = bitmap_datafile(good_sizes());
    EXPECT_TRUE(loads(good));
    // More objects than needed are fine.
    std::vector<std::pair<int, int>> more = good_sizes();
    more.push_back({4, 4});
    EXPECT_TRUE(loads(bitmap_datafile(more)));

    // Cut anywhere: refused before the library's loader sees it.
    for (size_t cut : {size_t(0), size_t(4), size_t(11), size_t(30), good.size() / 2, good.size() - 1}) {
        // Byte 4 ends the first magic number, 11 is one short of the 12-byte file header, and 30
        // (12 + 12 + 6) is where the first bitmap's pixels begin. The last cut loses a single
        // pixel byte.
        std::vector<unsigned char> cut_file(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(loads(cut_file)) << "cut at " << cut;
    }

    std::vector<unsigned char> bad_magic = good;
    // Byte 5 lies in the second magic number (bytes 4 to 7), so the first one stays valid.
    bad_magic[5] ^= 0xff;
    EXPECT_FALSE(loads(bad_magic));

    std::vector<std::pair<int, int>> fewer = good_sizes();
    fewer.pop_back();
    EXPECT_FALSE(loads(bitmap_datafile(fewer))) << "object 12 missing";

    std::vector<std::pair<int, int>> small_background = good_sizes();
    // The file is complete and consistent for this size, so only the check on dimensions can
    // refuse it; the same holds for the portrait below.
    small_background[LDAT_BACKGROUND] = {200, 240};
    EXPECT_FALSE(loads(bitmap_datafile(small_background)));

    std::vector<std::pair<int, int>> small_portrait = good_sizes();
    small_portrait[LDAT_PORTRAIT_PANIC] = {73, 50};
    EXPECT_FALSE(loads(bitmap_datafile(small_portrait)));

    // A FIFO, a device or a directory in its place: refused, never opened.
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        ScopedTempDir dir;
        SpecialFile special("lander.dat", kind);
        EXPECT_EQ(load_lander_data("lander.dat"), nullptr);
        EXPECT_EQ(special.opened(), 0);
    }
}

TEST(LanderFatalError, PrintsItsMessageAndExitsWithStatusOne)
{
    struct {
        unsigned char code;
        const char *message;
    } cases[] = {
        {0, "Out of memory!!\n\n"},
        {1, "Error loading lander.dat!!!\n\n"},
        {2, "Unable to find a suitable graphics mode!!\n"},
        {3, "Error intializing timer!!!\n\n"},
        {4, ""},
        {255, ""},
    };
    ScopedTempDir dir;
    for (const auto &c : cases) {
        // The statement runs in a child process, so neither the exit nor the redirected stdout
        // affects the test program. Status 99 tells a failed redirection from the expected 1.
        EXPECT_EXIT(
            {
                if (!std::freopen("stdout.txt", "w", stdout))
                    std::_Exit(99);
                fatal_error(c.code);
            },
            ::testing::ExitedWithCode(1), "")
            << "code " << int(c.code);
        // Read after the child has exited, since exiting is what flushes its buffered output.
        // Codes without a message must leave the file empty.
        EXPECT_EQ(ScopedTempDir::read("stdout.txt"), c.message) << "code " << int(c.code);
        std::remove("stdout.txt");
    }
}

} // namespace
