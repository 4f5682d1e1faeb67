// Datafile checker: a bounded walk over the stream, one reader per object type.
//
// Every number is big-endian. Each read below first tests that the bytes lie
// inside the region being walked (the file, or the parent object), so nothing
// past the data is ever read and every size the library would trust is proven
// against the bytes that really follow.
#include "datcheck.h"
#include "datcheck_internal.h"

#include <sys/stat.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

static char reason[200];

int datcheck_refuse(int code, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(reason, sizeof reason, fmt, ap);
    va_end(ap);
    return code;
}

namespace {

struct CURSOR {
    const unsigned char *data;
    long pos; // next byte to read, from the start of `data`
    long end; // first byte past the region being walked
    long base; // what to add to `pos` to give a position in the file
};

struct OBJECT_HEAD {
    int type;
    long size;         // bytes of data after the header
    long body;         // where the data starts
    long name;         // where the first NAME property's text starts, -1 if none
    long name_len;
};

} // namespace

static int fail(int code, const CURSOR &c, const char *fmt, ...)
{
    char what[160];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(what, sizeof what, fmt, ap);
    va_end(ap);
    if (c.data)
        snprintf(reason, sizeof reason, "%s (at byte %ld)", what, c.pos + c.base);
    else
        snprintf(reason, sizeof reason, "%s", what);
    return code;
}

static bool has(const CURSOR &c, long n)
{
    return n >= 0 && c.end - c.pos >= n;
}

static long get32(CURSOR &c)
{
    const unsigned char *p = c.data + c.pos;
    c.pos += 4;
    return (long)(int32_t)((uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]);
}

static int get16u(CURSOR &c)
{
    const unsigned char *p = c.data + c.pos;
    c.pos += 2;
    return p[0] << 8 | p[1];
}

static int get16s(CURSOR &c)
{
    return (int16_t)get16u(c);
}

static void type_text(int type, char *out, int size)
{
    char t[5];
    for (int i = 0; i < 4; i++) {
        int ch = (type >> (24 - 8 * i)) & 0xFF;
        t[i] = (ch >= 32 && ch < 127) ? (char)ch : '?';
    }
    t[4] = 0;
    snprintf(out, size, "\"%s\" (0x%08X)", t, (unsigned)type);
}

// Property texts are UTF-8 and the library converts them to the current text
// format: a sequence cut short at the end of the text would make that
// conversion read past it.
static bool utf8_whole(const unsigned char *s, long n)
{
    long i = 0;
    while (i < n) {
        int c = s[i++];
        int more;
        if (c < 0x80)
            more = 0;
        else if (c < 0xC0)
            return false;
        else if (c < 0xE0)
            more = 1;
        else if (c < 0xF0)
            more = 2;
        else if (c < 0xF8)
            more = 3;
        else if (c < 0xFC)
            more = 4;
        else if (c < 0xFE)
            more = 5;
        else
            return false;
        if (n - i < more)
            return false;
        for (; more > 0; more--)
            if ((s[i++] & 0xC0) != 0x80)
                return false;
    }
    return true;
}

// Reads an object's properties and header; leaves the cursor at its data.
static int read_head(CURSOR &c, OBJECT_HEAD &o)
{
    o.name = -1;
    o.name_len = 0;
    for (;;) {
        if (!has(c, 4))
            return fail(DATCHECK_ECUT, c, "object header cut short");
        long id = get32(c);
        if (id != DAT_PROPERTY) {
            o.type = (int)id;
            break;
        }
        if (!has(c, 8))
            return fail(DATCHECK_ECUT, c, "property header cut short");
        long ptype = get32(c);
        long psize = get32(c);
        // The library ends its in-memory property list at this type: the
        // text would be lost (never freed) and the properties after it hidden.
        if (ptype == DAT_END) {
            c.pos -= 8;
            return fail(DATCHECK_ETYPE, c, "property type FF FF FF FF");
        }
        if (!has(c, psize))
            return fail(DATCHECK_ECUT, c, "property of %ld bytes runs past the end", psize);
        if (!utf8_whole(c.data + c.pos, psize))
            return fail(DATCHECK_EBADOBJ, c, "property text is not whole UTF-8");
        if (ptype == DAT_NAME && o.name < 0) {
            o.name = c.pos;
            o.name_len = psize;
        }
        c.pos += psize;
    }
    if (o.type == DAT_END) {
        c.pos -= 4;
        return fail(DATCHECK_ETYPE, c, "object type FF FF FF FF");
    }
    if (!has(c, 8))
        return fail(DATCHECK_ECUT, c, "object sizes cut short");
    long packed = get32(c);
    long unpacked = get32(c);
    if (packed != unpacked) {
        c.pos -= 8;
        return fail(DATCHECK_EBADOBJ, c, "object compressed on its own (sizes %ld and %ld)", packed,
                    unpacked);
    }
    if (!has(c, packed)) {
        c.pos -= 8;
        return fail(DATCHECK_ECUT, c, "object of %ld bytes runs past the end", packed);
    }
    o.size = packed;
    o.body = c.pos;
    return DATCHECK_OK;
}

