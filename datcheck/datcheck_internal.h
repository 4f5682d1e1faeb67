// Shared by the checker's sources: sets the text datcheck_reason() gives
// (printf-style) and returns `code`.
#ifndef DATCHECK_INTERNAL_H
#define DATCHECK_INTERNAL_H

int datcheck_refuse(int code, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

#endif
