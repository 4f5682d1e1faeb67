// High-score table: where scores enter, what the file holds afterwards, hand-
// edited files, crash-safe saving, the table's drawing and the name field.
// The dialog engine needs a keyboard driver, which the headless library lacks,
// so a scripted stand-in delivers the key presses to the field exactly as the
// engine does: MSG_CHAR first, then MSG_UCHAR when the field did not use it.
#include "hiscore.h"

#include "data.h"
#include "gfx.h"
#include "datcheck.h"
#include "save_fault.h"
#include "special_file.h"
#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

// One scripted key. Cursor keys carry ascii 0, and characters without an entry in the table below
// carry scancode 0, so a test reaches a key by whichever half the field looks at.
struct KEY_PRESS {
    int scancode;
    int ascii;
};

// Text to key presses: '\n' Enter, '\x1b' Escape, '\t' Tab, '\b' Backspace,
// '<' Left, '>' Right, '^' Home, '$' End, '~' Del; anything else types itself.
std::vector<KEY_PRESS> keys(const std::string &text)
{
    std::vector<KEY_PRESS> out;
    for (char ch : text) {
        switch (ch) {
        case '\n': out.push_back({KEY_ENTER, 13}); break;
        case '\x1b': out.push_back({KEY_ESC, 27}); break;
        case '\t': out.push_back({KEY_TAB, 9}); break;
        case '\b': out.push_back({KEY_BACKSPACE, 8}); break;
        case '<': out.push_back({KEY_LEFT, 0}); break;
        case '>': out.push_back({KEY_RIGHT, 0}); break;
        case '^': out.push_back({KEY_HOME, 0}); break;
        case '$': out.push_back({KEY_END, 0}); break;
        case '~': out.push_back({KEY_DEL, 0}); break;
        // Lower-case letters get their real scancode, since the library numbers KEY_A to KEY_Z in
        // a row: 'c' gives KEY_A + 2. Other characters get 0. The cast keeps bytes above 127
        // positive, so 0xE9 arrives as 233 and not as a negative number.
        default: out.push_back({ch >= 'a' && ch <= 'z' ? KEY_A + (ch - 'a') : 0, static_cast<unsigned char>(ch)}); break;
        }
    }
    return out;
}

// Delivers the presses as the dialog engine does; false when the field closed.
bool press(DIALOG *d, const std::vector<KEY_PRESS> &presses)
{
    for (const KEY_PRESS &k : presses) {
        // MSG_CHAR packs the scancode above the low byte, so a character that does not fit in that
        // byte is sent as '^'. The full character code goes out with MSG_UCHAR below.
        int r = d->proc(MSG_CHAR, d, (k.scancode << 8) | (k.ascii <= 255 ? k.ascii : '^'));
        if (r & D_CLOSE)
            return false;
        if (r & D_USED_CHAR)
            continue;
        r = d->proc(MSG_UCHAR, d, k.ascii);
        if (r & D_USED_CHAR)
            continue;
        // This check comes after both messages, so the field gets its chance to use Escape first.
        // Keys after the Escape are dropped: "Bo\x1bxyz" leaves "Bo".
        if (k.ascii == 27)  // the engine closes the dialog on Escape
            return false;
    }
    return true;
}

// What the stand-in saw when each name dialog opened.
struct DIALOG_SEEN {
    // Copied before the first message reaches the field, so these are the values the caller set
    // up, without the D_GOTFOCUS that scripted_dialog adds later.
    int x, y, w, h, d1, d2, flags;
    bool title_ok;    // the title named the expected player
    bool cursor_ok;   // the empty field showed a solid white block at its left
    bool outline_ok;  // the marked row's green outline
};

// enter() appends and scripted_dialog() takes from the front. A dialog that finds the queue empty
// presses no keys and ends with the name as it was.
std::deque<std::string> typing;  // one entry per dialog, in order
// Set by enter() before the score is processed, because the title is checked while that call is
// still running.
int prompted_player = 0;
// An empty list means that no dialog opened since the last clear, which is how the tests prove
// that a refused score asks for no name.
std::vector<DIALOG_SEEN> seen;

// Compares a w by h area pixel by pixel, with separate origins in the two bitmaps, so a small
// reference can be held against a part of BackBuffer.
bool area_equals(BITMAP *a, int ax, int ay, BITMAP *b, int bx, int by, int w, int h)
{
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (getpixel(a, ax + x, ay + y) != getpixel(b, bx + x, by + y))
                return false;
    return true;
}

// Draws the text centred into a 640-pixel-wide reference and holds it against BackBuffer from row
// 14 down. White must match in both directions: a missing glyph pixel fails, and so does a white
// pixel where the reference has none, so a longer or different title is noticed.
bool title_shows(const char *text)
{
    BITMAP *ref = create_bitmap(640, text_height(DigitFont));
    clear(ref);
    textout_centre_ex(ref, DigitFont, text, 320, 0, makecol(255, 255, 255), -1);
    // Only the glyphs are compared: the dots behind them differ.
    bool ok = true;
    int white = makecol(255, 255, 255);
    for (int y = 0; y < ref->h && ok; y++)
        for (int x = 0; x < ref->w && ok; x++)
            ok = (getpixel(ref, x, y) == white) == (getpixel(BackBuffer, x, 14 + y) == white);
    destroy_bitmap(ref);
    return ok;
}

