// The debug log: tabs, clamping and appending, in a private directory.
#include "log.h"

#include "special_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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

// A directory, a FIFO or a device in the log's place is not written, and the
// call neither blocks nor fails to clamp. The FIFO has a reader, so that
// anything written to it could be read back.
TEST_F(LogTest, OnlyARegularFileIsWrittenButTheIndentIsStillClamped)
{
    for (SPECIAL_KIND kind : {SPECIAL_DIRECTORY, SPECIAL_DEV_ZERO}) {
        SCOPED_TRACE(special_kind_name(kind));
        SpecialFile special("log.txt", kind);
        LogIndent = 99;
        Log("lost\n");
        EXPECT_EQ(LogIndent, 64);
    }
    ASSERT_EQ(mkfifo("log.txt", 0666), 0);
    const int reader = open("log.txt", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    LogIndent = 99;
    Log("lost\n");
    EXPECT_EQ(LogIndent, 64);
    char buf[128];
    EXPECT_LE(read(reader, buf, sizeof buf), 0);
    close(reader);
    unlink("log.txt");
}

}  // namespace
