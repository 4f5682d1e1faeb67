// Crash-safe replacement: failures and kills at every point of a save leave
// the old file or the new one, whole; the saved entries are written as the
// library writes them, every other line keeps its bytes, and a save that
// would not read back as saved is refused.
#include "safefile.h"

#include "config_reading.h"
#include "controls.h"
#include "save_fault.h"
#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The game keeps its high scores here; these tests save files of that name.
const char SCORES_FILE[] = "data/ruvo.hsc";

const char OLD_CFG[] =
    "[screen]\n"
    "width = 800\n"
    "\n"
    "[controls]\n"
    "Player1_Type = Keyboard\n"
    "Player1_Up = Q\n";

class SafeFileTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        disarm_save_faults();
        set_config_data("", 0);
    }
    // Saves player 1's default keys; what the file holds after a save that went through.
    static int save_defaults()
    {
        INPUT *input = create_input(INPUT_TYPE_KEYBOARD);
        get_default_player_config(1, input);
        int r = save_player_config(1, input);
        destroy_input(&input);
        return r;
    }
    std::string new_cfg()
    {
        ScopedTempDir::write("ruvo.cfg", OLD_CFG);
        EXPECT_EQ(save_defaults(), 0);
        std::string text = ScopedTempDir::read("ruvo.cfg");
        ScopedTempDir::write("ruvo.cfg", OLD_CFG);
        return text;
    }
    ScopedTempDir dir;
};