// Takes the place of the library's dialog loop while a test runs. Title and outline are checked
// before any message is sent, since they belong to the table drawn before the dialog opens. The
// field then gets start, focus, draw, the scripted keys and end, in that order.
int scripted_dialog(DIALOG *dialog, int focus)
{
    DIALOG *d = &dialog[focus];
    DIALOG_SEEN s = {d->x, d->y, d->w, d->h, d->d1, d->d2, d->flags, false, false, false};
    char title[64];
    std::snprintf(title, sizeof title, "Enter name for Player %i", prompted_player);
    s.title_ok = title_shows(title);
    s.outline_ok = getpixel(BackBuffer, 3, d->y - 2) == makecol(0, 255, 0) &&
                   getpixel(BackBuffer, 632, d->y + d->h + 2) == makecol(0, 255, 0);
    d->proc(MSG_START, d, 0);
    // The field draws its cursor block only with D_GOTFOCUS set, so the flag has to be in place
    // before MSG_DRAW or the cursor check below would fail.
    if (d->proc(MSG_WANTFOCUS, d, 0) & D_WANTFOCUS)
        d->flags |= D_GOTFOCUS;
    d->proc(MSG_DRAW, d, 0);
    // Starts true and is cleared by the first pixel that is not white within one space-wide cell.
    // The cell is solid because the name is still empty and the cursor stands at its start.
    s.cursor_ok = true;
    for (int y = 0; y < text_height(DigitFont); y++)
        for (int x = 0; x < text_length(DigitFont, " "); x++)
            s.cursor_ok = s.cursor_ok && getpixel(BackBuffer, d->x + x, d->y + y) == makecol(255, 255, 255);
    seen.push_back(s);
    std::string text;
    if (!typing.empty()) {
        text = typing.front();
        typing.pop_front();
    }
    // Whether the keys closed the field or simply ran out makes no difference here: both ways lead
    // to MSG_END, where the field gives up the background it saved at MSG_START.
    press(d, keys(text));
    d->proc(MSG_END, d, 0);
    return 0;
}

// A table row as a value. The equality and the stream output let whole tables be compared with
// EXPECT_EQ and printed in a readable form when they differ.
struct ENTRY {
    std::string name;
    int score;
    bool operator==(const ENTRY &o) const { return name == o.name && score == o.score; }
};
std::ostream &operator<<(std::ostream &os, const ENTRY &e) { return os << e.name << ":" << e.score; }

// Fills a table up to ten rows with "Vyn" and 0, the values that stored_table() reads for missing
// keys, so a case need only list the rows that matter.
std::vector<ENTRY> table_from(const std::vector<ENTRY> &top)
{
    std::vector<ENTRY> t = top;
    while (t.size() < 10)
        t.push_back({"Vyn", 0});
    return t;
}

// The table as the library reads the file.
std::vector<ENTRY> stored_table()
{
    std::vector<ENTRY> t;
    // The score file is read inside a pushed configuration state, so ruvo.cfg is selected again
    // after the pop. TearDown checks that it still is.
    push_config_state();
    set_config_file(HISCORE_FILE);
    for (int i = 0; i < 10; i++) {
        char n[16], s[16];
        std::snprintf(n, sizeof n, "Name%i", i);
        std::snprintf(s, sizeof s, "Score%i", i);
        // Names come back in the program's current text format, not as the raw bytes of the file.
        // Tests about bytes therefore read the file itself.
        t.push_back({get_config_string("scores", n, "Vyn"), get_config_int("scores", s, 0)});
    }
    pop_config_state();
    return t;
}

// Writes the layout "Name0 = A", then "Score0 = 100", one key to a line with a space on both sides
// of the equals sign. Several tests search the saved file for exactly this spacing, so a change
// here has to be carried into them.
std::string table_file(const std::vector<ENTRY> &t)
{
    std::string text = "[scores]\n";
    for (size_t i = 0; i < t.size(); i++)
        text += "Name" + std::to_string(i) + " = " + t[i].name + "\nScore" + std::to_string(i) + " = " +
                std::to_string(t[i].score) + "\n";
    return text;
}

// Ten entries 100, 90 ... 10 named A to J.
std::vector<ENTRY> full_table()
{
    // The even steps make ranks easy to work out: 65 has 100, 90, 80 and 70 above it and so enters
    // at rank 4, while 10 only equals the last entry.
    std::vector<ENTRY> t;
    for (int i = 0; i < 10; i++)
        t.push_back({std::string(1, static_cast<char>('A' + i)), 100 - 10 * i});
    return t;
}

// Common ground for the tests: a data directory, a 32-bit BackBuffer, the library's font and the
// scripted dialog. The temporary directory is a member, so it exists before SetUp runs and
// outlasts TearDown.
class HiscoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mkdir("data", 0755), 0);
        old_depth = get_color_depth();
        // Must come before create_bitmap, which uses the current depth. At 32 bits, makecol and
        // getpixel give directly comparable values, and the pixel checks rely on that.
        set_color_depth(32);
        BackBuffer = create_bitmap(640, 480);
        // The library's built-in font has cells of 8 by 8 pixels. Expected positions written with
        // a plain 8 in this file depend on it.
        DigitFont = font;
        HISCORE_set_dialog_runner(scripted_dialog);
        // These queues are globals and outlive a fixture, so leftovers of an earlier test have to
        // go before the next one starts.
        typing.clear();
        seen.clear();
        // The program's own configuration, which must stay selected.
        ScopedTempDir::write("ruvo.cfg", "[screen]\nwidth = 800\n");
        set_config_file("ruvo.cfg");
    }
    void TearDown() override
    {
        // Reading with a default of 0 tells the two cases apart: 800 comes from ruvo.cfg, and 0
        // would mean that some other configuration was left selected. It has to run before the
        // configuration is replaced on the next line.
        EXPECT_EQ(get_config_int("screen", "width", 0), 800) << "ruvo.cfg is no longer the selected file";
        set_config_data("", 0);
        disarm_save_faults();
        HISCORE_set_dialog_runner(nullptr);
        destroy_bitmap(BackBuffer);
        // The globals are cleared along with the bitmap, so nothing points at freed memory between
        // tests. The font belongs to the library and is not destroyed.
        BackBuffer = nullptr;
        DigitFont = nullptr;
        set_color_depth(old_depth);
        std::remove("data/ruvo.hsc");
        // rmdir removes only an empty directory, so whatever a test left in it is deleted first.
        for (const std::string &f : data_files())
            std::remove(("data/" + f).c_str());
        rmdir("data");
    }
    // Lists the data directory in the order readdir gives, which is not sorted. Comparisons
    // therefore expect no name or a single one. Names that begin with a dot are skipped, among
    // them "." and "..".
    static std::vector<std::string> data_files()
    {
        std::vector<std::string> names;
        if (DIR *d = opendir("data")) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        return names;
    }
    // Queues the typed text first, because the dialog runs inside ProcessHighScore, and returns
    // the rank, or -1 when the score did not enter. In that case no dialog takes the text: it
    // stays queued, and a later dialog in the same test would get it before its own.
    int enter(int score, int player, const std::string &typed)
    {
        typing.push_back(typed);
        prompted_player = player;
        return ProcessHighScore(score, player);
    }
    ScopedTempDir dir;
    int old_depth = 8;
};

