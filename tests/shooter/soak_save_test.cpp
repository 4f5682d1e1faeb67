// Saving under fire: a child process saves the controls (two different sets
// in turn) or enters high scores, one after another, and is killed (SIGKILL)
// at a step of its saves drawn at random, a few hundred times; and the
// controls are saved onto a full filesystem (a small tmpfs of our own, mounted
// in a private mount namespace so nothing outlives the test). The child itself
// tells when it has reached the step, so the machine's load cannot move a
// kill. Each time "ruvo.cfg" and "data/ruvo.hsc" must be exactly the old or
// the new file, whole, and must read back as what was saved. The temporary
// files that kills leave behind are aged by two minutes and kept: the next
// save that completes must have removed them, so they never pile up.
#include "controls.h"
#include "data.h"
#include "gfx.h"
#include "hiscore.h"

#include "save_fault.h"
#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int KILLS = 300;
const int CONTROLS[] = {INPUT_UP, INPUT_DOWN, INPUT_RIGHT, INPUT_LEFT, INPUT_FIRE};

// Two keyboard sets for player 1 that differ in every control.
const int SET_KEYS[2][5] = {
    {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT, KEY_RCONTROL},
    {KEY_I, KEY_K, KEY_L, KEY_J, KEY_SPACE},
};

INPUT *make_set(int k)
{
    INPUT *in = create_input(INPUT_TYPE_KEYBOARD);
    for (int i = 0; i < 5; i++)
        set_input_key(in, CONTROLS[i], SET_KEYS[k][i]);
    return in;
}

// Which set the file loads as: 0, 1, or -1 for neither.
int loaded_set()
{
    INPUT *in = load_player_input_config(1);
    int found = -1;
    for (int k = 0; k < 2 && found < 0; k++) {
        bool all = get_input_type(in) == INPUT_TYPE_KEYBOARD;
        for (int i = 0; i < 5; i++)
            all = all && get_input_key(in, CONTROLS[i]) == SET_KEYS[k][i];
        if (all)
            found = k;
    }
    destroy_input(&in);
    set_config_data("", 0);
    return found;
}

bool save_set(int k)
{
    INPUT *in = make_set(k);
    bool ok = save_player_config(1, in) == 0;
    destroy_input(&in);
    return ok;
}

// The names in dir other than `keep`.
std::vector<std::string> leftovers(const std::string &dir = ".", const std::string &keep = "ruvo.cfg")
{
    std::vector<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n != keep)
                names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

// A child that saves in a loop reports each completed save with a byte on a pipe.
struct SaveCounter {
    int fds[2] = {-1, -1};
    SaveCounter() { EXPECT_EQ(pipe(fds), 0); }
    ~SaveCounter()
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    // In the child, after each save.
    void saved() const
    {
        if (write(fds[1], "s", 1) != 1)
            _exit(1);
    }
    // In the parent, once the child is dead: how many saves it completed.
    int count()
    {
        close(fds[1]);
        fds[1] = -1;
        int n = 0;
        char buf[256];
        ssize_t got;
        while ((got = read(fds[0], buf, sizeof buf)) > 0)
            n += static_cast<int>(got);
        return n;
    }
};

// The steps a save makes through the crash-safe writer's seam: the start and
// the end of its write, its fsync and its rename.
constexpr int STEPS_PER_SAVE = 6;