TEST_F(SafeFileTest, WriteReplacesTheWholeFileAndKeepsItsPermissions)
{
    ScopedTempDir::write("scores", "an old and rather longer content\n");
    ASSERT_EQ(chmod("scores", 0640), 0);
    const std::string bytes("new\0bytes\n", 10);
    ASSERT_EQ(SAFEFILE_write("scores", bytes.data(), bytes.size()), 0);
    EXPECT_EQ(ScopedTempDir::read("scores"), bytes);
    struct stat st;
    ASSERT_EQ(stat("scores", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.files(), std::vector<std::string>{"scores"});

    ASSERT_EQ(SAFEFILE_write("created", "", 0), 0);
    EXPECT_EQ(ScopedTempDir::read("created"), "");
    EXPECT_EQ(SAFEFILE_write("no/such/dir/file", "x", 1), -1);
    EXPECT_EQ(SAFEFILE_write(nullptr, "x", 1), -1);
}

TEST_F(SafeFileTest, AWriteFailingAtAnyByteLeavesTheOldFileAndNoTemporary)
{
    const std::string fresh = new_cfg();
    ASSERT_NE(fresh, OLD_CFG);
    for (size_t at = 0; at < fresh.size(); at++) {
        SCOPED_TRACE(at);
        arm_save_fault(SaveFault::WRITE_FAILS, at);
        EXPECT_EQ(save_defaults(), -1);
        EXPECT_TRUE(save_fault::wrote);
        EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"), OLD_CFG);
        EXPECT_EQ(dir.files(), std::vector<std::string>{"ruvo.cfg"});
        // The library holds the old file again, not the bindings that were not saved.
        EXPECT_STREQ(get_config_string("controls", "Player1_Up", ""), "Q");
    }
}

TEST_F(SafeFileTest, OtherFailuresAreReportedAndShortWritesAreCompleted)
{
    const std::string fresh = new_cfg();
    struct Case {
        SaveFault fault;
        int result;
    };
    const Case cases[] = {
        {SaveFault::WRITE_ZERO, -1},
        {SaveFault::FSYNC_FAILS, -1},
        {SaveFault::RENAME_FAILS, -1},
        {SaveFault::ONE_BYTE_WRITES, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(save_fault_name(c.fault));
        ScopedTempDir::write("ruvo.cfg", OLD_CFG);
        arm_save_fault(c.fault);
        EXPECT_EQ(save_defaults(), c.result);
        EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"), c.result == 0 ? fresh : std::string(OLD_CFG));
        EXPECT_EQ(dir.files(), std::vector<std::string>{"ruvo.cfg"});
    }
}

TEST_F(SafeFileTest, AKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    const std::string fresh = new_cfg();
    struct Point {
        SaveFault fault;
        size_t at;
        bool new_file;
    };
    std::vector<Point> points;
    for (size_t at = 0; at < fresh.size(); at += 7)
        points.push_back({SaveFault::WRITE_DIES, at, false});
    points.push_back({SaveFault::WRITE_DIES, fresh.size() - 1, false});
    points.push_back({SaveFault::FSYNC_DIES, 0, false});
    points.push_back({SaveFault::DIES_BEFORE_RENAME, 0, false});
    points.push_back({SaveFault::DIES_AFTER_RENAME, 0, true});

    for (const Point &p : points) {
        SCOPED_TRACE(testing::Message() << save_fault_name(p.fault) << " at " << p.at);
        for (const std::string &name : dir.files())
            std::remove(name.c_str());
        ScopedTempDir::write("ruvo.cfg", OLD_CFG);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            arm_save_fault(p.fault, p.at);
            save_defaults();
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached its kill point";
        EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"), p.new_file ? fresh : std::string(OLD_CFG));
    }
}

// A real failure without the seam: the size limit cuts the temporary file,
// which may not pass for the new file.
TEST_F(SafeFileTest, AFileSizeLimitIsAFailureNotACutFile)
{
    ScopedTempDir::write("ruvo.cfg", OLD_CFG);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {sizeof OLD_CFG + 20, sizeof OLD_CFG + 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        _exit(save_defaults() == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported its failure";
    EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"), OLD_CFG);
}

// A value as the library reads it back: without the blanks around it.
std::string bare(const char *value)
{
    std::string v = value ? value : "";
    v.erase(0, v.find_first_not_of(" \t"));
    v.erase(v.find_last_not_of(" \t") + 1);
    return v;
}

// The saved entries are written as the library writes them, "name = value"
// in their section; every other line keeps its bytes. On files laid out as the
// library writes them that is the library's own writing.
TEST_F(SafeFileTest, SavedEntriesAreWrittenAsTheLibraryWritesThemAndEveryOtherLineStays)
{
    struct Case {
        const char *name;
        bool exists;
        const char *start;
        std::vector<SAFEFILE_CONFIG_VALUE> values;
        const char *want;  // NULL: what the library writes
    };
    const char *odd =
        "; comment line\n  \nglobal=1\n[screen]\nwidth=800   \n  height   =   600 ; trailing\n\n"
        "[controls]\nPlayer2_Up = W\nPlayer2_Down\t=\tS\r\nweird line without equals\n";
    const std::string long_lines =
        "[controls]\nlong = " + std::string(3000, 'a') + "\n" + std::string(700, 'b') + " = 1\n";
    const Case cases[] = {
        {"no file", false, "", {{"controls", "Player1_Up", "        UP"}}, nullptr},
        {"empty file", true, "", {{"controls", "Player1_Up", "        UP"}, {"controls", "Player1_Fire", "  RCONTROL"}},
         nullptr},
        {"replacing and removing", true, OLD_CFG,
         {{"controls", "Player1_Up", "         W"}, {"controls", "Player1_Type", nullptr}, {nullptr, "top", "1"}}, nullptr},
        {"no change", true, OLD_CFG, {}, nullptr},
        {"long lines", true, long_lines.c_str(), {{"controls", "Player1_Up", "        UP"}}, nullptr},
        {"no line end at the end", true, "[controls]\nPlayer1_Up = Q", {{"controls", "Player1_Down", "      DOWN"}},
         nullptr},
        {"a name beyond ASCII, in the file's encoding", true, "[scores]\nName0 = Bob\n",
         {{"scores", "Name1", "J\xe9r\xf4me"}}, nullptr},
        {"odd spacing, comments and line ends", true, odd,
         {{"controls", "Player1_Up", "        UP"}, {"controls", "Player2_Up", nullptr}, {"[scores]", "Name0", "Ann"}},
         "; comment line\n  \nglobal=1\n[screen]\nwidth=800   \n  height   =   600 ; trailing\n\n"
         "[controls]\nPlayer2_Down\t=\tS\r\nweird line without equals\nPlayer1_Up =         UP\n\n[scores]\nName0 = Ann\n"},
        {"a comment after the last entry", true, "[scores]\nName0 = Bob\n# note\n\n[other]\nx = 1\n",
         {{"scores", "Name0", "Ann"}, {"scores", "Name1", "Bob"}},
         "[scores]\nName0 = Ann\nName1 = Bob\n# note\n\n[other]\nx = 1\n"},
        {"a key held twice, section and key in other letters", true,
         "[Controls]\nPLAYER1_UP = Q\n[screen]\nw = 1\n[CONTROLS]\nplayer1_up = W\nPlayer1_Down = S\n",
         {{"controls", "Player1_Up", "        UP"}},
         "[Controls]\nPLAYER1_UP =         UP\n[screen]\nw = 1\n[CONTROLS]\nPlayer1_Down = S\n"},
        {"a section held twice", true, "[controls]\nPlayer1_Up = Q\n[screen]\nw = 1\n[controls]\nPlayer1_Down = S\n",
         {{"controls", "Player1_Down", "       TAB"}, {"controls", "Player1_Fire", "     SPACE"}},
         "[controls]\nPlayer1_Up = Q\n[screen]\nw = 1\n[controls]\nPlayer1_Down =        TAB\n"
         "Player1_Fire =      SPACE\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("library.cfg");
        std::remove("ours.cfg");
        if (c.exists) {
            ScopedTempDir::write("library.cfg", c.start);
            ScopedTempDir::write("ours.cfg", c.start);
        }
        set_config_file("library.cfg");
        for (const SAFEFILE_CONFIG_VALUE &v : c.values)
            set_config_string(v.section, v.name, v.value);
        flush_config_file();
        set_config_data("", 0);

        ASSERT_EQ(SAFEFILE_set_config_strings("ours.cfg", c.values.data(), static_cast<int>(c.values.size())), 0);
        EXPECT_EQ(ScopedTempDir::read("ours.cfg"), c.want ? std::string(c.want) : ScopedTempDir::read("library.cfg"));
        // What the game reads back is what it saved.
        for (const SAFEFILE_CONFIG_VALUE &v : c.values)
            EXPECT_EQ(std::string(get_config_string(v.section, v.name, "")), bare(v.value)) << v.name;
    }
}

// The selected configuration as "key=value" for the root, "[section] key=value"
// for the rest, in the library's order.
std::vector<std::string> reading()
{
    std::vector<std::string> lines;
    for (const CONFIG_ENTRY &e : read_selected_config())
        lines.push_back((e.section.empty() ? "" : e.section + " ") + e.name + "=" + e.value);
    return lines;
}

// A saved fuzz input: a high-score input starts with the score's four bytes
// and the typed name's line; the file is the rest.
std::string finding(const std::string &name)
{
    std::string bytes = ScopedTempDir::read(std::string(RUVO_FINDINGS_DIR) + "/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    if (name.rfind("hiscore/", 0) == 0)
        bytes.erase(0, bytes.find('\n') + 1);
    return bytes;
}

// Damaged and unusual files: a save that goes through reads back as the old
// file with the changes; one that cannot read back right fails with EIO and
// leaves the old bytes.
TEST_F(SafeFileTest, AFileIsSavedOnlyWhenItReadsBackAsSaved)
{
    const std::vector<SAFEFILE_CONFIG_VALUE> player1 = {
        {"controls", "Player1_Type", "Keyboard"}, {"controls", "Player1_Up", "        UP"},
        {"controls", "Player1_Down", "      DOWN"}, {"controls", "Player1_Right", "     RIGHT"},
        {"controls", "Player1_Left", "      LEFT"}, {"controls", "Player1_Fire", "  RCONTROL"}};
    const std::vector<std::string> player1_read = {
        "[controls] Player1_Type=Keyboard", "[controls] Player1_Up=UP", "[controls] Player1_Down=DOWN",
        "[controls] Player1_Right=RIGHT", "[controls] Player1_Left=LEFT", "[controls] Player1_Fire=RCONTROL"};
    auto with_player1 = [&](std::vector<std::string> lines) {
        lines.insert(lines.end(), player1_read.begin(), player1_read.end());
        return lines;
    };
    struct Case {
        const char *name;
        std::string file;
        std::vector<SAFEFILE_CONFIG_VALUE> values;
        std::vector<std::string> read;  // after the save; empty: the save fails and the old file stays
    };
    const Case cases[] = {
        {"a comment line ends the section", finding("hiscore/comment_ends_section"),
         {{"scores", "Name1", "Ann"}, {"scores", "Score1", "5500"}},
         {"[scores] Name0=Bob", "[scores] Name1=Ann", "[scores] Score1=5500", "[other] x=1"}},
        {"a later section's name resembles it", finding("hiscore/similar_section_name"),
         {{"scores", "Name0", "Ann"}, {"scores", "Score0", "5500"}},
         {"[scores] NrScore5=500", "[scores] Name0=Ann", "[scores] Score0=5500", "[score.s] x=1"}},
        {"the root and the sections keep their order",
         "b = 2\na = 1\n[scores]\nName0 = Bob\n# note\n[controls]\nPlayer2_Up = W\n",
         {{"scores", "Name1", "Ann"}},
         {"b=2", "a=1", "[scores] Name0=Bob", "[scores] Name1=Ann", "[controls] Player2_Up=W"}},
        {"an empty section follows it", "[controls]\nPlayer2_Up = W\n[empty]\n", player1,
         with_player1({"[controls] Player2_Up=W"})},
        {"a removed key held twice", "[controls]\nPlayer1_Up = Q\nPlayer1_Up = W\nPlayer1_Down = S\n",
         {{"controls", "Player1_Up", nullptr}}, {"[controls] Player1_Down=S"}},
        {"a section line with blanks inside", "[ b ]\nk = v\n[controls]\nPlayer1_Up = Q\n", player1,
         {"[=b ]", "k=v", "[controls] Player1_Up=UP", "[controls] Player1_Type=Keyboard", "[controls] Player1_Down=DOWN",
          "[controls] Player1_Right=RIGHT", "[controls] Player1_Left=LEFT", "[controls] Player1_Fire=RCONTROL"}},
        {"a section line holding '='", finding("controls/section_with_equals.cfg"), player1,
         with_player1({"[con=trols]", "l\x7fpe=UP", "Player1_Down=NCOO TrOL"})},
        {"a section line holding '=' and NUL bytes", finding("controls/nul_bytes_flip.cfg"), player1,
         with_player1({"[con=trols]\vl\x7fp       UP", "Player1_Down=NCO3"})},
        {"bytes of 0x80 and above in the section", finding("controls/high_bytes_flip.cfg"), player1,
         {"[controls] width=931", "[controls] [yer1_Type=Keyboas]\v\x1e\x06\x1a", "[controls] contRols]=\x1e\x06\x1a",
          "[controls] Player1_Type=Keyboard", "[controls] Player1_Up=UP", "[controls] Player1_Down=DOWN",
          "[controls] Player1_Right=RIGHT", "[controls] Player1_Left=LEFT", "[controls] Player1_Fire=RCONTROL"}},
        {"tabs in a section line", finding("controls/plain_text_reads_back_differently.cfg"), player1,
         with_player1({"[scr0=640=", "[=c\t\t\tontrols]", "Player1_Type=Joystick", "Player2_Up=Joy0", "Player2_Fire=?"})},
        // The library ignores letter case: the entries it reads are replaced, in their own spelling.
        {"a key held in other letters", "[controls]\nplayer1_up = Q\n", player1,
         {"[controls] player1_up=UP", "[controls] Player1_Type=Keyboard", "[controls] Player1_Down=DOWN",
          "[controls] Player1_Right=RIGHT", "[controls] Player1_Left=LEFT", "[controls] Player1_Fire=RCONTROL"}},
        {"a section held in other letters", "[Controls]\nPlayer1_Up = Q\n", player1,
         {"[Controls] Player1_Up=UP", "[Controls] Player1_Type=Keyboard", "[Controls] Player1_Down=DOWN",
          "[Controls] Player1_Right=RIGHT", "[Controls] Player1_Left=LEFT", "[Controls] Player1_Fire=RCONTROL"}},
        // The library reads these otherwise than they were written.
        {"bytes of 0x80 and above", finding("controls/high_bytes.cfg"), player1, {}},
        {"a lead byte that swallows the lines after it", "[screen]\nname = \xfc\x80\x80\x80\x80\x80\n", player1, {}},
        // A stray 0x80 reads as a NUL, which hides the rest of the file ("P 0"
        // here) until the save replaces its line; the stray 0x81 before it
        // reads as 0x01.
        {"a NUL read from a stray byte after 0x81", "[controls]\nPlayer1_Type = Jo\x81\x80x\nP 0\n", player1, {}},
        // The save removes the only NUL byte, so the library decodes the new
        // file: "[c\x86ontrols]" becomes another section, and its "[c" with it.
        {"a section read otherwise once a NUL byte is gone", finding("controls/section_decoded_after_the_save.cfg"),
         player1, {}},
        {"a value that reads back without its '='", "[scores]\n", {{"scores", "Name0", "= Bob"}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir::write("ruvo.cfg", c.file);
        const int result = SAFEFILE_set_config_strings("ruvo.cfg", c.values.data(), static_cast<int>(c.values.size()));
        const int error = errno;
        if (c.read.empty()) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(error, EIO);
            EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"), c.file);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(reading(), c.read);
            // Read again from the disk, as the next start of the game does.
            set_config_data("", 0);
            set_config_file("ruvo.cfg");
            EXPECT_EQ(reading(), c.read);
        }
        EXPECT_EQ(dir.files(), std::vector<std::string>{"ruvo.cfg"});
    }
}

// Sets a file's times back by `seconds` (a symbolic link's own times).
void age(const std::string &name, int seconds)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = now.tv_sec - seconds;
    times[0].tv_nsec = times[1].tv_nsec = 0;
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
}

TEST_F(SafeFileTest, ASuccessfulSaveRemovesOnlyItsOwnStaleTemporaries)
{
    enum Kind { REGULAR, DIRECTORY, LINK };
    struct Planted {
        const char *name;
        Kind kind;
        int age;  // seconds
        bool removed;
    };
    const Planted planted[] = {
        {"data/ruvo.hsc.Ab12Cd", REGULAR, 120, true},
        {"data/ruvo.hsc.x0Y9z8", REGULAR, 61, true},
        {"data/ruvo.hsc.QWERTY", REGULAR, 3600 * 24, true},
        {"data/ruvo.hsc.Zx9Q01", REGULAR, 0, false},    // a save running now may be writing it
        {"data/ruvo.hsc.k2Lm3N", REGULAR, 30, false},
        {"data/ruvo.hsc.backup", REGULAR, 120, false},  // a person's copy
        {"data/ruvo.hsc.Ab12C", REGULAR, 120, false},
        {"data/ruvo.hsc.Ab12Cde", REGULAR, 120, false},
        {"data/ruvo.hsc.Ab-2Cd", REGULAR, 120, false},
        {"data/ruvo.hsc.Dir123", DIRECTORY, 120, false},
        {"data/ruvo.hsc.Lnk123", LINK, 120, false},
        {"data/xruvo.hsc.Ab12Cd", REGULAR, 120, false},
        {"data/ruvo.cfg.Ab12Cd", REGULAR, 120, false},  // another file's
        {"ruvo.hsc.Ab12Cd", REGULAR, 120, false},       // another directory's
    };
    ASSERT_EQ(mkdir("data", 0755), 0);
    ScopedTempDir::write("linked", "kept");
    for (const Planted &p : planted) {
        if (p.kind == REGULAR)
            ScopedTempDir::write(p.name, "a save killed before its rename");
        else if (p.kind == DIRECTORY)
            ASSERT_EQ(mkdir(p.name, 0755), 0);
        else
            ASSERT_EQ(symlink("../linked", p.name), 0);
        age(p.name, p.age);
    }
    auto present = [](const char *name) {
        struct stat st;
        return lstat(name, &st) == 0;
    };

    arm_save_fault(SaveFault::RENAME_FAILS);
    EXPECT_EQ(SAFEFILE_write(SCORES_FILE, "new", 3), -1);
    for (const Planted &p : planted)
        EXPECT_TRUE(present(p.name)) << p.name << " removed by a failed save";

    disarm_save_faults();
    ASSERT_EQ(SAFEFILE_write(SCORES_FILE, "new", 3), 0);
    for (const Planted &p : planted)
        EXPECT_EQ(present(p.name), !p.removed) << p.name;
    EXPECT_EQ(ScopedTempDir::read("linked"), "kept");
    EXPECT_EQ(ScopedTempDir::read(SCORES_FILE), "new");

    for (const Planted &p : planted)
        if (p.kind == DIRECTORY)
            rmdir(p.name);
        else
            std::remove(p.name);
    std::remove(SCORES_FILE);
    rmdir("data");
}

TEST_F(SafeFileTest, ChangesPendingInTheLibraryAreKept)
{
    ScopedTempDir::write("ruvo.cfg", OLD_CFG);
    set_config_file("ruvo.cfg");
    set_config_int("[screen]", "height", 600);  // not yet written by the library
    const SAFEFILE_CONFIG_VALUE up[] = {{"controls", "Player1_Up", "         W"}};
    ASSERT_EQ(SAFEFILE_set_config_strings("ruvo.cfg", up, 1), 0);
    EXPECT_EQ(get_config_int("[screen]", "height", 0), 600);
    EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"),
              "[screen]\nwidth = 800\nheight = 600\n\n[controls]\nPlayer1_Type = Keyboard\n"
              "Player1_Up =          W\n");
}

TEST_F(SafeFileTest, AnotherFileBetweenPushAndPopLeavesTheControlsSelected)
{
    ScopedTempDir::write("ruvo.cfg", OLD_CFG);
    ASSERT_EQ(mkdir("data", 0755), 0);
    set_config_file("ruvo.cfg");
    push_config_state();
    const SAFEFILE_CONFIG_VALUE scores[] = {{"[scores]", "Name0", "Ann"}, {"[scores]", "Score0", "1200"}};
    EXPECT_EQ(SAFEFILE_set_config_strings("data/ruvo.hsc", scores, 2), 0);
    EXPECT_EQ(get_config_int("[scores]", "Score0", 0), 1200);
    pop_config_state();
    EXPECT_STREQ(get_config_string("controls", "Player1_Up", ""), "Q");
    EXPECT_EQ(ScopedTempDir::read("data/ruvo.hsc"), "[scores]\nName0 = Ann\nScore0 = 1200\n");
    EXPECT_EQ(ScopedTempDir::read("ruvo.cfg"), OLD_CFG);
    std::remove("data/ruvo.hsc");
    rmdir("data");
}

// A copied entry takes the old file's line of its source with only the name
// changed, even when the program's text format can not hold its value; a
// source the old file lacks (or holds empty) gives the entry its value.
TEST_F(SafeFileTest, ACopiedEntryTakesItsSourceLineAsTheOldFileHeldIt)
{
    struct Case {
        const char *name;
        const char *start;
        std::vector<SAFEFILE_CONFIG_VALUE> values;
        const char *want;
    };
    const Case cases[] = {
        {"bytes beyond the text format", "[s]\na = \xe2\x82\xac\nb = x\n", {{"s", "b", "^", "a"}},
         "[s]\na = \xe2\x82\xac\nb = \xe2\x82\xac\n"},
        {"a chain reads the old file", "[s]\na = 1\nb = 2\nc = 3\n", {{"s", "c", "", "b"}, {"s", "b", "", "a"}, {"s", "a", "0"}},
         "[s]\na = 0\nb = 1\nc = 2\n"},
        {"the line's own layout", "[s]\n  a\t= \xff ; x\r\n", {{"s", "b", "", "a"}}, "[s]\n  a\t= \xff ; x\r\n  b\t= \xff ; x\r\n"},
        {"no line end", "[s]\na = \xe2\x82\xac", {{"s", "b", "", "a"}}, "[s]\na = \xe2\x82\xac\nb = \xe2\x82\xac\n"},
        {"a missing source", "[s]\nb = 2\n", {{"s", "b", "Vyn", "a"}}, "[s]\nb = Vyn\n"},
        {"an empty source", "[s]\na =\nb = 2\n", {{"s", "b", "Vyn", "a"}}, "[s]\na =\nb = Vyn\n"},
        {"another section's key", "[t]\na = 1\n[s]\nb = 2\n", {{"s", "b", nullptr, "a"}}, "[t]\na = 1\n[s]\n"},
        // The library reads "a\xb3" of a decoded file as "a3": the bytes hold no
        // key to rename, so the value is written; one that names a3 in its
        // value is not taken for the key either.
        {"a key read from other bytes", "[s]\na\xb3 = 1\n", {{"s", "b", "1", "a3"}}, "[s]\na\xb3 = 1\nb = 1\n"},
        {"its name in the value", "[s]\na\xb3 = a3\n", {{"s", "b", "a3", "a3"}}, "[s]\na\xb3 = a3\nb = a3\n"},
        {"in other letters", "[S]\n  A = \xe2\x82\xac\n", {{"s", "b", "^", "a"}}, "[S]\n  A = \xe2\x82\xac\n  b = \xe2\x82\xac\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedTempDir::write("ours.cfg", c.start);
        ASSERT_EQ(SAFEFILE_set_config_strings("ours.cfg", c.values.data(), static_cast<int>(c.values.size())), 0);
        EXPECT_EQ(ScopedTempDir::read("ours.cfg"), c.want);
    }
}

// Everything under the working directory, links not followed: name -> what
// it is ("file " + bytes, "link " + target, "fifo", "chr", "dir").
std::map<std::string, std::string> tree()
{
    std::map<std::string, std::string> found;
    for (const auto &e : std::filesystem::recursive_directory_iterator(".")) {
        const std::string name = e.path().lexically_relative(".").string();
        struct stat st;
        if (lstat(name.c_str(), &st) != 0)
            continue;
        if (S_ISLNK(st.st_mode))
            found[name] = "link " + std::filesystem::read_symlink(name).string();
        else if (S_ISREG(st.st_mode))
            found[name] = "file " + ScopedTempDir::read(name);
        else
            found[name] = S_ISFIFO(st.st_mode) ? "fifo" : S_ISCHR(st.st_mode) ? "chr" : S_ISDIR(st.st_mode) ? "dir" : "?";
    }
    return found;
}

// The unprivileged user a row runs as: "nobody" when the tests run as root
// (for whom every file is writable), else the user running them.
struct PLAYER_ID {
    uid_t uid;
    gid_t gid;
};
PLAYER_ID unprivileged_player()
{
    if (geteuid() != 0)
        return {geteuid(), getegid()};
    const passwd *pw = getpwnam("nobody");
    const group *gr = getgrnam("nogroup");
    return {pw ? pw->pw_uid : 65534, gr ? gr->gr_gid : pw ? pw->pw_gid : 65534};
}

struct SAVE_OUTCOME {
    int result;
    int error;
    bool finished;  // false: it hung (stopped by its alarm) or died
};

// Runs player 1's save of path in a child process, as the unprivileged player
// when asked, under an alarm: a save that blocks or reads without end is
// stopped and reported instead of hanging the test.
SAVE_OUTCOME save_in_child(const char *path, bool as_player)
{
    int out[2];
    if (pipe(out) != 0)
        return {0, errno, false};
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        alarm(10);
#ifndef __SANITIZE_ADDRESS__  // the sanitizer reserves far more address space
        struct rlimit mem = {1u << 30, 1u << 30};  // reading /dev/zero to its end fails here, not in the machine
        setrlimit(RLIMIT_AS, &mem);
#endif
        if (as_player && geteuid() == 0) {
            const PLAYER_ID id = unprivileged_player();
            if (setgroups(0, nullptr) != 0 || setresgid(id.gid, id.gid, id.gid) != 0 ||
                setresuid(id.uid, id.uid, id.uid) != 0)
                _exit(2);
        }
        const SAFEFILE_CONFIG_VALUE values[] = {{"controls", "Player1_Up", "        UP"},
                                                {"controls", "Player1_Fire", "  RCONTROL"}};
        const int outcome[2] = {SAFEFILE_set_config_strings(path, values, 2), errno};
        _exit(write(out[1], outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome) ? 0 : 3);
    }
    close(out[1]);
    int outcome[2] = {0, 0};
    const bool got = read(out[0], outcome, sizeof outcome) == static_cast<ssize_t>(sizeof outcome);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {outcome[0], outcome[1], got && WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// How often the key appears in the file, in any letter case.
int occurrences(std::string text, std::string key)
{
    for (std::string *s : {&text, &key})
        for (char &c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    int n = 0;
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        n++;
    return n;
}

// Files as a player's own system holds them, on the real saver: sections and
// keys in other letters, links, files the player may not write, special files.
// A save goes through to the file the library reads, replacing the entries it
// reads (no second entry), or fails promptly, leaving every file as it was and
// no temporary file.
TEST_F(SafeFileTest, FilesAsAPlayersSystemHoldsThemAreSavedThroughOrRefusedWhole)
{
    const std::string old_cfg = "[CONTROLS]\nplayer1_UP = Q\nPLAYER1_FIRE = X\n";
    struct Case {
        const char *name;
        std::function<void()> setup;  // builds the files in the test directory
        const char *path;             // what the save is given
        bool as_player;               // run as an unprivileged user
        const char *saved;            // the file the new entries must reach; NULL: the save fails
        int error;                    // for a failing save
    };
    auto write_file = [](const char *name, const std::string &text, mode_t mode) {
        ScopedTempDir::write(name, text);
        ASSERT_EQ(chmod(name, mode), 0);
    };
    const PLAYER_ID player = unprivileged_player();
    // The player's own directory: a save may create files in it.
    auto players_dir = [&](const char *name) {
        ASSERT_EQ(mkdir(name, 0755), 0);
        ASSERT_EQ(chown(name, player.uid, player.gid), 0);
    };
    const Case cases[] = {
        {"section and keys in other letters", [&] { write_file("ruvo.cfg", old_cfg, 0644); }, "ruvo.cfg", false,
         "ruvo.cfg", 0},
        {"the score file in other letters",
         [&] { write_file("ruvo.hsc", "[Scores]\nname0 = Bob\n[controls]\nPlayer1_up = Q\n", 0644); }, "ruvo.hsc",
         false, "ruvo.hsc", 0},
        {"a link to a file elsewhere",
         [&] {
             ASSERT_EQ(mkdir("shared", 0755), 0);
             write_file("shared/ruvo.cfg", old_cfg, 0640);
             ASSERT_EQ(symlink("shared/ruvo.cfg", "ruvo.cfg"), 0);
         },
         "ruvo.cfg", false, "shared/ruvo.cfg", 0},
        {"a chain of links with relative targets",
         [&] {
             ASSERT_EQ(mkdir("a", 0755), 0);
             ASSERT_EQ(mkdir("b", 0755), 0);
             write_file("b/real.cfg", old_cfg, 0644);
             ASSERT_EQ(symlink("../b/real.cfg", "a/next"), 0);
             ASSERT_EQ(symlink("a/next", "ruvo.cfg"), 0);
         },
         "ruvo.cfg", false, "b/real.cfg", 0},
        {"a dangling link: the file it names is created",
         [&] {
             ASSERT_EQ(mkdir("shared", 0755), 0);
             ASSERT_EQ(symlink("shared/ruvo.cfg", "ruvo.cfg"), 0);
         },
         "ruvo.cfg", false, "shared/ruvo.cfg", 0},
        {"a dangling link into a missing directory",
         [&] { ASSERT_EQ(symlink("gone/ruvo.cfg", "ruvo.cfg"), 0); }, "ruvo.cfg", false, nullptr, ENOENT},
        {"a link that leads back to itself",
         [] {
             ASSERT_EQ(symlink("loop", "ruvo.cfg"), 0);
             ASSERT_EQ(symlink("ruvo.cfg", "loop"), 0);
         },
         "ruvo.cfg", false, nullptr, ELOOP},
        {"a read-only file in the player's writable directory",
         [&] {
             players_dir("home");
             write_file("home/ruvo.cfg", old_cfg, 0444);
             ASSERT_EQ(chown("home/ruvo.cfg", player.uid, player.gid), 0);
         },
         "home/ruvo.cfg", true, nullptr, EACCES},
        {"another user's file in the player's writable directory",
         [&] {
             players_dir("home");
             write_file("home/ruvo.cfg", old_cfg, 0644);
             if (geteuid() == 0)
                 ASSERT_EQ(chown("home/ruvo.cfg", 0, 0), 0);
             else
                 ASSERT_EQ(chmod("home/ruvo.cfg", 0444), 0);
         },
         "home/ruvo.cfg", true, nullptr, EACCES},
        {"a read-only file through a link",
         [&] {
             players_dir("home");
             write_file("home/real.cfg", old_cfg, 0444);
             ASSERT_EQ(chown("home/real.cfg", player.uid, player.gid), 0);
             ASSERT_EQ(symlink("real.cfg", "home/ruvo.cfg"), 0);
         },
         "home/ruvo.cfg", true, nullptr, EACCES},
        {"a FIFO", [] { ASSERT_EQ(mkfifo("ruvo.cfg", 0644), 0); }, "ruvo.cfg", false, nullptr, EINVAL},
        {"a FIFO through a link",
         [] {
             ASSERT_EQ(mkfifo("fifo", 0644), 0);
             ASSERT_EQ(symlink("fifo", "ruvo.cfg"), 0);
         },
         "ruvo.cfg", false, nullptr, EINVAL},
        // As root the device is made here (a save that wrongly replaced it
        // replaces nothing of the system's); otherwise a link leads to it.
        {"/dev/zero",
         [] {
             if (geteuid() == 0)
                 ASSERT_EQ(mknod("ruvo.cfg", S_IFCHR | 0666, makedev(1, 5)), 0);
             else
                 ASSERT_EQ(symlink("/dev/zero", "ruvo.cfg"), 0);
         },
         "ruvo.cfg", false, nullptr, EINVAL},
        {"a directory", [] { ASSERT_EQ(mkdir("ruvo.cfg", 0755), 0); }, "ruvo.cfg", false, nullptr, EINVAL},
        {"a regular file larger than a save reads",
         [&] {
             write_file("ruvo.cfg", old_cfg, 0644);
             ASSERT_EQ(truncate("ruvo.cfg", static_cast<off_t>(SAFEFILE_MAX_SIZE) + 1), 0);
         },
         "ruvo.cfg", false, nullptr, EFBIG},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("a");
        for (const std::string &name : dir.files())
            std::filesystem::remove_all(name);
        c.setup();
        // The unprivileged player reaches the test directory.
        ASSERT_EQ(chmod(".", 0755), 0);
        const auto before = tree();
        const SAVE_OUTCOME outcome = save_in_child(c.path, c.as_player);
        if (!outcome.finished) {
            ADD_FAILURE() << "the save hung or died";
            continue;
        }
        const auto after = tree();
        if (!c.saved) {
            EXPECT_EQ(outcome.result, -1);
            EXPECT_EQ(outcome.error, c.error);
            EXPECT_EQ(after, before) << "a file changed or a temporary one was left";
            continue;
        }
        EXPECT_EQ(outcome.result, 0) << std::strerror(outcome.error);
        // Links stay links to the same names; nothing else appears but a created target.
        for (const auto &[name, what] : before) {
            if (what.rfind("link ", 0) == 0) {
                EXPECT_EQ(after.at(name), what) << name;
            }
        }
        for (const auto &[name, what] : after) {
            EXPECT_TRUE(before.count(name) || name == c.saved) << name << " appeared";
        }
        // The library reads the new entries from the path, and holds each once.
        set_config_data("", 0);
        set_config_file(c.path);
        EXPECT_STREQ(get_config_string("controls", "Player1_Up", ""), "UP");
        EXPECT_STREQ(get_config_string("controls", "Player1_Fire", ""), "RCONTROL");
        const std::string text = ScopedTempDir::read(c.saved);
        EXPECT_EQ(occurrences(text, "[controls]"), 1) << text;
        EXPECT_EQ(occurrences(text, "player1_up"), 1) << text;
        EXPECT_EQ(occurrences(text, "player1_fire"), 1) << text;
    }
}

}  // namespace