TEST_F(HiscoreTest, ScoresEnterAtTheirRankAndTheFileHoldsTheTable)
{
    struct STEP {
        int score, player;
        const char *typed;
        int rank;
    };
    // A case runs its steps one after another on the same file and compares the table only at the
    // end. With has_file false the list called before is not used.
    struct CASE {
        const char *what;
        bool has_file;
        std::vector<ENTRY> before;
        std::vector<STEP> steps;
        std::vector<ENTRY> after;
    };
    const std::vector<ENTRY> full = full_table();
    // The editing case runs like this: "abc", two steps left and Del give "ac"; X makes "aXc";
    // Home and Backspace change nothing; Y makes "YaXc"; End, Backspace and Z give "YaXZ". The
    // literal with \x7f is split in two because the following c would otherwise be read as part of
    // the hex number.
    const CASE cases[] = {
        {"the default table takes 1 at rank 0", false, {}, {{1, 1, "Ann\n", 0}}, table_from({{"Ann", 1}})},
        {"an equal score goes below", true, table_from({{"A", 100}, {"B", 50}}), {{50, 1, "C\n", 2}},
         table_from({{"A", 100}, {"B", 50}, {"C", 50}})},
        {"equal scores keep the order they came in", false, {}, {{7, 1, "P\n", 0}, {7, 2, "Q\n", 1}},
         table_from({{"P", 7}, {"Q", 7}})},
        {"player 2 meets the table that holds player 1", true, full, {{55, 1, "One\n", 5}, {95, 2, "Two\n", 1}},
         {{"A", 100}, {"Two", 95}, {"B", 90}, {"C", 80}, {"D", 70}, {"E", 60}, {"One", 55}, {"F", 50}, {"G", 40}, {"H", 30}}},
        {"the last entry falls off", true, full, {{15, 1, "Z\n", 9}},
         {{"A", 100}, {"B", 90}, {"C", 80}, {"D", 70}, {"E", 60}, {"F", 50}, {"G", 40}, {"H", 30}, {"I", 20}, {"Z", 15}}},
        {"an empty name is stored as _", false, {}, {{5, 1, "\n", 0}}, table_from({{"_", 5}})},
        {"Escape keeps the name typed so far", false, {}, {{5, 1, "Bo\x1bxyz", 0}}, table_from({{"Bo", 5}})},
        {"a 23rd character is refused", false, {}, {{5, 1, "abcdefghijklmnopqrstuvwxyz\n", 0}},
         table_from({{"abcdefghijklmnopqrstuv", 5}})},
        {"Tab and control characters insert nothing", false, {}, {{5, 1, "a\tb\x01\x7f" "c\n", 0}},
         table_from({{"ab\x7f" "c", 5}})},
        {"editing keys work on the typed name", false, {}, {{5, 1, "abc<<~X^\bY$\bZ\n", 0}},
         table_from({{"YaXZ", 5}})},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the previous case, so that a case without a file really starts from
        // the default table.
        std::remove(HISCORE_FILE);
        if (c.has_file)
            ScopedTempDir::write(HISCORE_FILE, table_file(c.before));
        seen.clear();
        for (const STEP &s : c.steps) {
            EXPECT_EQ(enter(s.score, s.player, s.typed), s.rank);
            // Fatal on purpose: taking back() of an empty vector is undefined, so the test must
            // stop here when no dialog opened.
            ASSERT_FALSE(seen.empty());
            const DIALOG_SEEN &d = seen.back();
            EXPECT_TRUE(d.title_ok) << "prompt for player " << s.player;
            EXPECT_TRUE(d.cursor_ok);
            EXPECT_TRUE(d.outline_ok);
            // The field sits on the row of its rank. With 8-pixel characters a row takes 11
            // pixels, so rank 5 lies at 11 * 5 + 50 = 105.
            EXPECT_EQ(d.y, (text_height(font) + 3) * s.rank + 50);
            // The name column begins after the four characters of the row number and a margin of
            // 5, which makes 4 * 8 + 5 = 37.
            EXPECT_EQ(d.x, text_length(font, " 0. ") + 5);
            EXPECT_EQ(d.w, 500);
            EXPECT_EQ(d.h, text_height(font));
            // d1 is the limit in characters and d2 the cursor position, so the field opens with
            // room for 22 characters and the cursor at the start.
            EXPECT_EQ(d.d1, 22);
            EXPECT_EQ(d.d2, 0);
            EXPECT_TRUE(d.flags & D_EXIT);
        }
        EXPECT_EQ(stored_table(), c.after);
        EXPECT_EQ(data_files(), std::vector<std::string>{"ruvo.hsc"}) << "no temporary file stays";
    }
}