// Forks a child that calls save_once(0), save_once(1), ..., reporting each
// one that returns true on saves, and stops at the given step of its saves
// (counted from 1) to tell the parent so; the parent then kills it (SIGKILL).
template <typename Fn>
void kill_saving_child(const SaveCounter &saves, int step, Fn save_once)
{
    int at_step[2];
    ASSERT_EQ(pipe(at_step), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(at_step[0]);
        arm_save_fault(SaveFault::STOPS_AT_STEP, static_cast<size_t>(step), at_step[1]);
        for (int k = 0; k < step; k++)
            if (save_once(k))
                saves.saved();
        _exit(1);  // the saves made fewer steps than that
    }
    close(at_step[1]);
    char report = 0;
    ssize_t got;
    while ((got = read(at_step[0], &report, 1)) < 0 && errno == EINTR) {
    }
    close(at_step[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child never reached step " << step;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The temporary files killed saves left in dir, carried from one kill to the
// next: each is aged past the minute a save leaves a temporary file alone,
// so once the next child has completed a save it must be gone.
class StaleTemporaries {
public:
    StaleTemporaries(const std::string &dir, const std::string &target) : dir_(dir), target_(target) {}
    ~StaleTemporaries()
    {
        for (const std::string &name : aged_)
            std::remove((dir_ + "/" + name).c_str());
    }
    StaleTemporaries(const StaleTemporaries &) = delete;
    StaleTemporaries &operator=(const StaleTemporaries &) = delete;
    void check(int saves_completed)
    {
        const std::vector<std::string> now = leftovers(dir_, target_);
        for (const std::string &name : aged_) {
            bool still = std::find(now.begin(), now.end(), name) != now.end();
            if (!still)
                removed++;
            // Six lower-case letters may be a person's copy and stay (one name in 180).
            else if (saves_completed > 0 && !lower_case_suffix(name))
                ADD_FAILURE() << name << " is older than the last save and still there";
        }
        std::set<std::string> next;
        for (const std::string &name : now) {
            EXPECT_EQ(name.rfind(target_ + ".", 0), 0u) << name;
            if (!aged_.count(name))
                left++;
            struct timeval t[2];
            gettimeofday(&t[0], nullptr);
            t[0].tv_sec -= 120;
            t[1] = t[0];
            EXPECT_EQ(utimes((dir_ + "/" + name).c_str(), t), 0) << name;
            next.insert(name);
        }
        aged_ = next;
    }
    int left = 0;     // temporary files kills left
    int removed = 0;  // of those, removed by a later save

private:
    bool lower_case_suffix(const std::string &name) const
    {
        return std::all_of(name.begin() + static_cast<long>(target_.size()) + 1, name.end(),
                           [](char c) { return c >= 'a' && c <= 'z'; });
    }
    std::string dir_, target_;
    std::set<std::string> aged_;
};

// Both files as the library writes them, made once by saving each set.
struct Contents {
    std::string text[2];
};

Contents record_contents()
{
    Contents c;
    for (int k = 0; k < 2; k++) {
        std::remove("ruvo.cfg");
        EXPECT_TRUE(save_set(k));
        c.text[k] = ScopedTempDir::read("ruvo.cfg");
    }
    return c;
}

TEST(SaveUnderFire, EveryKilledSaveLeavesTheOldOrTheNewFileWhole)
{
    ScopedTempDir dir;
    const Contents want = record_contents();
    ASSERT_NE(want.text[0], want.text[1]);
    ASSERT_EQ(loaded_set(), 1);

    std::mt19937 rng(20261221);
    // Steps spread over a few saves, so kills fall at every stage of one.
    std::uniform_int_distribution<int> step(1, 4 * STEPS_PER_SAVE);
    int seen[2] = {0, 0};
    StaleTemporaries temporaries(".", "ruvo.cfg");
    for (int kill_no = 0; kill_no < KILLS; kill_no++) {
        SCOPED_TRACE("kill " + std::to_string(kill_no));
        SaveCounter saves;
        ASSERT_NO_FATAL_FAILURE(kill_saving_child(saves, step(rng), [](int k) { return save_set(k % 2); }));

        std::string now = ScopedTempDir::read("ruvo.cfg");
        int k = now == want.text[0] ? 0 : now == want.text[1] ? 1 : -1;
        ASSERT_NE(k, -1) << "ruvo.cfg is neither file:\n" << now;
        ASSERT_EQ(loaded_set(), k);
        seen[k]++;
        // A kill before the rename may leave the temporary file behind; it
        // never stands in for the file, and a later save removes it.
        temporaries.check(saves.count());
    }
    std::printf("%d kills: old file %d times, new file %d times, %d temporary files left by kills, %d of them "
                "removed by later saves\n",
                KILLS, seen[0], seen[1], temporaries.left, temporaries.removed);
    // The kills must have landed between saves of both kinds.
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(temporaries.removed, 0);
}

// The high-score table after n entries made by enter_score(0) .. enter_score(n - 1).
int entered_score(int k)
{
    return 5000 + k;
}

int enter_score(int k)
{
    return ProcessHighScore(entered_score(k), 1 + k % 2);
}

int skip_name_entry(DIALOG *, int)
{
    return 0;
}

// Saved tables by their bytes: content -> number of entries made. Built by
// running the same entries here, one at a time, as far as needed.
class ScoreHistory {
public:
    explicit ScoreHistory(const std::string &start) { known_[start] = 0; }
    // The number of entries after which the file held exactly these bytes, or -1.
    int find(const std::string &bytes)
    {
        for (;;) {
            auto it = known_.find(bytes);
            if (it != known_.end())
                return it->second;
            if (made_ >= 20000)
                return -1;
            ScopedTempDir ref;
            if (mkdir("data", 0755) != 0)
                return -1;
            ScopedTempDir::write(HISCORE_FILE, replay_);
            int rank = enter_score(made_);
            if (rank != 0)
                return -1;
            replay_ = ScopedTempDir::read(HISCORE_FILE);
            known_[replay_] = ++made_;
            std::remove(HISCORE_FILE);
            rmdir("data");
        }
    }

private:
    std::map<std::string, int> known_;
    std::string replay_;  // the file after `made_` entries
    int made_ = 0;
};

class HighScoreSaves : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_back_ = BackBuffer;
        saved_font_ = DigitFont;
        BackBuffer = create_bitmap(640, 480);
        DigitFont = font;
        HISCORE_set_dialog_runner(skip_name_entry);
    }
    void TearDown() override
    {
        HISCORE_set_dialog_runner(nullptr);
        destroy_bitmap(BackBuffer);
        BackBuffer = saved_back_;
        DigitFont = saved_font_;
    }
    BITMAP *saved_back_ = nullptr;
    FONT *saved_font_ = nullptr;
};

TEST_F(HighScoreSaves, EveryKilledEntryLeavesTheOldOrTheNewTableWhole)
{
    ScopedTempDir dir;
    ASSERT_EQ(mkdir("data", 0755), 0);
    ScoreHistory history("");

    std::mt19937 rng(1221);
    std::uniform_int_distribution<int> step(1, 4 * STEPS_PER_SAVE);
    int most = 0;
    StaleTemporaries temporaries("data", "ruvo.hsc");
    for (int kill_no = 0; kill_no < KILLS; kill_no++) {
        SCOPED_TRACE("kill " + std::to_string(kill_no));
        // Every round starts from an empty table: each entry then goes to the top.
        std::remove(HISCORE_FILE);
        SaveCounter saves;
        ASSERT_NO_FATAL_FAILURE(kill_saving_child(saves, step(rng), [](int k) { return enter_score(k) == 0; }));

        std::string now = ScopedTempDir::read(HISCORE_FILE);
        int n = history.find(now);
        ASSERT_GE(n, 0) << "data/ruvo.hsc is no table the entries made:\n" << now;
        most = std::max(most, n);
        if (n > 0) {
            set_config_file(HISCORE_FILE);
            EXPECT_EQ(get_config_int("scores", "Score0", 0), entered_score(n - 1));
            set_config_data("", 0);
        }
        temporaries.check(saves.count());
    }
    std::printf("%d kills: up to %d entries saved before a kill, %d temporary files left by kills, %d of them "
                "removed by later saves\n",
                KILLS, most, temporaries.left, temporaries.removed);
    EXPECT_GT(most, 0);
    EXPECT_GT(temporaries.removed, 0);
    std::remove(HISCORE_FILE);
}

// Runs fn in a child with a private mount namespace holding a tmpfs of `bytes`
// at "mnt" in the current directory, which it works in. fn's result, 77 when
// the mount is not allowed here, or another number for a failure.
template <typename Fn>
int in_small_tmpfs(long bytes, Fn fn)
{
    pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0) {
        const char *where = "mnt";
        if (mkdir(where, 0755) != 0 && errno != EEXIST)
            _exit(1);
        char opts[64];
        std::snprintf(opts, sizeof opts, "size=%ld,mode=0755", bytes);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", where, "tmpfs", 0, opts) != 0)
            _exit(77);
        // The mount ends with the namespace; the empty directory goes with the test's.
        _exit(chdir(where) == 0 ? fn() : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 1;
    return WEXITSTATUS(status);
}

// Fills the filesystem of the current directory with a filler file until
// only `keep` bytes of room are left (as near as its blocks allow).
bool fill_leaving(long keep)
{
    int fd = open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    char block[512];
    std::memset(block, 'x', sizeof block);
    while (write(fd, block, sizeof block) == static_cast<ssize_t>(sizeof block)) {
    }
    // Full now: give back `keep` bytes from the end.
    off_t size = lseek(fd, 0, SEEK_END);
    bool ok = ftruncate(fd, size > keep ? size - keep : 0) == 0;
    close(fd);
    return ok;
}

TEST(SaveUnderFire, ASaveOnAFullDiskFailsAndKeepsTheOldFile)
{
    ScopedTempDir dir;
    const Contents want = record_contents();
    const long file_size = static_cast<long>(want.text[0].size());

    int failed = 0, worked = 0;
    // The room left goes from nothing to more than a whole file, in steps
    // smaller than the filesystem's blocks.
    for (long keep = 0; keep <= 3 * 4096; keep += 512) {
        SCOPED_TRACE("room " + std::to_string(keep));
        int rc = in_small_tmpfs(64 * 1024, [&]() -> int {
            ScopedTempDir::write("ruvo.cfg", want.text[0]);
            if (!fill_leaving(keep))
                return 2;
            bool saved = save_set(1);
            std::string now = ScopedTempDir::read("ruvo.cfg");
            if (now != want.text[saved ? 1 : 0])
                return 3;  // a cut or mixed file, or success reported for the old file
            if (loaded_set() != (saved ? 1 : 0))
                return 4;
            std::remove("filler");
            for (const std::string &name : leftovers())
                if (name != "filler")
                    return 5;  // a temporary file stayed behind after a failure
            return saved ? 10 : 11;
        });
        if (rc == 77)
            GTEST_SKIP() << "mounting a tmpfs is not allowed here (needs root in the initial namespace)";
        ASSERT_TRUE(rc == 10 || rc == 11) << "child result " << rc;
        (rc == 10 ? worked : failed)++;
        if (keep == 0) {
            EXPECT_EQ(rc, 11) << "a save with no room at all cannot have worked";
        }
        if (keep >= file_size + 4096) {
            EXPECT_EQ(rc, 10) << "a save with room for the file must work";
        }
    }
    std::printf("full disk: %d saves failed and kept the old file, %d saves had room\n", failed, worked);
}

}  // namespace
