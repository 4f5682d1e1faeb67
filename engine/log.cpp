// The debug log.
#include "log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>

// Appends indented, formatted text to a file; the indent is clamped before the open result is
// checked, so a failed open still corrects it.
int LogIndent = 0;

// log.txt for appending, made when missing. Only a regular file is written:
// a FIFO or a device in its place is opened without blocking and left alone.
static std::FILE *open_log(void)
{
    const int fd = open("log.txt", O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return NULL;
    struct stat st;
    std::FILE *f = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fdopen(fd, "a") : NULL;
    if (!f)
        close(fd);
    return f;
}

void Log(const char *format, ...)
{
    std::FILE *f = open_log();
    if (LogIndent < 0)
        LogIndent = 0;
    if (LogIndent > 64)
        LogIndent = 64;
    if (!f)
        return;
    for (int i = 0; i < LogIndent; i++)
        std::fputc('\t', f);
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fflush(f);
    std::fclose(f);
}