TEST_F(HiscoreTest, AScoreThatEntersNowhereShowsNothingAndLeavesTheFileAlone)
{
    // The default rows all score 0, and an equal score goes below the rows it equals, so 0 would
    // land behind the tenth row.
    EXPECT_EQ(enter(0, 1, "X\n"), -1) << "the default table refuses 0";
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(data_files().empty()) << "no file is made for a score that did not enter";

    // A hand-laid-out file keeps its bytes and its inode.
    const std::string text = "; my scores\n[scores]\nName0=A\nScore0 =  100\n" + table_file(full_table()).substr(9);
    // The text repeats Name0 and Score0 in the usual layout with the same values, so the table
    // reads the same whichever pair counts. The substr(9) cuts off the second "[scores]" line,
    // which is nine characters long with its line end.
    ScopedTempDir::write(HISCORE_FILE, text);
    struct stat before, after;
    ASSERT_EQ(stat(HISCORE_FILE, &before), 0);
    EXPECT_EQ(enter(5, 1, "X\n"), -1);
    EXPECT_EQ(enter(10, 2, "X\n"), -1) << "an equal score to the last entry does not enter";
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(ScopedTempDir::read(HISCORE_FILE), text);
    ASSERT_EQ(stat(HISCORE_FILE, &after), 0);
    // Equal bytes alone would not show a rewrite with the same content. A save replaces the file
    // by a new one, so an unchanged inode proves that none took place.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// A FIFO, a device or a directory in place of the score file reads as the
// default table (which a score of 0 does not enter) and is never opened.
TEST_F(HiscoreTest, ASpecialFileInPlaceOfTheTableReadsAsTheDefaultTable)
{
    // Entering a score and drawing the table are both tried on each kind, and the open count is
    // taken after both.
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        SpecialFile special(HISCORE_FILE, kind);
        EXPECT_EQ(enter(0, 1, "X\n"), -1);
        EXPECT_TRUE(seen.empty());
        push_config_state();
        datcheck_set_config_file(HISCORE_FILE);
        clear(BackBuffer);
        // The first argument is the row to mark. The rows run from 0 to 9, so -1 marks none.
        draw_high_score_table(-1, -1, -1);
        pop_config_state();
        EXPECT_EQ(special.opened(), 0);
    }
}

TEST_F(HiscoreTest, HandEditedFilesStillGiveTenRowsAndShiftWhole)
{
    const std::string long_name(600, 'x');
    // Computed rather than written down because it depends on the platform. strtol stops at
    // LONG_MAX, and the cast cuts that to an int: with a 64-bit long and a 32-bit int the result
    // is -1.
    const int huge = static_cast<int>(std::strtol("99999999999999999999", nullptr, 0));
    struct CASE {
        const char *what;
        std::string text;
        std::vector<ENTRY> read;  // the table as it reads before the new entry
    };
    // The numbers follow strtol with base 0: "lots" reads as 0, "12abc" as 12 and "0x10" as 16. A
    // missing name or score falls back on its own, so a row can pair "Kim" with the default score,
    // or "Vyn" with 40.
    const CASE cases[] = {
        {"empty file", "", table_from({})},
        {"missing keys", "[scores]\nName3 = Kim\nScore7 = 40\n",
         {{"Vyn", 0}, {"Vyn", 0}, {"Vyn", 0}, {"Kim", 0}, {"Vyn", 0}, {"Vyn", 0}, {"Vyn", 0}, {"Vyn", 40}, {"Vyn", 0}, {"Vyn", 0}}},
        {"keys outside the section", "Name0 = Root\nScore0 = 9\n[other]\nScore1 = 8\n", table_from({})},
        {"non-numbers", "[scores]\nScore0 = lots\nScore1 = 12abc\nScore2 = 0x10\n",
         table_from({{"Vyn", 0}, {"Vyn", 12}, {"Vyn", 16}})},
        {"negative and huge scores", "[scores]\nScore0 = -5\nScore1 = 99999999999999999999\n",
         table_from({{"Vyn", -5}, {"Vyn", huge}})},
        {"a name longer than any buffer", "[scores]\nName0 = " + long_name + "\nScore0 = 3\n",
         table_from({{long_name, 3}})},
        {"junk lines and bytes", std::string("garbage\n=\n[[[\n\x01\x02\xff\xfe\n[scores]\nScore0 = 3\nName0\n", 40),
         table_from({{"Vyn", 3}})},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir::write(HISCORE_FILE, c.text);
        EXPECT_EQ(stored_table(), c.read) << "the fixture reads as described";

        // Ten row numbers, whatever the file holds.
        clear(BackBuffer);
        ViewHighScore();
        // The reference holds one row number such as " 1.", three characters or 24 pixels wide,
        // which is why the comparison below stops at 24. Only the white pixels of the number are
        // looked up in BackBuffer, 5 pixels further right.
        BITMAP *ref = create_bitmap(32, text_height(DigitFont));
        for (int i = 0; i < 10; i++) {
            clear(ref);
            textprintf_ex(ref, DigitFont, 0, 0, makecol(255, 255, 255), -1, "%2i.", i + 1);
            int y = (text_height(DigitFont) + 3) * i + 50;
            bool same = true;
            for (int py = 0; py < ref->h; py++)
                for (int px = 0; px < 24; px++)
                    if (getpixel(ref, px, py) == makecol(255, 255, 255))
                        same = same && getpixel(BackBuffer, 5 + px, y + py) == makecol(255, 255, 255);
            EXPECT_TRUE(same) << "row " << i + 1;
        }
        destroy_bitmap(ref);

        // A new best moves every entry down whole, as it was read.
        ASSERT_EQ(enter(INT_MAX, 1, "New\n"), 0);
        // The new entry goes on top and the tenth row drops out, and the rest is not sorted: a row
        // with -5 stays above the rows with 0, just as the file had it.
        std::vector<ENTRY> expected = c.read;
        expected.insert(expected.begin(), ENTRY{"New", INT_MAX});
        expected.pop_back();
        EXPECT_EQ(stored_table(), expected);
    }
}

