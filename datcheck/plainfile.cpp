// Checks of plain picture and sound files before load_bitmap and load_sample.
//
// The library's readers trust the sizes a header declares: a picture's width
// and height become one allocation (a damaged header asks for exabytes), a
// colour count becomes the number of palette entries read into a palette of
// 256, a sound's length becomes the sample's. Each accepted format is read
// here as the library reads it, and every such number is held to what the
// file really holds and to what the game's users take (DATCHECK_MAX_SIDE,
// DATCHECK_MAX_SAMPLE_LENGTH). Formats whose layout is not walked here (LBM,
// VOC, compressed BMP and TGA) are refused. Numbers are little-endian.
#include "datcheck.h"
#include "datcheck_internal.h"

#include <cstring>
#include <strings.h>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

long le16(const Bytes &b, long at)
{
    return b[at] | b[at + 1] << 8;
}

long le32(const Bytes &b, long at)
{
    return (long)(int)((unsigned)b[at] | (unsigned)b[at + 1] << 8 | (unsigned)b[at + 2] << 16 |
                       (unsigned)b[at + 3] << 24);
}

bool side_ok(long n)
{
    return n >= 1 && n <= DATCHECK_MAX_SIDE;
}

// The extension as the library finds it: after the last '.' of the last part.
const char *extension(const char *filename)
{
    const char *base = std::strrchr(filename, '/');
    base = base ? base + 1 : filename;
    const char *dot = std::strrchr(base, '.');
    return dot ? dot + 1 : "";
}

// Holds the file and reads it whole, up to one byte more than the checker
// reads of any file.
int read_whole(const char *filename, DATCHECK_HELD *held, Bytes &out)
{
    // The packfile layer reads a name holding '#' as an object of a datafile,
    // not as this file.
    if (std::strchr(filename, '#'))
        return datcheck_refuse(DATCHECK_ETYPE, "%.100s names a datafile object", filename);
    int r = datcheck_hold(filename, DATCHECK_MAX_BYTES, held);
    if (r != DATCHECK_OK)
        return r;
    r = datcheck_read_file(held->path, DATCHECK_MAX_BYTES, out);
    if (r != DATCHECK_READ_OK)
        return datcheck_refuse(DATCHECK_ENOFILE, "cannot read %.100s", filename);
    if ((long)out.size() > DATCHECK_MAX_BYTES)
        return datcheck_refuse(DATCHECK_ETOOBIG, "%.100s is over %ld bytes", filename, DATCHECK_MAX_BYTES);
    return DATCHECK_OK;
}

// Windows (40-byte header and longer) and OS/2 (12-byte) bitmaps, uncompressed
// or with bit fields.
int check_bmp(const Bytes &b)
{
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return datcheck_refuse(DATCHECK_EBADOBJ, "not a BMP header");
    long offset = le32(b, 10);
    long header = le32(b, 14);
    long w, h, bits, compression = 0, used = 0;
    if (header == 12) {
        w = le16(b, 18);
        h = le16(b, 20);
        bits = le16(b, 24);
    } else if (header >= 40 && header <= 124 && (long)b.size() >= 14 + 40) {
        w = le32(b, 18);
        h = le32(b, 22);
        bits = le16(b, 28);
        compression = le32(b, 30);
        used = le32(b, 46);
    } else {
        return datcheck_refuse(DATCHECK_EBADOBJ, "BMP header of %ld bytes", header);
    }
    if (!side_ok(w) || !side_ok(h))
        return datcheck_refuse(DATCHECK_EBADOBJ, "BMP of %ld x %ld", w, h);
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return datcheck_refuse(DATCHECK_EBADOBJ, "BMP of %ld bits", bits);
    if (compression != 0 && compression != 3)
        return datcheck_refuse(DATCHECK_EBADOBJ, "BMP compressed (method %ld)", compression);
    // The colours between the headers and the pixels (after the three masks
    // of bit fields) go into a palette of 256.
    long colours = (offset - 14 - header - (compression == 3 ? 12 : 0)) / (header == 12 ? 3 : 4);
    if (offset < 14 + header || colours > 256 || used < 0 || used > 256)
        return datcheck_refuse(DATCHECK_EBADOBJ, "BMP pixels at byte %ld, %ld colours", offset, used);
    long row = (w * bits + 31) / 32 * 4;
    if ((long)b.size() - offset < row * h)
        return datcheck_refuse(DATCHECK_EBADOBJ, "BMP pixels cut short");
    return DATCHECK_OK;
}

