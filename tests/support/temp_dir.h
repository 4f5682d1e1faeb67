// A private directory for tests that read and write real files: made under
// /tmp and, unless asked to stay outside, entered on construction. On
// destruction the working directory of the construction is entered again and
// the directory is removed with everything in it. Each test runs in its own
// process, so changing directory touches no other test.
#ifndef RUVO_TESTS_TEMP_DIR_H
#define RUVO_TESTS_TEMP_DIR_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

class ScopedTempDir {
public:
    enum Where { ENTER, STAY_OUTSIDE };
    explicit ScopedTempDir(Where where = ENTER)
    {
        char tmpl[] = "/tmp/ruvo_test_XXXXXX";
        if (!mkdtemp(tmpl))
            ADD_FAILURE() << "cannot make a temporary directory";
        dir_ = tmpl;
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd))
            ADD_FAILURE() << "cannot tell the working directory";
        old_dir_ = cwd;
        if (where == ENTER && chdir(dir_.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << dir_;
    }
    ~ScopedTempDir()
    {
        if (chdir(old_dir_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << old_dir_;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScopedTempDir(const ScopedTempDir &) = delete;
    ScopedTempDir &operator=(const ScopedTempDir &) = delete;

    const std::string &path() const { return dir_; }

    // The names in the directory, sorted.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (DIR *d = opendir(dir_.c_str())) {
            while (dirent *e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..")
                    names.push_back(n);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static void write(const std::string &name, const std::string &text)
    {
        std::ofstream out(name, std::ios::binary);
        out << text;
    }
    static std::string read(const std::string &name)
    {
        std::ifstream in(name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string dir_, old_dir_;
};

#endif