// A moved row keeps its name's bytes, whatever the program's 8-bit text
// format makes of them: the library reads "€uro" as "^uro", a byte that is
// not UTF-8 as '^', and a new score must not store those readings. The moved
// line keeps its layout too; only its key changes.
TEST_F(HiscoreTest, MovedRowsKeepTheBytesOfTheirNames)
{
    const std::string euro = "\xe2\x82\xac" "uro";
    // Builds the text of the full table with some names replaced, given as pairs of row and name.
    // Scores stay as they are, so the rank of a new score can still be read off the steps of ten.
    auto full_with = [](std::vector<std::pair<int, std::string>> names) {
        std::vector<ENTRY> t = full_table();
        for (const auto &n : names)
            t[size_t(n.first)].name = n.second;
        return table_file(t);
    };
    struct CASE {
        const char *what;
        std::string text;
        int score;                       // enters as "New"
        std::vector<std::string> lines;  // the new file holds each
    };
    // A score of 95 enters at rank 1, so row 3 with its 70 points becomes row 4. With 65 the new
    // row is 4, and rows 5 and 6 become 6 and 7 with 50 and 40 points. In the last case the moved
    // line gains the line end it lacked.
    const CASE cases[] = {
        {"a name beyond Latin-1", full_with({{3, euro}}), 95, {"Name4 = " + euro + "\nScore4 = 70\n"}},
        {"four-byte characters", full_with({{2, "\xf0\x9f\x98\x80 smile"}}), 1000,
         {"Name3 = \xf0\x9f\x98\x80 smile\n"}},
        {"two such rows side by side", full_with({{5, euro}, {6, "\xe2\x84\xa2"}}), 65,
         {"Name6 = " + euro + "\nScore6 = 50\n", "Name7 = \xe2\x84\xa2\nScore7 = 40\n"}},
        {"Latin-1 in UTF-8", full_with({{3, "caf\xc3\xa9"}}), 95, {"Name4 = caf\xc3\xa9\n"}},
        {"a byte that is not UTF-8", full_with({{3, "Ren\xe9"}}), 95, {"Name4 = Ren\xe9\n"}},
        {"the layout of the line", "[scores]\r\n  Name0\t=  " + euro + "  ; note\r\nScore0 = 9\r\nName1 " + euro + "\r\n",
         10, {"  Name1\t=  " + euro + "  ; note\r\n", "Name2 " + euro + "\r\n", "Name0 = New\n"}},
        {"the last line without its end", "[scores]\nScore0 = 9\nName0 = " + euro, 10,
         {"Name0 = New\n", "Name1 = " + euro + "\n"}},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir::write(HISCORE_FILE, c.text);
        // Read after the file is written and before the score enters. The expected table is built
        // from what the library made of the odd bytes, not from the bytes themselves.
        const std::vector<ENTRY> before = stored_table();
        const int rank = enter(c.score, 1, "New\n");
        // Fatal, because the rank is used below as an offset into the expected table, and -1 would
        // point in front of it.
        ASSERT_GE(rank, 0);
        const std::string after = ScopedTempDir::read(HISCORE_FILE);
        for (const std::string &line : c.lines)
            EXPECT_NE(after.find(line), std::string::npos) << "missing " << line << " in\n" << after;
        // The library reads each moved row as it read it before the move.
        std::vector<ENTRY> expected = before;
        expected.insert(expected.begin() + rank, ENTRY{"New", c.score});
        expected.pop_back();
        EXPECT_EQ(stored_table(), expected);
    }
}

// Every test here enters 65 into the same full table, so the two possible contents of the file are
// known beforehand: old_text, and what new_file() returns.
class HiscoreSaveTest : public HiscoreTest {
protected:
    // The file after entering 65 as "New" into the full table, made without faults.
    std::string new_file()
    {
        ScopedTempDir::write(HISCORE_FILE, old_text);
        EXPECT_EQ(enter(65, 1, "New\n"), 4);
        std::string text = ScopedTempDir::read(HISCORE_FILE);
        // Puts the old table back, so a caller holds the new text while the disk still has the old
        // one. The tests rely on this when they repeat the same entry.
        ScopedTempDir::write(HISCORE_FILE, old_text);
        return text;
    }
    const std::string old_text = table_file(full_table());
};

TEST_F(HiscoreSaveTest, TheSaveReplacesTheFileAndKeepsItsLayout)
{
    const std::string fresh = new_file();
    struct stat before, after;
    ASSERT_EQ(stat(HISCORE_FILE, &before), 0);
    EXPECT_EQ(enter(65, 1, "New\n"), 4);
    ASSERT_EQ(stat(HISCORE_FILE, &after), 0);
    // The old file still exists while its replacement is being written, so the two can not share
    // an inode. Writing in place would keep the number.
    EXPECT_NE(before.st_ino, after.st_ino) << "the file was replaced, not written in place";
    EXPECT_EQ(ScopedTempDir::read(HISCORE_FILE), fresh);
    // Only the moved entries change; the upper entries stay as written.
    EXPECT_EQ(fresh.substr(0, fresh.find("Name4")), old_text.substr(0, old_text.find("Name4")));
    EXPECT_NE(fresh.find("Name4 = New\nScore4 = 65\n"), std::string::npos) << fresh;
    EXPECT_NE(fresh.find("Name9 = I\nScore9 = 20\n"), std::string::npos) << fresh;
}

TEST_F(HiscoreSaveTest, AFailedSaveLeavesTheOldTableWhole)
{
    const std::string fresh = new_file();
    struct Fault {
        SaveFault fault;
        size_t at;
    };
    // The position matters only for the write faults, so these two carry 0. The loop below adds a
    // failing write at every 13th byte of the new text, which puts the break at varying places
    // within a line.
    std::vector<Fault> faults = {{SaveFault::FSYNC_FAILS, 0}, {SaveFault::RENAME_FAILS, 0}};
    for (size_t at = 0; at < fresh.size(); at += 13)
        faults.push_back({SaveFault::WRITE_FAILS, at});
    for (const Fault &f : faults) {
        SCOPED_TRACE(testing::Message() << save_fault_name(f.fault) << " at " << f.at);
        ScopedTempDir::write(HISCORE_FILE, old_text);
        arm_save_fault(f.fault, f.at);
        // The rank is returned even though the save fails. The failure shows only in the file,
        // which must still hold the old table.
        EXPECT_EQ(enter(65, 1, "New\n"), 4);
        // Disarmed before anything else touches the disk, so the armed fault can not hit the
        // checks below or the setup of the next round.
        disarm_save_faults();
        EXPECT_EQ(ScopedTempDir::read(HISCORE_FILE), old_text);
        // A save that fails but lives on has to remove its own temporary file. The test with the
        // killed child makes no such demand, since a killed process can not clean up.
        EXPECT_EQ(data_files(), std::vector<std::string>{"ruvo.hsc"});
        // The library does not write the unsaved table later either.
        push_config_state();
        pop_config_state();
        set_config_file("ruvo.cfg");
        EXPECT_EQ(ScopedTempDir::read(HISCORE_FILE), old_text);
    }
}