// Bytes the library reads per pixel of a bitmap at each stored depth
// (32-bit pictures are stored as 8.8.8 RGB; -32 adds the alpha byte).
static int stored_bytes_per_pixel(int depth)
{
    switch (depth) {
    case 8: return 1;
    case 15:
    case 16: return 2;
    case 24:
    case 32: return 3;
    case -32: return 4;
    default: return 0;
    }
}

static int check_bitmap(CURSOR c)
{
    if (!has(c, 6))
        return fail(DATCHECK_EBADOBJ, c, "bitmap header cut short");
    int depth = get16s(c);
    long w = get16u(c);
    long h = get16u(c);
    int bpp = stored_bytes_per_pixel(depth);
    if (bpp == 0)
        return fail(DATCHECK_EBADOBJ, c, "bitmap depth %d", depth);
    if (w < 1 || w > DATCHECK_MAX_SIDE || h < 1 || h > DATCHECK_MAX_SIDE)
        return fail(DATCHECK_EBADOBJ, c, "bitmap size %ld x %ld", w, h);
    if (c.end - c.pos != w * h * bpp)
        return fail(DATCHECK_EBADOBJ, c, "bitmap %ld x %ld x %d needs %ld bytes, has %ld", w, h,
                    depth, w * h * bpp, c.end - c.pos);
    return DATCHECK_OK;
}

static int check_sample(CURSOR c)
{
    if (!has(c, 8))
        return fail(DATCHECK_EBADOBJ, c, "sample header cut short");
    int bits = get16s(c);
    long freq = get16u(c);
    long length = get32(c);
    int channels = bits < 0 ? 2 : 1;
    if (bits < 0)
        bits = -bits;
    if (bits != 8 && bits != 16)
        return fail(DATCHECK_EBADOBJ, c, "sample of %d bits", bits);
    // At 0 Hz a voice never moves on, so it never ends. The library's mixer
    // keeps a voice's position in 24.8 fixed point.
    if (freq < 1)
        return fail(DATCHECK_EBADOBJ, c, "sample at %ld Hz", freq);
    if (length < 1 || length > DATCHECK_MAX_SAMPLE_LENGTH)
        return fail(DATCHECK_EBADOBJ, c, "sample length %ld", length);
    long long need = (long long)length * channels * (bits / 8);
    if (c.end - c.pos != need)
        return fail(DATCHECK_EBADOBJ, c, "sample needs %lld bytes, has %ld", need, c.end - c.pos);
    return DATCHECK_OK;
}

