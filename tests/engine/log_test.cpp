// The debug log: tabs, clamping and appending, in a private directory.
#include "log.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { LogIndent = 0; }
    void TearDown() override { LogIndent = 0; }
    static std::string contents()
    {
        std::ifstream in("log.txt", std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    ScopedTempDir dir;
};

TEST_F(LogTest, IndentIsClampedAndWrittenAsTabs)
{
    struct Case {
        int indent;
        int tabs;  // written, and stored back into LogIndent
    };
    const Case cases[] = {{0, 0}, {2, 2}, {64, 64}, {65, 64}, {100, 64}, {-3, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.indent);
        std::remove("log.txt");
        LogIndent = c.indent;
        Log("x=%i\n", 5);
        EXPECT_EQ(contents(), std::string(c.tabs, '\t') + "x=5\n");
        EXPECT_EQ(LogIndent, c.tabs);
    }
}

TEST_F(LogTest, AppendsWithoutAddingLineEnds)
{
    LogIndent = 1;
    Log("first");
    Log("second %s", "text");
    Log("\n");
    EXPECT_EQ(contents(), "\tfirst\tsecond text\t\n");
}

TEST_F(LogTest, UnopenableFileWritesNothingButStillClamps)
{
    ASSERT_EQ(mkdir("log.txt", 0700), 0);  // a directory can't be opened for appending
    LogIndent = 99;
    Log("lost\n");
    EXPECT_EQ(LogIndent, 64);
    rmdir("log.txt");
}

}  // namespace
