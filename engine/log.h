// The debug log: Log appends a formatted text to "log.txt" in the working
// directory, after LogIndent tabs. The one caller in the program is the
// controls editor, which notes there a save of ruvo.cfg that failed; otherwise
// it is there for whoever is debugging.
#ifndef RUVO_LOG_H
#define RUVO_LOG_H

// Tabs written before each text; callers change it freely, Log clamps it to
// 0..64 and stores the clamped value back.
extern int LogIndent;

// printf-style; no line end is added. Opens and closes the file on every call,
// so each text is on disk when Log returns. Writes nothing if the file can't
// be opened.
void Log(const char *format, ...) __attribute__((format(printf, 1, 2)));

#endif