TEST_F(HiscoreSaveTest, AKilledSaveLeavesTheOldOrTheNewTableWhole)
{
    const std::string fresh = new_file();
    struct Point {
        SaveFault fault;
        size_t at;
    };
    std::vector<Point> points;
    for (size_t at = 0; at < fresh.size(); at += 11)
        points.push_back({SaveFault::WRITE_DIES, at});
    // The loop steps by 11 and may miss the end. This point stops the write at the last byte,
    // where the new text is almost complete.
    points.push_back({SaveFault::WRITE_DIES, fresh.size() - 1});
    points.push_back({SaveFault::FSYNC_DIES, 0});
    points.push_back({SaveFault::DIES_BEFORE_RENAME, 0});
    points.push_back({SaveFault::DIES_AFTER_RENAME, 0});
    for (const Point &p : points) {
        SCOPED_TRACE(testing::Message() << save_fault_name(p.fault) << " at " << p.at);
        // A child killed before the rename can leave its temporary file behind, so the directory
        // is emptied before each round.
        for (const std::string &f : data_files())
            std::remove(("data/" + f).c_str());
        ScopedTempDir::write(HISCORE_FILE, old_text);
        // The kill has to hit a process of its own. The child works on a copy of the test's memory
        // but on the same files, so the parent can look afterwards at what the child left on disk.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            arm_save_fault(p.fault, p.at);
            enter(65, 1, "New\n");
            // Reached only when the fault did not strike. _exit keeps the child from running the
            // remaining tests and exit handlers, and the normal exit status makes the parent's
            // check for SIGKILL fail.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child reached its kill point";
        // The rename is the turning point: a process that dies before it leaves the old table, and
        // one that dies after it leaves the new one. No kill point may leave a mixture.
        EXPECT_EQ(ScopedTempDir::read(HISCORE_FILE), p.fault == SaveFault::DIES_AFTER_RENAME ? fresh : old_text);
    }
}

// Sends messages straight to my_edit_proc, without the score table around it. The field edits the
// fixture's own buffer, so text and cursor can be set and read directly.
class EditFieldTest : public HiscoreTest {
protected:
    void SetUp() override
    {
        HiscoreTest::SetUp();
        field = {my_edit_proc, 100, 60, 500, text_height(font), makecol(255, 255, 255), 0, 0, D_EXIT, 22, 0, name, nullptr, nullptr};
    }
    void set_text(const char *text, int cursor)
    {
        std::memset(name, 0, sizeof name);
        ustrzcpy(name, HISCORE_NAME_SIZE, text);
        // The cursor is stored without a check, so a test can place it beyond the end of the text
        // and see how the field copes.
        field.d2 = cursor;
    }
    // Renders what the field should show into a bitmap of the field's size:
    // the characters from first on, the one at cursor_at (-1: none) as a block.
    BITMAP *expected_field(const std::string &chars, int cursor_at)
    {
        BITMAP *ref = create_bitmap(field.w, field.h);
        // The field's text lies over whatever is behind it, so the reference starts as a copy of
        // that area. Call this while BackBuffer still holds the plain background, before the field
        // is drawn or painted over.
        blit(BackBuffer, ref, field.x, field.y, 0, 0, field.w, field.h);
        for (size_t i = 0; i < chars.size(); i++) {
            char one[2] = {chars[i], 0};
            int white = makecol(255, 255, 255);
            // White text on a white ground gives the solid cursor block, while -1 leaves the
            // background showing around the other characters.
            textout_ex(ref, font, one, static_cast<int>(i) * 8, 0, white, static_cast<int>(i) == cursor_at ? white : -1);
        }
        return ref;
    }
    // The 16 bytes beyond HISCORE_NAME_SIZE are not the field's to use. A test fills them with a
    // marker to catch writes past the end.
    char name[HISCORE_NAME_SIZE + 16] = {};
    DIALOG field;
};

TEST_F(EditFieldTest, KeysEditTheNameAndMoveTheCursor)
{
    struct CASE {
        const char *start;
        int cursor;
        const char *typed;
        const char *text;
        int cursor_after;
    };
    // "abc" with the cursor at 3 and two steps left puts X at position 1 and the cursor at 2. A
    // cursor of 10 on "ab" comes back to 2 when Right is pressed. The 21-letter name has room for
    // X alone: Y and Z are refused and leave the cursor at 1.
    const CASE cases[] = {
        {"", 0, "abc", "abc", 3},
        {"abc", 3, "<<X", "aXbc", 2},
        {"abc", 3, "^~", "bc", 0},
        {"abc", 3, "\b", "ab", 2},
        {"abc", 0, "\b<", "abc", 0},
        {"abc", 3, "~>", "abc", 3},
        {"abc", 1, "$d", "abcd", 4},
        {"ab", 10, ">", "ab", 2},
        {"", 0, "a\x01\t\x7f\x1b", "a\x7f", 2},
        {"abcdefghijklmnopqrstu", 0, "XYZ", "Xabcdefghijklmnopqrstu", 1},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.typed);
        set_text(c.start, c.cursor);
        press(&field, keys(c.typed));
        EXPECT_STREQ(name, c.text);
        EXPECT_EQ(field.d2, c.cursor_after);
    }
}

