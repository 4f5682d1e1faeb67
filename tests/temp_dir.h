// A private working directory for tests that read and write real files: made
// under /tmp, entered on construction, emptied and left on destruction. Each
// test runs in its own process, so changing directory touches no other test.
#ifndef RUVO_TESTS_TEMP_DIR_H
#define RUVO_TESTS_TEMP_DIR_H

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <algorithm>
#include <vector>

class ScopedTempDir {
public:
    ScopedTempDir()
    {
        char tmpl[] = "/tmp/ruvo_test_XXXXXX";
        if (!mkdtemp(tmpl))
            ADD_FAILURE() << "cannot make a temporary directory";
        dir_ = tmpl;
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd) || chdir(dir_.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << dir_;
        old_dir_ = cwd;
    }
    ~ScopedTempDir()
    {
        for (const std::string &name : files())
            std::remove((dir_ + "/" + name).c_str());
        if (chdir(old_dir_.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << old_dir_;
        rmdir(dir_.c_str());
    }
    ScopedTempDir(const ScopedTempDir &) = delete;
    ScopedTempDir &operator=(const ScopedTempDir &) = delete;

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