// Only the font layout written since library version 3.9 is accepted: a list
// of character ranges, all of 1-bit (mono) or all of 8-bit glyphs. The
// library loads a mix, but then draws every range as its first one's kind and
// crashes. Ranges end below DATCHECK_MAX_CHAR, so the library's end, one past
// the last character, stays an int.
static int check_font(CURSOR c)
{
    if (!has(c, 4))
        return fail(DATCHECK_EBADOBJ, c, "font header cut short");
    int kind = get16s(c);
    if (kind != 0)
        return fail(DATCHECK_EBADOBJ, c, "old font layout %d", kind);
    int ranges = get16u(c);
    if (ranges < 1)
        return fail(DATCHECK_EBADOBJ, c, "font without ranges");
    int range_kind = 0;
    for (int r = 0; r < ranges; r++) {
        if (!has(c, 9))
            return fail(DATCHECK_EBADOBJ, c, "font range %d cut short", r);
        int mono = c.data[c.pos++];
        long start = get32(c);
        long last = get32(c);
        if (mono != 1 && mono != 8)
            return fail(DATCHECK_EBADOBJ, c, "font range %d of depth %d", r, mono);
        if (r == 0)
            range_kind = mono;
        else if (mono != range_kind)
            return fail(DATCHECK_EBADOBJ, c, "font range %d of depth %d after depth %d", r, mono, range_kind);
        if (start < 0 || last < start || last >= DATCHECK_MAX_CHAR)
            return fail(DATCHECK_EBADOBJ, c, "font range %d from %ld to %ld", r, start, last);
        // Each glyph takes at least four bytes: a count that cannot fit is
        // refused before walking it.
        if ((last - start + 1) > (c.end - c.pos) / 4)
            return fail(DATCHECK_EBADOBJ, c, "font range %d of %ld glyphs runs past the end", r,
                        last - start + 1);
        for (long ch = start; ch <= last; ch++) {
            if (!has(c, 4))
                return fail(DATCHECK_EBADOBJ, c, "glyph %ld cut short", ch);
            long w = get16u(c);
            long h = get16u(c);
            if (w < 1 || w > 4096 || h < 1 || h > 4096)
                return fail(DATCHECK_EBADOBJ, c, "glyph %ld of %ld x %ld", ch, w, h);
            long bytes = mono == 1 ? (w + 7) / 8 * h : w * h;
            if (!has(c, bytes))
                return fail(DATCHECK_EBADOBJ, c, "glyph %ld runs past the end", ch);
            c.pos += bytes;
        }
    }
    if (c.pos != c.end)
        return fail(DATCHECK_EBADOBJ, c, "%ld bytes after the last glyph", c.end - c.pos);
    return DATCHECK_OK;
}

// 256 entries of red, green, blue and a filler byte. The components are 6-bit:
// create_rgb_table indexes its tables with them and crashes above 63.
static int check_palette(CURSOR c, long size)
{
    if (size != 1024)
        return fail(DATCHECK_EBADOBJ, c, "palette of %ld bytes", size);
    for (int i = 0; i < 256; i++, c.pos += 4)
        for (int k = 0; k < 3; k++)
            if (c.data[c.pos + k] > 63)
                return fail(DATCHECK_EBADOBJ, c, "palette entry %d of component %d", i, c.data[c.pos + k]);
    return DATCHECK_OK;
}

static int check_midi(CURSOR c)
{
    if (!has(c, 2))
        return fail(DATCHECK_EBADOBJ, c, "MIDI header cut short");
    c.pos += 2;
    for (int t = 0; t < 32; t++) {
        if (!has(c, 4))
            return fail(DATCHECK_EBADOBJ, c, "MIDI track %d cut short", t);
        long len = get32(c);
        if (!has(c, len))
            return fail(DATCHECK_EBADOBJ, c, "MIDI track %d of %ld bytes runs past the end", t, len);
        c.pos += len;
    }
    if (c.pos != c.end)
        return fail(DATCHECK_EBADOBJ, c, "%ld bytes after the last MIDI track", c.end - c.pos);
    return DATCHECK_OK;
}

static int walk_list(CURSOR &c, int depth, const int *types, int count);

static int check_contents(const CURSOR &parent, const OBJECT_HEAD &o, int depth)
{
    CURSOR c = { parent.data, o.body, o.body + o.size, parent.base };
    switch (o.type) {
    case DAT_FILE:
        if (depth + 1 >= DATCHECK_MAX_DEPTH)
            return fail(DATCHECK_ETOOBIG, c, "datafiles nested deeper than %d", DATCHECK_MAX_DEPTH);
        return walk_list(c, depth + 1, nullptr, 0);
    case DAT_BITMAP:
    case DAT_C_SPRITE:
    case DAT_XC_SPRITE:
        return check_bitmap(c);
    case DAT_RLE_SPRITE:
        return fail(DATCHECK_EBADOBJ, c, "RLE sprites are not accepted");
    case DAT_SAMPLE:
        return check_sample(c);
    case DAT_FONT:
        return check_font(c);
    case DAT_MIDI:
        return check_midi(c);
    case DAT_PALETTE:
        return check_palette(c, o.size);
    default:
        return DATCHECK_OK; // loaded as a block of bytes
    }
}

