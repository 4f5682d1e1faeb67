// Start-up pieces of lander: the program directory, the checks on the loaded
// datafile and the fatal-error exits.
#include "lander_fixture.h"

#include "lander.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

TEST(LanderProgramDirectory, TakesEverythingBeforeTheLastSlash)
{
    // This path is 509 characters long, to show that length does not cut the result; taking off
    // the 7 characters of "/lander" leaves 502.
    std::string deep = "/" + std::string(300, 'd') + "/" + std::string(200, 'e') + "/lander";
    // A program in the root directory keeps the slash, because an empty result means a path
    // without any. Of two slashes in a row just the last one is dropped.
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
    // Each case spoils a single object and then puts it back, so a refusal can be blamed on that
    // object and the next case starts from a usable datafile.
    for (const auto &c : cases) {
        DATAFILE saved = data[c.index];
        BITMAP *replacement = nullptr;
        static char text[] = "text";
        if (c.w) {
            replacement = create_bitmap(c.w, c.h);
            data[c.index].dat = replacement;
        } else {
            data[c.index].type = DAT_DATA;
            data[c.index].dat = text;
        }
        EXPECT_FALSE(lander_data_usable(data)) << c.name;
        // The saved entry goes back before the replacement is destroyed, so the datafile is not
        // left pointing at a freed bitmap.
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
    // DAT_END marks the end of an Allegro datafile array, so writing it here shortens the array
    // without reallocating it.
    data[LDAT_LOGO].type = DAT_END;
    EXPECT_FALSE(lander_data_usable(data));
    data[LDAT_LOGO] = end;
}

TEST(LanderLoad, MissingFileGivesNull)
{
    EXPECT_EQ(load_lander_data("no-such-lander.dat"), nullptr);
}

TEST(LanderFatalError, PrintsItsMessageAndExitsWithStatusOne)
{
    // Codes 0 to 3 have a message; 4 and 255 stand for unknown codes, which print nothing and
    // still exit with status 1.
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
    for (const auto &c : cases) {
        char path[] = "/tmp/lander_fatal_XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // Just the unique name is needed from here on: the child opens the file again by its path.
        close(fd);
        // The block runs in a child process, whose stderr is all that EXPECT_EXIT can match, so
        // stdout is sent to a file. Status 99 keeps a failed redirection from passing as the
        // expected exit.
        EXPECT_EXIT(
            {
                if (!std::freopen(path, "w", stdout))
                    std::_Exit(99);
                fatal_error(c.code);
            },
            ::testing::ExitedWithCode(1), "")
            << "code " << int(c.code);
        // The child has ended by now, so the parent can read back what it printed.
        std::ifstream in(path);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), c.message) << "code " << int(c.code);
        std::remove(path);
    }
}

} // namespace
