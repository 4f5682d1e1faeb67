// Reading "Name=value" text settings, shared by the weapon-file reader and the
// animation-bank parser: lines of at most 511 characters (longer ones are
// skipped whole, never split), a key that must start the line exactly, and
// values read like scanf's "%i", "%f" and "%s" but with bounded copies and
// out-of-range numbers clamped instead of undefined.
#ifndef RUVO_SETTING_H
#define RUVO_SETTING_H

#include <allegro.h>

#include <cstddef>

constexpr int SETTING_LINE_SIZE = 512;  // buffer of one line: 511 characters and the NUL

// Reads the next line of at most 511 characters into buf (SETTING_LINE_SIZE
// bytes; LF, CR LF or a lone CR ends it). A longer line is skipped whole and the
// one after it read instead. NULL at the end of the file or on a read error.
char *read_setting_line(PACKFILE *f, char *buf);

// The text right after `key` (which includes its '=') when the line starts
// with it exactly; NULL otherwise.
const char *setting_value(const char *line, const char *key);

// The range a number is clamped into as it is read: whatever the text holds, a
// stored value lies in [lo, hi], so it is finite and fits its field.
struct SETTING_RANGE {
    double lo, hi;
};

// Each skips blanks first, then converts what follows and clamps it into the
// range; false (out unchanged) when no value is there. *end (when not NULL)
// gets the first character after the value. Integers take an optional sign and
// 0x (hex) or leading 0 (octal); the range of an integer lies within an int's.
bool parse_setting_int(const char *s, SETTING_RANGE range, int *out, const char **end);
bool parse_setting_float(const char *s, SETTING_RANGE range, float *out, const char **end);
// The next run of non-blank characters, cut to size - 1 characters.
bool parse_setting_word(const char *s, char *out, std::size_t size);

// 16.16 fixed point of an integer, as the library's itofix but defined for
// negative values; wraps like it outside -32768..32767.
fixed setting_itofix(int x);

#endif