// 256-colour (one plane) and true-colour (three planes) PCX files of 8 bits.
int check_pcx(const Bytes &b)
{
    if (b.size() < 128 || b[0] != 10 || b[2] != 1)
        return datcheck_refuse(DATCHECK_EBADOBJ, "not a PCX header");
    long w = le16(b, 8) - le16(b, 4) + 1;
    long h = le16(b, 10) - le16(b, 6) + 1;
    long line = le16(b, 66);
    int bits = b[3], planes = b[65];
    if (!side_ok(w) || !side_ok(h))
        return datcheck_refuse(DATCHECK_EBADOBJ, "PCX of %ld x %ld", w, h);
    if (bits != 8 || (planes != 1 && planes != 3))
        return datcheck_refuse(DATCHECK_EBADOBJ, "PCX of %d bits in %d planes", bits, planes);
    // Each plane's line is padded to an even count of bytes.
    if (line < w || line > w + 1)
        return datcheck_refuse(DATCHECK_EBADOBJ, "PCX lines of %ld bytes for %ld pixels", line, w);
    return DATCHECK_OK;
}

// Uncompressed TGA: colour-mapped (8-bit indices), true colour, grey.
int check_tga(const Bytes &b)
{
    if (b.size() < 18)
        return datcheck_refuse(DATCHECK_EBADOBJ, "TGA header cut short");
    int id_length = b[0], map_type = b[1], type = b[2];
    long first = le16(b, 3), colours = le16(b, 5);
    int entry_bits = b[7];
    long w = le16(b, 12), h = le16(b, 14);
    int bits = b[16];
    if (type != 1 && type != 2 && type != 3)
        return datcheck_refuse(DATCHECK_EBADOBJ, "TGA image type %d", type);
    if (!side_ok(w) || !side_ok(h))
        return datcheck_refuse(DATCHECK_EBADOBJ, "TGA of %ld x %ld", w, h);
    int bytes;
    if (type == 1) {
        // The colour map goes into a palette of 256.
        if (map_type != 1 || bits != 8 || first + colours > 256 ||
            (entry_bits != 15 && entry_bits != 16 && entry_bits != 24 && entry_bits != 32))
            return datcheck_refuse(DATCHECK_EBADOBJ, "TGA colour map of %ld + %ld entries of %d bits",
                                   first, colours, entry_bits);
        bytes = 1;
    } else if (type == 2) {
        if (map_type != 0 || (bits != 15 && bits != 16 && bits != 24 && bits != 32))
            return datcheck_refuse(DATCHECK_EBADOBJ, "TGA of %d bits", bits);
        bytes = (bits + 7) / 8;
    } else {
        if (map_type != 0 || bits != 8)
            return datcheck_refuse(DATCHECK_EBADOBJ, "grey TGA of %d bits", bits);
        bytes = 1;
    }
    long map = type == 1 ? colours * ((entry_bits + 7) / 8) : 0;
    if ((long)b.size() - 18 - id_length - map < w * h * bytes)
        return datcheck_refuse(DATCHECK_EBADOBJ, "TGA pixels cut short");
    return DATCHECK_OK;
}

