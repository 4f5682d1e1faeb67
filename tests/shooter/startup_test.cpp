// ruvo's start-up pieces: the program-directory rule, the settings reader and
// the hand-over of the display-switch notice.
#include "startup.h"

#include "datcheck.h"
#include "drs.h"
#include "special_file.h"
#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace {

TEST(ProgramDirectory, IsTheTextBeforeTheLastSlash)
{
    const std::string long_dir = "/" + std::string(4990, 'd');
    struct Case {
        std::string path;
        std::string dir;
    };
    const Case cases[] = {
        {"/games/ruvo/ruvo", "/games/ruvo"},
        {"/ruvo", "/"},
        {"ruvo", ""},
        {"./ruvo", "."},
        {"build/bin/ruvo", "build/bin"},
        {long_dir + "/ruvo", long_dir},  // 5000 characters, nothing cut
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        EXPECT_EQ(ProgramDirectory(c.path.c_str()), c.dir);
    }
    EXPECT_EQ(ProgramDirectory(nullptr), "");
}

// A temporary directory that the test enters itself, through the code under test.
class InTempDir : public ::testing::Test {
protected:
    static std::string cwd()
    {
        char buf[4096];
        return getcwd(buf, sizeof buf) ? buf : "";
    }
    const ScopedTempDir temp{ScopedTempDir::STAY_OUTSIDE};
    const std::string &dir = temp.path();
};

TEST_F(InTempDir, ChangesToTheProgramDirectoryOnlyWhenThePathHasOne)
{
    ChangeToProgramDirectory((dir + "/ruvo").c_str());
    EXPECT_EQ(cwd(), dir);
    ChangeToProgramDirectory("ruvo");
    EXPECT_EQ(cwd(), dir);
    ChangeToProgramDirectory("/no/such/place/ruvo");  // not reported, nothing changes
    EXPECT_EQ(cwd(), dir);
    ChangeToProgramDirectory("/ruvo");
    EXPECT_EQ(cwd(), "/");
}