TEST_F(EditFieldTest, MessageResults)
{
    // The calls build on each other: the 'a' typed here is still in the name when the Tab checks
    // compare it with "a" and later with "ay".
    set_text("", 0);
    EXPECT_EQ(my_edit_proc(MSG_WANTFOCUS, &field, 0), D_WANTFOCUS);
    EXPECT_EQ(my_edit_proc(MSG_LOSTFOCUS, &field, 0), D_WANTFOCUS);
    EXPECT_EQ(my_edit_proc(MSG_KEY, &field, 0), D_WANTFOCUS);
    EXPECT_EQ(my_edit_proc(MSG_CLICK, &field, 0), D_O_K);
    EXPECT_EQ(my_edit_proc(MSG_IDLE, &field, 0), D_O_K);
    EXPECT_EQ(my_edit_proc(MSG_CHAR, &field, KEY_ENTER << 8 | 13), D_CLOSE);
    EXPECT_EQ(my_edit_proc(MSG_CHAR, &field, KEY_LEFT << 8), D_USED_CHAR);
    // A plain letter is left unused by MSG_CHAR, since that is what makes the engine go on to send
    // MSG_UCHAR, where the insertion happens.
    EXPECT_EQ(my_edit_proc(MSG_CHAR, &field, KEY_A << 8 | 'a'), D_O_K);
    EXPECT_EQ(my_edit_proc(MSG_UCHAR, &field, 'a'), D_USED_CHAR);
    // The field must not claim Escape, or the engine would take it as used and keep the dialog
    // open.
    EXPECT_EQ(my_edit_proc(MSG_UCHAR, &field, 27), D_O_K);
    field.flags = 0;
    EXPECT_EQ(my_edit_proc(MSG_CHAR, &field, KEY_ENTER << 8 | 13), D_O_K) << "without D_EXIT Enter does not close";

    // Tab blocks the next character, and only until the next key press.
    EXPECT_EQ(my_edit_proc(MSG_CHAR, &field, KEY_TAB << 8 | 9), D_O_K);
    EXPECT_EQ(my_edit_proc(MSG_UCHAR, &field, 'x'), D_O_K);
    EXPECT_STREQ(name, "a");
    my_edit_proc(MSG_CHAR, &field, KEY_Y << 8 | 'y');
    EXPECT_EQ(my_edit_proc(MSG_UCHAR, &field, 'y'), D_USED_CHAR);
    EXPECT_STREQ(name, "ay");

    // A full name swallows further characters.
    set_text("abcdefghijklmnopqrstuv", 22);
    // Characters refused for lack of room count as used, unlike characters the font can not draw,
    // for which the field returns D_O_K.
    EXPECT_EQ(my_edit_proc(MSG_UCHAR, &field, 'w'), D_USED_CHAR);
    EXPECT_STREQ(name, "abcdefghijklmnopqrstuv");
}

// What the field takes, its font draws: a character the font has no glyph
// for (the library would draw '^') types nothing, whatever the font is. The
// game's own font holds ' ' to '~' only, as the first font here does.
TEST_F(EditFieldTest, TheFieldTakesOnlyCharactersItsFontDraws)
{
    FONT *ascii = extract_font_range(font, ' ', '~');
    FONT *a_only = extract_font_range(font, 'A', 'A');
    FONT *e_acute = extract_font_range(font, 0xE9, 0xE9);
    // Merging two single-character fonts gives one with a wide gap between its ranges. 'B' and
    // 0xEA lie just beyond the two glyphs and show that each range ends where it should.
    FONT *a_and_e = merge_fonts(a_only, e_acute);
    ASSERT_TRUE(ascii && a_only && e_acute && a_and_e);
    struct CASE {
        const char *font_name;
        FONT *f;
        int c;
        bool taken;
    };
    const CASE cases[] = {
        {"ASCII", ascii, 'a', true},
        {"ASCII", ascii, ' ', true},
        {"ASCII", ascii, '~', true},
        {"ASCII", ascii, '^', true},
        {"ASCII", ascii, 0x7F, false},
        {"ASCII", ascii, 0xE9, false},  // é
        {"ASCII", ascii, 0xA0, false},
        {"ASCII", ascii, 0x20AC, false},  // €
        {"library's", font, 0x7F, true},
        {"library's", font, 0xE9, true},
        {"library's", font, 0xA0, false},  // a gap between its ranges
        {"library's", font, 0xA1, true},
        {"library's", font, 0x20AC, false},  // it has €, but the 8-bit text format can not hold it
        {"A and é", a_and_e, 'A', true},
        {"A and é", a_and_e, 'B', false},
        {"A and é", a_and_e, 0xE9, true},
        {"A and é", a_and_e, 0xEA, false},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(testing::Message() << c.font_name << " font, character " << c.c);
        DigitFont = c.f;
        set_text("x", 1);
        // An empty key press stands in for the MSG_CHAR that comes before each character, so no
        // block from an earlier Tab can affect the result.
        my_edit_proc(MSG_CHAR, &field, 0);
        EXPECT_EQ(my_edit_proc(MSG_UCHAR, &field, c.c), c.taken ? D_USED_CHAR : D_O_K);
        // The expected text is built with usetc, which returns the number of bytes it wrote, so
        // the terminator lands right behind the added character.
        char want[16] = "x";
        if (c.taken)
            usetc(want + 1 + usetc(want + 1, c.c), 0);
        EXPECT_STREQ(name, want);
        EXPECT_EQ(field.d2, c.taken ? 2 : 1);
    }
    // The library's font goes back in before the others are destroyed, so DigitFont does not point
    // at a freed font.
    DigitFont = font;
    for (FONT *f : {ascii, a_only, e_acute, a_and_e})
        destroy_font(f);
}

// In UTF-8, 22 four-byte characters would need 89 bytes: the buffer's 80
// bound the name before the character limit does. The field takes only what
// its font draws, so the font gets a glyph at U+1F600 (the library's 'A').
TEST_F(EditFieldTest, MultiByteCharactersNeverPassTheBuffer)
{
    FONT *emoji = extract_font_range(font, 'A', 'A');
    ASSERT_NE(emoji, nullptr);
    ASSERT_EQ(transpose_font(emoji, 0x1F600 - 'A'), 0);
    DigitFont = emoji;
    // The whole array is filled with a marker and only the first byte is cleared. That makes an
    // empty name and leaves the bytes behind the buffer recognisable.
    std::memset(name, '#', sizeof name);
    name[0] = 0;
    field.d2 = 0;
    set_uformat(U_UTF8);
    // 30 presses go beyond both limits, the buffer's size and the 22 characters, so the field has
    // to refuse some of them.
    for (int i = 0; i < 30; i++) {
        my_edit_proc(MSG_CHAR, &field, 0);
        my_edit_proc(MSG_UCHAR, &field, 0x1F600);
    }
    // Both lengths are taken while UTF-8 is still set, because these functions read the text in
    // the current format. In the 8-bit format each byte would count as a character.
    int chars = ustrlen(name);
    int bytes = ustrsizez(name);
    set_uformat(U_ASCII);
    DigitFont = font;
    destroy_font(emoji);
    // 19 characters take 19 * 4 + 1 = 77 bytes with the terminator. A twentieth would need 81, one
    // more than the 80 there are.
    EXPECT_EQ(chars, 19);
    EXPECT_LE(bytes, HISCORE_NAME_SIZE);
    for (size_t i = HISCORE_NAME_SIZE; i < sizeof name; i++)
        EXPECT_EQ(name[i], '#') << "byte " << i << " past the buffer";
}

