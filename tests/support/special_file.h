// Special files put in a file's place, for the rows of the readers' tables:
// a FIFO, a link to /dev/zero, a directory. Every reader must take each for
// its missing or damaged file, without blocking and without reading for ever.
//
// A FIFO tells whether anything opened it for reading: a thread waits in a
// blocking open of its writing end, which returns as soon as a reader opens
// it. So a reader that would block in its open is let go at once (it reads an
// empty file) and the test sees opened() rather than hanging.
#ifndef RUVO_TESTS_SPECIAL_FILE_H
#define RUVO_TESTS_SPECIAL_FILE_H

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

enum SPECIAL_KIND { SPECIAL_FIFO, SPECIAL_DEV_ZERO, SPECIAL_DIRECTORY };

constexpr SPECIAL_KIND SPECIAL_KINDS[] = {SPECIAL_FIFO, SPECIAL_DEV_ZERO, SPECIAL_DIRECTORY};

inline const char *special_kind_name(SPECIAL_KIND kind)
{
    return kind == SPECIAL_FIFO ? "a FIFO" : kind == SPECIAL_DEV_ZERO ? "a link to /dev/zero" : "a directory";
}

class SpecialFile {
public:
    // Replaces whatever is at path.
    SpecialFile(const std::string &path, SPECIAL_KIND kind) : path_(path)
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        bool made = kind == SPECIAL_FIFO       ? mkfifo(path_.c_str(), 0666) == 0
                    : kind == SPECIAL_DEV_ZERO ? symlink("/dev/zero", path_.c_str()) == 0
                                               : mkdir(path_.c_str(), 0777) == 0;
        if (!made)
            ADD_FAILURE() << "cannot make " << special_kind_name(kind) << " at " << path_;
        if (made && kind == SPECIAL_FIFO)
            watcher_ = std::thread([this] { watch(); });
    }
    ~SpecialFile()
    {
        if (watcher_.joinable()) {
            stop_ = true;
            // Opening the reading end ends the watcher's wait.
            int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            watcher_.join();
            if (fd >= 0)
                close(fd);
        }
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    SpecialFile(const SpecialFile &) = delete;
    SpecialFile &operator=(const SpecialFile &) = delete;

    // How often a reader opened the FIFO (0 for the other kinds).
    int opened() const { return opens_; }

private:
    void watch()
    {
        for (;;) {
            int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0 && errno == EINTR)
                continue;
            if (fd >= 0)
                close(fd);
            if (fd < 0 || stop_)
                return;
            opens_++;
        }
    }

    std::string path_;
    std::thread watcher_;
    std::atomic<bool> stop_{false};
    std::atomic<int> opens_{0};
};

#endif