TEST_F(InTempDir, SettingsComeFromRuvoCfgWithDefaults)
{
    ASSERT_EQ(chdir(dir.c_str()), 0);
    struct Case {
        const char *what;
        std::string file;  // "" for no file at all
        SETTINGS want;
        int show_fps;
    };
    const int desktop = desktop_color_depth();
    const Case cases[] = {
        {"no file", "", {640, 480, desktop, 255}, 0},
        {"all keys", "[screen]\nwidth = 800\nheight = 600\ncolor = 16\nshow_fps = 1\n[sound]\nmaster_volume = 90\n",
         {800, 600, 16, 90}, 1},
        {"keys in the wrong section", "[sound]\nwidth = 800\n[screen]\nmaster_volume = 9\n", {640, 480, desktop, 255},
         0},
        // Bytes that stall or derail the library's UTF-8 reader are read as
        // plain 8-bit text: nothing hangs and no line is lost.
        {"malformed bytes", "[screen]\n; \xfd\x80\x80\x80\x80\x80\nname = \xff\ncolor = 13\nwidth = 320\n",
         {320, 480, 13, 255}, 0},
        // Screen values come back as read (the display set-up judges them);
        // the volume is held to 0..255, since the library takes a negative
        // one as "leave it unchanged".
        {"out-of-range screen values", "[screen]\nwidth = -1\nheight = 0x11170\ncolor = 0\n", {-1, 70000, 0, 255}, 0},
        {"volume in hex", "[sound]\nmaster_volume = 0x80\n", {640, 480, desktop, 128}, 0},
        {"volume 0", "[sound]\nmaster_volume = 0\n", {640, 480, desktop, 0}, 0},
        {"volume -1", "[sound]\nmaster_volume = -1\n", {640, 480, desktop, 0}, 0},
        {"volume far below", "[sound]\nmaster_volume = -2147483648\n", {640, 480, desktop, 0}, 0},
        {"volume 255", "[sound]\nmaster_volume = 255\n", {640, 480, desktop, 255}, 0},
        {"volume 256", "[sound]\nmaster_volume = 256\n", {640, 480, desktop, 255}, 0},
        {"volume far above", "[sound]\nmaster_volume = 2147483647\n", {640, 480, desktop, 255}, 0},
        {"volume not a number", "[sound]\nmaster_volume = nan\n", {640, 480, desktop, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("ruvo.cfg");
        if (!c.file.empty()) {
            std::FILE *f = std::fopen("ruvo.cfg", "wb");
            ASSERT_NE(f, nullptr);
            std::fwrite(c.file.data(), 1, c.file.size(), f);
            std::fclose(f);
        }
        datcheck_set_config_file("ruvo.cfg");  // as the start-up selects it
        ShowFPS = -1;
        SETTINGS s = ReadSettings();
        EXPECT_EQ(s.width, c.want.width);
        EXPECT_EQ(s.height, c.want.height);
        EXPECT_EQ(s.color, c.want.color);
        EXPECT_EQ(s.master_volume, c.want.master_volume);
        EXPECT_EQ(ShowFPS, c.show_fps);
    }
    // A FIFO, a device or a directory in the file's place: no file, never opened.
    for (SPECIAL_KIND kind : SPECIAL_KINDS) {
        SCOPED_TRACE(special_kind_name(kind));
        SpecialFile special("ruvo.cfg", kind);
        datcheck_set_config_file("ruvo.cfg");
        SETTINGS s = ReadSettings();
        EXPECT_EQ(s.width, 640);
        EXPECT_EQ(s.height, 480);
        EXPECT_EQ(s.color, desktop);
        EXPECT_EQ(s.master_volume, 255);
        EXPECT_EQ(special.opened(), 0);
    }
    set_config_data("", 0);
}

TEST(SwitchCallback, EveryRequestReachesTheMainThreadOnce)
{
    while (TakeSwitchInRequest()) {
    }
    EXPECT_FALSE(TakeSwitchInRequest());
    SwitchCallback();
    SwitchCallback();  // two notices before a frame: one repaint
    EXPECT_TRUE(TakeSwitchInRequest());
    EXPECT_FALSE(TakeSwitchInRequest());

    // Notices from another thread while the main thread keeps taking them:
    // the last notice is never lost.
    std::thread display([] {
        for (int i = 0; i < 10000; i++)
            SwitchCallback();
    });
    int taken = 0;
    for (int i = 0; i < 10000; i++)
        taken += TakeSwitchInRequest();
    display.join();
    taken += TakeSwitchInRequest();
    EXPECT_GE(taken, 1);
    EXPECT_FALSE(TakeSwitchInRequest());
}

// Counts the copies to the stand-in screen and the pixels they cover.
struct ScreenCopies {
    int blits = 0;
    long pixels = 0;
};

void count_screen_copies(void *user, int what, BITMAP *dest, int, int, int w, int h)
{
    if (what != DRS_SEAM_BLIT || dest == DRS_work)
        return;
    auto *copies = static_cast<ScreenCopies *>(user);
    copies->blits++;
    copies->pixels += static_cast<long>(w) * h;
}

TEST(SwitchCallback, NextUpdateAfterHandlingCopiesTheWholeScreen)
{
    set_color_depth(32);
    BITMAP *fake_screen = create_bitmap(64, 48);
    ASSERT_NE(fake_screen, nullptr);
    ScreenCopies copies;
    DRS_SEAM seam{fake_screen, count_screen_copies, &copies, 0};
    DRS_set_seam(&seam);
    ASSERT_EQ(DRS_init(20, nullptr, 0), 0);
    while (TakeSwitchInRequest()) {
    }
    // Settle the first full redraw, then frames without marks copy nothing.
    DRS_start_frame();
    DRS_update_screen();
    DRS_start_frame();
    DRS_update_screen();
    copies = ScreenCopies();
    HandleDisplaySwitch();  // no notice: nothing changes
    DRS_start_frame();
    DRS_update_screen();
    EXPECT_EQ(copies.pixels, 0);

    SwitchCallback();
    DRS_start_frame();
    HandleDisplaySwitch();
    DRS_update_screen();
    EXPECT_EQ(copies.pixels, 64L * 48);

    DRS_exit();
    DRS_set_seam(nullptr);
    destroy_bitmap(fake_screen);
}

}  // namespace
