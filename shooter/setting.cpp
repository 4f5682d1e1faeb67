// Reading "Name=value" text settings: lines, keys and values.
#include "setting.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

char *read_setting_line(PACKFILE *f, char *buf)
{
    // pack_fgets returns NULL both at the end and on a line that does not fit;
    // in the second case the next calls return the rest of that same line,
    // which is thrown away up to its end.
    bool skipping = false;
    for (;;) {
        if (pack_fgets(buf, SETTING_LINE_SIZE, f)) {
            if (!skipping)
                return buf;
            skipping = false;
            continue;
        }
        if (pack_feof(f) || pack_ferror(f))
            return nullptr;
        skipping = true;
    }
}

const char *setting_value(const char *line, const char *key)
{
    std::size_t n = std::strlen(key);
    return std::strncmp(line, key, n) == 0 ? line + n : nullptr;
}

static const char *skip_blanks(const char *s)
{
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        s++;
    return s;
}

bool parse_setting_int(const char *s, SETTING_RANGE range, int *out, const char **end)
{
    s = skip_blanks(s);
    char *stop;
    errno = 0;
    // Beyond a long long, strtoll gives its limit: still outside every range.
    long long v = std::strtoll(s, &stop, 0);
    if (stop == s)
        return false;
    const long long lo = static_cast<long long>(range.lo), hi = static_cast<long long>(range.hi);
    *out = static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
    if (end)
        *end = stop;
    return true;
}

bool parse_setting_float(const char *s, SETTING_RANGE range, float *out, const char **end)
{
    s = skip_blanks(s);
    char *stop;
    // Too large a number reads as infinity, which the range brings back.
    float v = std::strtof(s, &stop);
    // "nan" reads as a number, but no setting means anything by it, and the
    // library's float-to-fixed conversion of NaN is undefined.
    if (stop == s || std::isnan(v))
        return false;
    *out = v < range.lo ? static_cast<float>(range.lo) : (v > range.hi ? static_cast<float>(range.hi) : v);
    if (end)
        *end = stop;
    return true;
}

bool parse_setting_word(const char *s, char *out, std::size_t size)
{
    s = skip_blanks(s);
    if (!*s || size == 0)
        return false;
    std::size_t n = 0;
    while (s[n] && !std::isspace(static_cast<unsigned char>(s[n])))
        n++;
    if (n > size - 1)
        n = size - 1;
    std::memcpy(out, s, n);
    out[n] = '\0';
    return true;
}

fixed setting_itofix(int x)
{
    return static_cast<fixed>(static_cast<unsigned>(x) << 16);
}
