// The debug log.
#include "log.h"

#include <cstdarg>
#include <cstdio>

// Appends indented, formatted text to a file; the indent is clamped before the open result is
// checked, so a failed open still corrects it.
int LogIndent = 0;

void Log(const char *format, ...)
{
    std::FILE *f = std::fopen("log.txt", "at+");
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