// RIFF WAVE with PCM sound of 8 or 16 bits, mono or stereo: the chunks are
// walked in order as the library walks them, up to the sound data.
int check_wav(const Bytes &b)
{
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return datcheck_refuse(DATCHECK_EBADOBJ, "not a RIFF WAVE header");
    long at = 12;
    long channels = 0, freq = 0, bits = 0;
    while ((long)b.size() - at >= 8) {
        long size = le32(b, at + 4);
        long body = at + 8;
        if (size < 0 || (long)b.size() - body < size)
            return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE chunk of %ld bytes runs past the end", size);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16 || le16(b, body) != 1)
                return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE format not plain PCM");
            channels = le16(b, body + 2);
            freq = le32(b, body + 4);
            bits = le16(b, body + 14);
            if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16))
                return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE of %ld channels of %ld bits", channels, bits);
            // As for a datafile sample: a voice at 0 Hz never ends.
            if (freq < 1 || freq > 65535)
                return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE at %ld Hz", freq);
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            if (channels == 0)
                return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE data before its format");
            long frames = size / (channels * bits / 8);
            if (frames < 1 || frames > DATCHECK_MAX_SAMPLE_LENGTH)
                return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE of %ld frames", frames);
            return DATCHECK_OK;
        }
        at = body + size + (size & 1);
    }
    return datcheck_refuse(DATCHECK_EBADOBJ, "WAVE without sound data");
}

// A format the checker walks, and the library's reader of that format (the
// one load_bitmap or load_sample picks by the extension).
struct FORMAT {
    const char *extension;
    int (*check)(const Bytes &);
    BITMAP *(*load_picture)(const char *, RGB *);
    SAMPLE *(*load_sound)(const char *);
};

const FORMAT pictures[] = {
    {"bmp", check_bmp, load_bmp, nullptr}, {"pcx", check_pcx, load_pcx, nullptr}, {"tga", check_tga, load_tga, nullptr}};
const FORMAT sounds[] = {{"wav", check_wav, nullptr, load_wav}};

// Holds and checks filename as the format its extension names, which goes
// into *format. `held` may hold the file after a refusal too: the caller
// releases it.
template <size_t N>
int check_by_extension(const char *filename, const FORMAT (&formats)[N], const char *what,
                       DATCHECK_HELD *held, const FORMAT **format)
{
    datcheck_refuse(DATCHECK_OK, "%s", "");
    held->fd = -1;
    const char *ext = extension(filename);
    for (const FORMAT &f : formats) {
        if (strcasecmp(ext, f.extension) != 0)
            continue;
        Bytes b;
        int r = read_whole(filename, held, b);
        if (r == DATCHECK_OK)
            r = f.check(b);
        if (r == DATCHECK_OK)
            datcheck_refuse(DATCHECK_OK, "%s", "");
        *format = &f;
        return r;
    }
    return datcheck_refuse(DATCHECK_ETYPE, "%s of an unchecked kind: \"%.20s\"", what, ext);
}

} // namespace

int datcheck_picture_file(const char *filename)
{
    DATCHECK_HELD held;
    const FORMAT *format;
    int r = check_by_extension(filename, pictures, "picture", &held, &format);
    datcheck_release(&held);
    return r;
}

int datcheck_sound_file(const char *filename)
{
    DATCHECK_HELD held;
    const FORMAT *format;
    int r = check_by_extension(filename, sounds, "sound", &held, &format);
    datcheck_release(&held);
    return r;
}

BITMAP *datcheck_load_picture(const char *filename, RGB *pal)
{
    DATCHECK_HELD held;
    const FORMAT *format;
    BITMAP *b = nullptr;
    if (check_by_extension(filename, pictures, "picture", &held, &format) == DATCHECK_OK)
        b = format->load_picture(held.path, pal);
    datcheck_release(&held);
    return b;
}

SAMPLE *datcheck_load_sound(const char *filename)
{
    DATCHECK_HELD held;
    const FORMAT *format;
    SAMPLE *s = nullptr;
    if (check_by_extension(filename, sounds, "sound", &held, &format) == DATCHECK_OK)
        s = format->load_sound(held.path);
    datcheck_release(&held);
    return s;
}
