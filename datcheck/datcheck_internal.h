// Shared by the checker's sources.
#ifndef DATCHECK_INTERNAL_H
#define DATCHECK_INTERNAL_H

#include <vector>

// Sets the text datcheck_reason() gives (printf-style) and returns `code`.
int datcheck_refuse(int code, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Reads filename into out, stopping once out holds more than `most` bytes, so
// a caller tells a file over its limit by the size. The file is held first
// (datcheck_hold): anything but a regular file is DATCHECK_READ_NOT_OPENED.
// Returns DATCHECK_READ_OK, or why the file could not be read.
enum { DATCHECK_READ_OK, DATCHECK_READ_NOT_OPENED, DATCHECK_READ_FAILED };
int datcheck_read_file(const char *filename, long most, std::vector<unsigned char> &out);

#endif