// Walks an object count and exactly that many objects filling the region.
static int walk_list(CURSOR &c, int depth, const int *types, int count)
{
    if (!has(c, 4))
        return fail(DATCHECK_ECUT, c, "object count cut short");
    long n = get32(c);
    if (n < 0) {
        c.pos -= 4;
        return fail(DATCHECK_ECOUNT, c, "object count %ld", n);
    }
    for (long i = 0; i < n; i++) {
        OBJECT_HEAD o;
        int r = read_head(c, o);
        if (r != DATCHECK_OK)
            return r;
        if (depth == 0 && types && i < count && types[i] != DATCHECK_ANY && types[i] != o.type) {
            char got[32], want[32];
            type_text(o.type, got, sizeof got);
            type_text(types[i], want, sizeof want);
            c.pos = o.body;
            return fail(DATCHECK_ETYPE, c, "object %ld is %s, not %s", i, got, want);
        }
        r = check_contents(c, o, depth);
        if (r != DATCHECK_OK)
            return r;
        c.pos = o.body + o.size;
    }
    if (c.pos != c.end)
        return fail(DATCHECK_ECOUNT, c, "%ld bytes after the last of %ld objects", c.end - c.pos, n);
    if (depth == 0 && n < count)
        return fail(DATCHECK_EMISSING, c, "%ld objects, %d needed", n, count);
    return DATCHECK_OK;
}

