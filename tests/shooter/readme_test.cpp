// The README's example files, copied as they stand: its "ruvo.cfg" block read
// by the game's own settings reader and controls loader, its "data/ruvo.hsc"
// block by the high-score table. The library keeps anything after a value on
// its line as part of the value, so a trailing "; comment" there would turn a
// type or key name into text the game does not know; every value the README
// states must come back as it states it.
#include "controls.h"
#include "data.h"
#include "gfx.h"
#include "hiscore.h"
#include "startup.h"

#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readme()
{
    std::ifstream in(RUVO_README, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The first indented block after the heading line `heading`, its four blanks
// of indentation taken off ("" when there is no such heading).
std::string example_block(const std::string &text, const std::string &heading)
{
    std::istringstream in(text);
    std::string line, block;
    bool under = false, inside = false;
    while (std::getline(in, line)) {
        if (!under) {
            under = line == heading;
            continue;
        }
        if (line.compare(0, 4, "    ") == 0) {
            inside = true;
            block += line.substr(4) + "\n";
        } else if (inside && !line.empty()) {
            break;
        } else if (inside) {
            block += "\n";
        }
    }
    return block;
}

struct STATED {
    std::string section, key, value;
    bool operator==(const STATED &o) const { return section == o.section && key == o.key && value == o.value; }
};
std::ostream &operator<<(std::ostream &os, const STATED &s)
{
    return os << "[" << s.section << "] " << s.key << " = '" << s.value << "'";
}

std::string trim(const std::string &s)
{
    const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// What a reader of the README takes the block to say: its sections and its
// key = value lines, with the '#' lines skipped as comments.
std::vector<STATED> stated_values(const std::string &block)
{
    std::vector<STATED> out;
    std::istringstream in(block);
    std::string line, section;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        const size_t eq = line.find('=');
        out.push_back({section, trim(line.substr(0, eq)), eq == std::string::npos ? "" : trim(line.substr(eq + 1))});
    }
    return out;
}

struct INPUT_DELETER {
    void operator()(INPUT *input) const { destroy_input(&input); }
};

// What the game read from the copied file.
struct READ_BACK {
    SETTINGS settings;
    int show_fps;
    std::unique_ptr<INPUT, INPUT_DELETER> player1;
};

int key_of(const READ_BACK &r, int control) { return get_input_key(r.player1.get(), control); }

TEST(ReadmeExample, RuvoCfgReadsBackAsItStates)
{
    const ScopedTempDir dir;
    const std::string block = example_block(readme(), "## ruvo.cfg");
    ASSERT_FALSE(block.empty()) << "no example block under \"## ruvo.cfg\" in " << RUVO_README;

    // Each value the example states, as written there, and the game's reading of it.
    struct Case {
        STATED stated;
        std::function<int(const READ_BACK &)> read;
        int want;
    };
    const Case cases[] = {
        {{"screen", "width", "800"}, [](const READ_BACK &r) { return r.settings.width; }, 800},
        {{"screen", "height", "600"}, [](const READ_BACK &r) { return r.settings.height; }, 600},
        {{"screen", "color", "32"}, [](const READ_BACK &r) { return r.settings.color; }, 32},
        {{"screen", "show_fps", "0"}, [](const READ_BACK &r) { return r.show_fps; }, 0},
        {{"sound", "master_volume", "200"}, [](const READ_BACK &r) { return r.settings.master_volume; }, 200},
        {{"controls", "Player1_Type", "Keyboard"},
         [](const READ_BACK &r) { return get_input_type(r.player1.get()); }, INPUT_TYPE_KEYBOARD},
        {{"controls", "Player1_Up", "UP"}, [](const READ_BACK &r) { return key_of(r, INPUT_UP); }, KEY_UP},
        // Not player 1's default key: a type the loader did not know would bring RCONTROL.
        {{"controls", "Player1_Fire", "SPACE"}, [](const READ_BACK &r) { return key_of(r, INPUT_FIRE); }, KEY_SPACE},
    };
    std::vector<STATED> want_stated;
    for (const Case &c : cases)
        want_stated.push_back(c.stated);
    EXPECT_EQ(stated_values(block), want_stated) << "the README's example no longer says what this table holds";

    ScopedTempDir::write("ruvo.cfg", block);
    set_config_file("ruvo.cfg");
    ShowFPS = -1;
    READ_BACK r;
    r.settings = ReadSettings();
    r.show_fps = ShowFPS;
    r.player1.reset(load_player_input_config(1));
    ASSERT_NE(r.player1, nullptr);
    for (const Case &c : cases)
        EXPECT_EQ(c.read(r), c.want) << c.stated;
    // The controls the example leaves out keep player 1's default keys.
    EXPECT_EQ(key_of(r, INPUT_DOWN), KEY_DOWN);
    EXPECT_EQ(key_of(r, INPUT_RIGHT), KEY_RIGHT);
    EXPECT_EQ(key_of(r, INPUT_LEFT), KEY_LEFT);
    set_config_data("", 0);
}

int no_typing(DIALOG *, int) { return 0; }

TEST(ReadmeExample, HighScoreTableReadsBackAsItStates)
{
    const ScopedTempDir dir;
    const std::string block = example_block(readme(), "## High scores");
    ASSERT_FALSE(block.empty()) << "no example block under \"## High scores\" in " << RUVO_README;
    const std::vector<STATED> want = {{"scores", "Name0", "Vyn"}, {"scores", "Score0", "0"}};
    EXPECT_EQ(stated_values(block), want) << "the README's example no longer says what this test checks";

    ASSERT_EQ(mkdir("data", 0755), 0);
    ScopedTempDir::write(HISCORE_FILE, block);
    const int old_depth = get_color_depth();
    set_color_depth(32);
    BackBuffer = create_bitmap(640, 480);
    DigitFont = font;
    HISCORE_set_dialog_runner(no_typing);

    // A score above the example's entry 0 moves that entry to row 1 as it was read.
    EXPECT_EQ(ProcessHighScore(1, 1), 0);
    push_config_state();
    set_config_file(HISCORE_FILE);
    EXPECT_STREQ(get_config_string("scores", "Name1", "(missing)"), "Vyn");
    EXPECT_EQ(get_config_int("scores", "Score1", -1), 0);
    pop_config_state();

    HISCORE_set_dialog_runner(nullptr);
    destroy_bitmap(BackBuffer);
    BackBuffer = nullptr;
    DigitFont = nullptr;
    set_color_depth(old_depth);
}

}  // namespace