TEST_F(EditFieldTest, DrawingShowsTheVisiblePartAndTheCursorBlock)
{
    struct CASE {
        const char *what;
        const char *text;
        int cursor, w, flags;
        const char *shown;  // from the left edge, ' ' for the end position
        int block;          // index in shown, -1 none
    };
    // A width of 40 shows five characters. With the cursor at the end of ten letters, the empty
    // end position takes one cell, which leaves "ghij " with the block at index 4. With the cursor
    // at 7 the view starts at 'd', so 'h' is the last cell shown.
    const CASE cases[] = {
        {"empty focused field", "", 0, 500, D_GOTFOCUS, " ", 0},
        {"without focus no block", "abc", 1, 500, 0, "abc ", -1},
        {"cursor inside a fitting text", "abcdefghij", 2, 40, D_GOTFOCUS, "abcde", 2},
        {"cursor at the end of a long text", "abcdefghij", 10, 40, D_GOTFOCUS, "ghij ", 4},
        {"cursor inside a long text", "abcdefghij", 7, 40, D_GOTFOCUS, "defgh", 4},
    };
    for (const CASE &c : cases) {
        SCOPED_TRACE(c.what);
        // A blue ground with grey dots is used because a plain one would not show whether the
        // saved background came back in the right place.
        clear_to_color(BackBuffer, makecol(0, 0, 90));
        for (int i = 0; i < 500; i += 7)
            putpixel(BackBuffer, field.x + i, field.y + 3, makecol(200, 200, 200));
        set_text(c.text, c.cursor);
        field.w = c.w;
        field.flags = D_EXIT | c.flags;
        // The field saves the background behind it here and keeps it in dp3, so width and flags
        // have to be set first.
        my_edit_proc(MSG_START, &field, 0);
        ASSERT_NE(field.dp3, nullptr);
        // Built before the area is painted red, because expected_field copies the background from
        // BackBuffer.
        BITMAP *ref = expected_field(c.shown, c.block);
        // Drawn over something else: the saved background comes back first.
        rectfill(BackBuffer, field.x, field.y, field.x + field.w - 1, field.y + field.h - 1, makecol(255, 0, 0));
        my_edit_proc(MSG_DRAW, &field, 0);
        EXPECT_TRUE(area_equals(BackBuffer, field.x, field.y, ref, 0, 0, field.w, field.h));
        destroy_bitmap(ref);
        my_edit_proc(MSG_END, &field, 0);
        EXPECT_EQ(field.dp3, nullptr);
    }

    gui_mg_color = makecol(128, 128, 128);
    set_text("W", 1);
    field.w = 500;
    field.flags = D_DISABLED;
    // This part draws without MSG_START, and dp3 is null after the last MSG_END, so the field also
    // has to draw when it has no saved background.
    clear(BackBuffer);
    my_edit_proc(MSG_DRAW, &field, 0);
    bool grey = false;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            grey = grey || getpixel(BackBuffer, field.x + x, field.y + y) == gui_mg_color;
    EXPECT_TRUE(grey) << "a disabled field draws in gui_mg_color";
}

TEST_F(HiscoreTest, TheTableMarksItsRowAndShowsTheStoredNames)
{
    ScopedTempDir::write(HISCORE_FILE, table_file(full_table()));
    push_config_state();
    set_config_file(HISCORE_FILE);
    clear(BackBuffer);
    // Marks row 2, shows 12345 as its score in place of the stored one, and names player 1 in the
    // title.
    draw_high_score_table(2, 12345, 1);
    pop_config_state();
    const int h = text_height(DigitFont);
    const int white = makecol(255, 255, 255);
    // Looks for any white pixel in one text row between x0 and x1, with x1 itself left out, so
    // neighbouring cells can be tested without overlap.
    auto white_in = [&](int x0, int x1, int y) {
        for (int py = y; py < y + h; py++)
            for (int px = x0; px < x1; px++)
                if (getpixel(BackBuffer, px, py) == white)
                    return true;
        return false;
    };
    const int name_x = text_length(DigitFont, " 0. ") + 5;
    for (int i = 0; i < 10; i++) {
        SCOPED_TRACE(i);
        int y = (h + 3) * i + 50;
        // The marked row leaves its name column empty, since the name field is placed there for
        // typing.
        EXPECT_EQ(white_in(name_x, name_x + 8, y), i != 2) << "names on every row but the marked one";
        // Scores end at x 630: the marked row shows the new score's 5 digits.
        int digits = i == 2 ? 5 : (i == 0 ? 3 : 2);
        EXPECT_TRUE(white_in(630 - 8, 630, y));
        EXPECT_FALSE(white_in(630, 640, y));
        // This cell must hold the first digit and the one to its left must be blank, which fixes
        // the number of digits. For 12345 the first digit starts at 630 - 40 = 590.
        EXPECT_TRUE(white_in(630 - 8 * digits, 630 - 8 * digits + 8, y));
        EXPECT_FALSE(white_in(630 - 8 * digits - 8, 630 - 8 * digits, y));
    }
    int y = (h + 3) * 2 + 50;
    EXPECT_EQ(getpixel(BackBuffer, 3, y - 2), makecol(0, 255, 0));
    EXPECT_EQ(getpixel(BackBuffer, 632, y + h + 2), makecol(0, 255, 0));
    // One pixel below the corner the green must have ended, so an outline that is too tall is
    // caught as well.
    EXPECT_NE(getpixel(BackBuffer, 3, y + h + 3), makecol(0, 255, 0));
    EXPECT_TRUE(title_shows("Enter name for Player 1"));

    clear(BackBuffer);
    ViewHighScore();
    EXPECT_TRUE(title_shows("Top Scores"));
    EXPECT_EQ(getpixel(BackBuffer, 3, y - 2), 0) << "no marked row";
}

}  // namespace