static bool same_name(const unsigned char *a, long alen, const char *b, long blen)
{
    if (alen != blen)
        return false;
    for (long i = 0; i < alen; i++) {
        int x = a[i], y = (unsigned char)b[i];
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

// Looks a path up in a list that has already passed the walk; returns the
// type of the object found, or DAT_END when there is none.
static int find_object(CURSOR c, const char *path)
{
    long len = (long)strcspn(path, "/#");
    long n = get32(c);
    for (long i = 0; i < n; i++) {
        OBJECT_HEAD o;
        read_head(c, o);
        c.pos = o.body + o.size;
        if (o.name < 0 || !same_name(c.data + o.name, o.name_len, path, len))
            continue;
        if (path[len] == 0)
            return o.type;
        if (o.type == DAT_FILE) {
            CURSOR sub = { c.data, o.body, o.body + o.size, c.base };
            return find_object(sub, path + len + 1);
        }
    }
    return DAT_END;
}

// Walks a stream that begins after the file magic.
static int check_stream(const unsigned char *data, long size, long base, const int *types,
                        int count, const char *objectname, int type)
{
    reason[0] = 0;
    CURSOR c = { data, 0, size, base };
    if (size > DATCHECK_MAX_BYTES)
        return fail(DATCHECK_ETOOBIG, c, "stream of more than %ld bytes", DATCHECK_MAX_BYTES);
    if (!has(c, 4) || get32(c) != DAT_MAGIC) {
        c.pos = 0;
        return fail(DATCHECK_EMAGIC, c, "no datafile header");
    }
    int r = walk_list(c, 0, types, count);
    if (r != DATCHECK_OK || !objectname)
        return r;
    c.pos = 4;
    int found = find_object(c, objectname);
    if (found == DAT_END)
        return fail(DATCHECK_EMISSING, c, "no object named \"%.60s\"", objectname);
    if (type != DATCHECK_ANY && found != type) {
        char got[32], want[32];
        type_text(found, got, sizeof got);
        type_text(type, want, sizeof want);
        return fail(DATCHECK_ETYPE, c, "\"%.60s\" is %s, not %s", objectname, got, want);
    }
    return DATCHECK_OK;
}

int datcheck_buffer(const unsigned char *data, long size, const int *types, int count,
                    const char *objectname, int type)
{
    reason[0] = 0;
    CURSOR c = { data, 0, size, 0 };
    if (!data || size < 4)
        return fail(DATCHECK_EMAGIC, c, "no file magic");
    long magic = get32(c);
    c.pos = 0;
    if (magic == F_PACK_MAGIC)
        return fail(DATCHECK_EMAGIC, c, "a packed image in memory");
    if (magic != F_NOPACK_MAGIC)
        return fail(DATCHECK_EMAGIC, c, "no file magic");
    return check_stream(data + 4, size - 4, 4, types, count, objectname, type);
}

// The library's packed files (LZSS): after the magic, a flags byte and eight
// tokens, bit k of the flags (lowest first) telling token k's kind: set, one
// byte sent out; clear, two bytes giving a position in a ring of 4096 bytes
// (the first byte, with the high four bits of the second above it) and a
// length (the low four bits of the second, plus 3), that many bytes being
// copied out from the ring one by one from that position on. Every byte sent
// out is also stored at the ring's write position, which starts at 4078, and
// then goes on by one, wrapping around. The stream ends with the file; a token
// cut short by it is dropped.
//
// The library's unpacker starts with ring positions 0..4077 cleared (its packer
// counts on that) but leaves the last 18 holding whatever the allocation held:
// a copy that reads one of them before the stream has written it sends out
// leftover heap bytes, which can differ each time the file is opened. The walk
// would then prove other bytes than the loader reads (a checked file once made
// the loader crash this way), so such a stream is refused before the library
// unpacks it; otherwise what it unpacks is fixed by the file and comes out
// here too.
static const long RING_SIZE = 4096;
static const long RING_START = 4078;

static int unpack(const std::vector<unsigned char> &packed, std::vector<unsigned char> &out)
{
    CURSOR none = { nullptr, 0, 0, 0 };
    std::vector<unsigned char> ring(RING_SIZE, 0);
    long r = RING_START;
    auto emit = [&](unsigned char c) {
        ring[r] = c;
        r = (r + 1) % RING_SIZE;
        out.push_back(c);
    };
    size_t p = 4;
    while (p < packed.size() && (long)out.size() <= DATCHECK_MAX_BYTES) {
        int flags = packed[p++];
        for (int bit = 0; bit < 8 && p < packed.size(); bit++) {
            if (flags & (1 << bit)) {
                emit(packed[p++]);
                continue;
            }
            if (packed.size() - p < 2)
                return DATCHECK_OK;
            long from = packed[p] | (packed[p + 1] & 0xF0) << 4;
            int length = (packed[p + 1] & 0x0F) + 3;
            p += 2;
            for (int k = 0; k < length; k++) {
                long at = (from + k) % RING_SIZE;
                // Position RING_START + n holds a written byte once n bytes are out.
                if (at >= RING_START && (long)out.size() <= at - RING_START)
                    return fail(DATCHECK_EPACKED, none,
                                "packed stream copies ring byte %ld before writing it (unpacked byte %ld)",
                                at, (long)out.size());
                emit(ring[at]);
            }
        }
    }
    return DATCHECK_OK;
}

// A file starting with the packed magic is unpacked into `out`; other files
// leave it empty.
static int unpack_file(const char *filename, std::vector<unsigned char> &out)
{
    CURSOR none = { nullptr, 0, 0, 0 };
    out.clear();
    std::vector<unsigned char> packed;
    if (datcheck_read_file(filename, DATCHECK_MAX_FILE_BYTES, packed) != DATCHECK_READ_OK)
        return DATCHECK_OK; // the packfile layer reports it
    if (packed.size() < 4 || packed[0] != 's' || packed[1] != 'l' || packed[2] != 'h' || packed[3] != '!')
        return DATCHECK_OK;
    int r = unpack(packed, out);
    if (r == DATCHECK_OK && (long)out.size() > DATCHECK_MAX_BYTES)
        return fail(DATCHECK_ETOOBIG, none, "stream of more than %ld bytes", DATCHECK_MAX_BYTES);
    return r;
}

// Whether filename names a normal file, as the library's exists() tells,
// but taken as it stands: exists() reads the name as a wildcard pattern, and
// one holding a run of '*' (a damaged file can name anything) takes it
// minutes to match. Names starting with a dot are the library's hidden files.
static bool is_plain_file(const char *filename)
{
    struct stat st;
    if (stat(filename, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const char *base = std::strrchr(filename, '/');
    return (base ? base[1] : filename[0]) != '.';
}

// Reads the stream the library's loader would see: the packfile layer strips
// the magic and unpacks a packed file. `path` is the held file, `filename`
// its name for the reasons.
static int read_stream(const char *filename, const char *path, std::vector<unsigned char> &out)
{
    CURSOR none = { nullptr, 0, 0, 0 };
    std::vector<unsigned char> unpacked;
    int r = unpack_file(path, unpacked);
    if (r != DATCHECK_OK)
        return r;
    PACKFILE *f = pack_fopen(path, F_READ_PACKED);
    if (!f) {
        if (is_plain_file(filename))
            return fail(DATCHECK_EMAGIC, none, "%.100s is not a datafile", filename);
        return fail(DATCHECK_ENOFILE, none, "cannot open %.100s", filename);
    }
    const long chunk = 65536;
    long got = 0;
    for (;;) {
        out.resize(got + chunk);
        long n = pack_fread(out.data() + got, chunk, f);
        if (n <= 0)
            break;
        got += n;
        if (got > DATCHECK_MAX_BYTES)
            break;
    }
    int err = pack_ferror(f);
    pack_fclose(f);
    out.resize(got);
    if (err && got <= DATCHECK_MAX_BYTES)
        return fail(DATCHECK_ENOFILE, none, "cannot read %.100s", filename);
    // A packed file must come out of the library as out of the decoder above.
    if (!unpacked.empty() && out != unpacked)
        return fail(DATCHECK_EPACKED, none, "%.100s unpacks differently in the library", filename);
    return DATCHECK_OK;
}

// Checks the held file `held`, named filename.
static int check_held(const char *filename, const DATCHECK_HELD &held, const int *types, int count,
                      const char *objectname, int type)
{
    reason[0] = 0;
    std::vector<unsigned char> data;
    int r = read_stream(filename, held.path, data);
    if (r != DATCHECK_OK)
        return r;
    // Positions in the reason count the unpacked stream as if it followed the magic.
    return check_stream(data.data(), (long)data.size(), 4, types, count, objectname, type);
}

static int check_file(const char *filename, const int *types, int count, const char *objectname,
                      int type)
{
    DATCHECK_HELD held;
    int r = datcheck_hold(filename, DATCHECK_MAX_FILE_BYTES, &held);
    if (r == DATCHECK_OK)
        r = check_held(filename, held, types, count, objectname, type);
    datcheck_release(&held);
    return r;
}

int datcheck_object(const char *filename, const char *objectname, int type)
{
    return check_file(filename, nullptr, 0, objectname, type);
}

int datcheck_file(const char *filename, const int *types, int count)
{
    return check_file(filename, types, count, nullptr, DATCHECK_ANY);
}

DATAFILE *datcheck_load_datafile(const char *filename, const int *types, int count)
{
    DATCHECK_HELD held;
    DATAFILE *dat = nullptr;
    if (datcheck_hold(filename, DATCHECK_MAX_FILE_BYTES, &held) == DATCHECK_OK &&
        check_held(filename, held, types, count, nullptr, DATCHECK_ANY) == DATCHECK_OK) {
        dat = load_datafile(held.path);
        // What the library made of it is checked once more.
        if (dat && datcheck_loaded(dat, types, count) != DATCHECK_OK) {
            unload_datafile(dat);
            dat = nullptr;
        }
    }
    datcheck_release(&held);
    return dat;
}

DATAFILE *datcheck_load_object(const char *filename, const char *objectname, int type)
{
    DATCHECK_HELD held;
    DATAFILE *obj = nullptr;
    if (datcheck_hold(filename, DATCHECK_MAX_FILE_BYTES, &held) == DATCHECK_OK &&
        check_held(filename, held, nullptr, 0, objectname, type) == DATCHECK_OK)
        obj = load_datafile_object(held.path, objectname);
    datcheck_release(&held);
    return obj;
}

int datcheck_loaded(const DATAFILE *dat, const int *types, int count)
{
    CURSOR none = { nullptr, 0, 0, 0 };
    reason[0] = 0;
    if (!dat)
        return fail(DATCHECK_EMISSING, none, "nothing loaded");
    for (int i = 0; i < count; i++) {
        if (dat[i].type == DAT_END)
            return fail(DATCHECK_EMISSING, none, "%d objects loaded, %d needed", i, count);
        if (!dat[i].dat)
            return fail(DATCHECK_EMISSING, none, "loaded object %d is empty", i);
        if (types && types[i] != DATCHECK_ANY && dat[i].type != types[i])
            return fail(DATCHECK_ETYPE, none, "loaded object %d has another type", i);
    }
    return DATCHECK_OK;
}

const char *datcheck_reason(void)
{
    return reason;
}
