// The datafile checker against datafiles built byte by byte, datafiles written
// by the library's own `dat` tool, and damaged copies of both. Whatever the
// checker accepts is then loaded by the library in a child process, so a crash
// there shows as a failed test instead of ending the test program.
#include "datcheck.h"
#include "dat_use.h"
#include "special_file.h"
#include "temp_dir.h"

#include <allegro.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put32(Bytes &b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back((unsigned char)(v >> s));
}

void put16(Bytes &b, int v)
{
    b.push_back((unsigned char)(v >> 8));
    b.push_back((unsigned char)v);
}

void append(Bytes &b, const Bytes &more)
{
    b.insert(b.end(), more.begin(), more.end());
}

// Resizes `b` by `extra` bytes (negative cuts), filling with a pattern.
Bytes adjust(Bytes b, long extra)
{
    if (extra < 0)
        b.resize(b.size() + extra);
    for (long i = 0; i < extra; i++)
        b.push_back((unsigned char)(i * 37));
    return b;
}

Bytes prop(int id, const std::string &text)
{
    Bytes b;
    put32(b, DAT_PROPERTY);
    put32(b, (uint32_t)id);
    put32(b, (uint32_t)text.size());
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

// One object: its NAME property (when given), its header and its data.
Bytes object(int type, const Bytes &body, const char *name = nullptr)
{
    Bytes b;
    if (name)
        append(b, prop(DAT_NAME, name));
    put32(b, (uint32_t)type);
    put32(b, (uint32_t)body.size());
    put32(b, (uint32_t)body.size());
    append(b, body);
    return b;
}

// An object list with its count, as the root and nested datafiles hold it.
Bytes list(const std::vector<Bytes> &objects, long count = -2)
{
    Bytes b;
    put32(b, (uint32_t)(count == -2 ? (long)objects.size() : count));
    for (const Bytes &o : objects)
        append(b, o);
    return b;
}

Bytes datafile(const std::vector<Bytes> &objects, long count = -2)
{
    Bytes b;
    put32(b, F_NOPACK_MAGIC);
    put32(b, DAT_MAGIC);
    append(b, list(objects, count));
    return b;
}

Bytes bitmap(int depth, int w, int h, long extra = 0)
{
    int bpp = depth == 8 ? 1 : depth == 15 || depth == 16 ? 2 : depth == -32 ? 4 : 3;
    Bytes b;
    put16(b, depth);
    put16(b, w);
    put16(b, h);
    b.resize(b.size() + (size_t)w * h * bpp, 0x5A);
    return adjust(b, extra);
}

// A sample header for `length` frames followed by `bytes` bytes of sound.
Bytes sample_raw(int bits, long length, long bytes, int freq = 11025)
{
    Bytes b;
    put16(b, bits);
    put16(b, freq);
    put32(b, (uint32_t)length);
    b.resize(b.size() + (size_t)bytes, 0x80);
    return b;
}

Bytes sample(int bits, long length, long extra = 0)
{
    return sample_raw(bits, length, length * (bits < 0 ? 2 : 1) * (std::abs(bits) / 8) + extra);
}

// A font of one range of `last - start + 1` glyphs of w x h.
Bytes font_body(int depth, long start, long last, int w, int h, long extra = 0)
{
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    b.push_back((unsigned char)depth);
    put32(b, (uint32_t)start);
    put32(b, (uint32_t)last);
    long glyph = depth == 1 ? (w + 7) / 8 * h : w * h;
    for (long c = start; c <= last && c - start < 100; c++) {
        put16(b, w);
        put16(b, h);
        b.resize(b.size() + glyph, 0x33);
    }
    return adjust(b, extra);
}

struct RANGE {
    int depth;
    long start, last;
    int w, h;
};

// A font of the given ranges, every glyph of a range w x h.
Bytes font_of(const std::vector<RANGE> &ranges)
{
    Bytes b;
    put16(b, 0);
    put16(b, (int)ranges.size());
    for (const RANGE &r : ranges) {
        b.push_back((unsigned char)r.depth);
        put32(b, (uint32_t)r.start);
        put32(b, (uint32_t)r.last);
        long glyph = r.depth == 1 ? (r.w + 7) / 8 * r.h : (long)r.w * r.h;
        for (long c = r.start; c <= r.last; c++) {
            put16(b, r.w);
            put16(b, r.h);
            b.resize(b.size() + glyph, 0x33);
        }
    }
    return b;
}

// A grey palette with one component of one entry set to `value`.
Bytes palette_with(int entry, int component, int value)
{
    Bytes b;
    for (int i = 0; i < 256; i++)
        for (int k = 0; k < 4; k++)
            b.push_back((unsigned char)(k < 3 ? i / 4 : 0));
    b[(size_t)entry * 4 + component] = (unsigned char)value;
    return b;
}

Bytes midi(long first_track)
{
    Bytes b;
    put16(b, 96);
    put32(b, (uint32_t)first_track);
    b.resize(b.size() + (first_track > 0 && first_track < 100 ? first_track : 0), 0x90);
    for (int t = 1; t < 32; t++)
        put32(b, 0);
    return b;
}

Bytes bytes_of(size_t n, unsigned char v)
{
    return Bytes(n, v);
}

void put32le(Bytes &b, uint32_t v)
{
    for (int s = 0; s < 32; s += 8)
        b.push_back((unsigned char)(v >> s));
}

// A RIFF WAVE file of `frames` frames of a ramp.
Bytes wave(int bits, int channels, int freq, int frames)
{
    int align = channels * bits / 8;
    Bytes b = { 'R', 'I', 'F', 'F' };
    put32le(b, (uint32_t)(36 + frames * align));
    for (char c : std::string("WAVEfmt "))
        b.push_back((unsigned char)c);
    put32le(b, 16);
    put32le(b, (uint32_t)(1 | channels << 16));
    put32le(b, (uint32_t)freq);
    put32le(b, (uint32_t)(freq * align));
    put32le(b, (uint32_t)(align | bits << 16));
    for (char c : std::string("data"))
        b.push_back((unsigned char)c);
    put32le(b, (uint32_t)(frames * align));
    for (int i = 0; i < frames * align; i++)
        b.push_back((unsigned char)(i * 5));
    return b;
}

// A private directory for the test's files, removed when the test program ends.
std::string scratch_dir()
{
    static const ScopedTempDir scratch(ScopedTempDir::STAY_OUTSIDE);
    return scratch.path();
}

void write_file(const std::string &path, const Bytes &b)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write((const char *)b.data(), (std::streamsize)b.size());
}

Bytes read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Loads `count` images, made one at a time by `image`, with load_datafile (or
// load_datafile_object when a name is given) in one child process, and uses
// each object loaded as the games do. Returns "" when every load returned an
// object and every use ended, otherwise which image failed and how.
std::string library_loads_each(size_t count, const std::function<Bytes(size_t)> &image,
                               const char *objectname = nullptr)
{
    std::string path = scratch_dir() + "/child.dat";
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return "no pipe";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        close(pipefd[0]);
        set_color_conversion(COLORCONV_NONE);
        for (size_t i = 0; i < count; i++) {
            write_file(path, image(i));
            uint32_t index = (uint32_t)i;
            if (write(pipefd[1], &index, sizeof index) != sizeof index)
                _exit(3);
            if (objectname) {
                DATAFILE *d = load_datafile_object(path.c_str(), objectname);
                if (!d)
                    _exit(1);
                DATAFILE list[2] = { *d, {} };
                list[1].type = DAT_END;
                use_datafile_like_the_games(list);
                unload_datafile_object(d);
            } else {
                DATAFILE *d = load_datafile(path.c_str());
                if (!d)
                    _exit(1);
                use_datafile_like_the_games(d);
                unload_datafile(d);
            }
        }
        _exit(0);
    }
    close(pipefd[1]);
    uint32_t last = 0, index;
    while (read(pipefd[0], &index, sizeof index) == sizeof index)
        last = index;
    close(pipefd[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    char what[120];
    if (WIFSIGNALED(status))
        snprintf(what, sizeof what, "image %u crashed the library (signal %d)", last, WTERMSIG(status));
    else
        snprintf(what, sizeof what, "image %u was not loaded (status %d)", last, WEXITSTATUS(status));
    return what;
}

std::string library_loads(const std::vector<Bytes> &images, const char *objectname = nullptr)
{
    return library_loads_each(images.size(), [&](size_t i) { return images[i]; }, objectname);
}

// Where each property starts in a datafile image.
std::vector<size_t> property_offsets(const Bytes &raw)
{
    std::vector<size_t> props;
    for (size_t i = 0; i + 4 <= raw.size(); i++)
        if (raw[i] == 'p' && raw[i + 1] == 'r' && raw[i + 2] == 'o' && raw[i + 3] == 'p')
            props.push_back(i);
    return props;
}

// A copy of `raw` with one to three damages drawn from `seed`: a byte set or a
// bit flipped, a 32-bit field set to a value that broke the library (all ones,
// huge, negative, zero), or a field moved by a little. Most of them land in
// the 40 bytes from a property on, where the headers of an object are.
Bytes damaged(const Bytes &raw, const std::vector<size_t> &props, uint32_t seed)
{
    static const uint32_t words[] = { 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0, 1, 0x00010000u };
    std::mt19937 rng(seed);
    Bytes b = raw;
    int damages = 1 + (int)(rng() % 3);
    for (int d = 0; d < damages; d++) {
        size_t at = rng() % (b.size() - 4);
        if (!props.empty() && rng() % 5 != 0)
            at = std::min(b.size() - 4, props[rng() % props.size()] + rng() % 40);
        switch (rng() % 4) {
        case 0: b[at] = (unsigned char)rng(); break;
        case 1: b[at] ^= (unsigned char)(1u << (rng() % 8)); break;
        case 2: {
            uint32_t w = words[rng() % (sizeof words / sizeof words[0])];
            for (int k = 0; k < 4; k++)
                b[at + k] = (unsigned char)(w >> (24 - 8 * k));
            break;
        }
        default: b[at + 3] = (unsigned char)(b[at + 3] + (rng() % 5) - 2); break;
        }
    }
    return b;
}

// Every cut point of `raw` is refused; `count` random damages are refused or
// load in the library. Returns "" or what went wrong.
std::string cuts_and_damage(const Bytes &raw, int count, uint32_t seed)
{
    for (size_t n = 0; n < raw.size(); n++)
        if (datcheck_buffer(raw.data(), (long)n, nullptr, 0, nullptr, 0) == DATCHECK_OK)
            return "the cut at " + std::to_string(n) + " was accepted";
    const std::vector<size_t> props = property_offsets(raw);
    std::vector<uint32_t> accepted;
    for (int i = 0; i < count; i++) {
        Bytes b = damaged(raw, props, seed + (uint32_t)i);
        if (datcheck_buffer(b.data(), (long)b.size(), nullptr, 0, nullptr, 0) == DATCHECK_OK)
            accepted.push_back(seed + (uint32_t)i);
    }
    if (accepted.empty() || accepted.size() == (size_t)count)
        return "damage accepted " + std::to_string(accepted.size()) + " times: the sample shows nothing";
    return library_loads_each(accepted.size(), [&](size_t i) { return damaged(raw, props, accepted[i]); });
}

// A packed file written token by token: bytes sent out as they are, and copies
// of 3 to 18 bytes from a position of the unpacker's 4096-byte ring, whose
// write position starts at 4078; eight tokens to a flags byte.
struct PACKED_FILE {
    Bytes b;
    size_t flags_at = 0;
    int tokens = 8;

    PACKED_FILE() { put32(b, F_PACK_MAGIC); }

    void token(bool literal)
    {
        if (tokens == 8) {
            flags_at = b.size();
            b.push_back(0);
            tokens = 0;
        }
        if (literal)
            b[flags_at] = (unsigned char)(b[flags_at] | 1 << tokens);
        tokens++;
    }
    PACKED_FILE &bytes(const Bytes &more)
    {
        for (unsigned char c : more) {
            token(true);
            b.push_back(c);
        }
        return *this;
    }
    PACKED_FILE &copy(int from, int length)
    {
        token(false);
        b.push_back((unsigned char)from);
        b.push_back((unsigned char)((from >> 8) << 4 | (length - 3)));
        return *this;
    }
};

// The stream of a datafile image, without its file magic.
Bytes stream(const Bytes &image)
{
    return Bytes(image.begin() + 4, image.end());
}

// An image written through the library's own packer.
Bytes library_packed(const Bytes &image)
{
    std::string path = scratch_dir() + "/packing.dat";
    PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_PACKED);
    if (!f)
        return {};
    pack_fwrite(image.data() + 4, (long)image.size() - 4, f);
    pack_fclose(f);
    return read_file(path);
}

// Runs `dat` with the given arguments in the scratch directory.
bool run_dat(const std::string &args)
{
    std::string cmd = "cd " + scratch_dir() + " && dat " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

} // namespace

struct BUILT_CASE {
    const char *what;
    Bytes image;
    int expect;
};

// One object of each kind the library reads into a structure, whole and then
// broken in the ways that crashed or misled the library.
TEST(Datcheck, ObjectsByType)
{
    Bytes nested = list({ object(DAT_BITMAP, bitmap(8, 2, 2), "INNER") });
    Bytes deep = list({});
    for (int i = 0; i < DATCHECK_MAX_DEPTH; i++)
        deep = list({ object(DAT_FILE, deep) });
    const BUILT_CASE cases[] = {
        { "8-bit bitmap", datafile({ object(DAT_BITMAP, bitmap(8, 3, 2)) }), DATCHECK_OK },
        { "15-bit bitmap", datafile({ object(DAT_BITMAP, bitmap(15, 3, 2)) }), DATCHECK_OK },
        { "16-bit bitmap", datafile({ object(DAT_BITMAP, bitmap(16, 3, 2)) }), DATCHECK_OK },
        { "24-bit bitmap", datafile({ object(DAT_BITMAP, bitmap(24, 3, 2)) }), DATCHECK_OK },
        { "32-bit bitmap, 3 bytes a pixel", datafile({ object(DAT_BITMAP, bitmap(32, 3, 2)) }), DATCHECK_OK },
        { "RGBA bitmap", datafile({ object(DAT_BITMAP, bitmap(-32, 3, 2)) }), DATCHECK_OK },
        { "compiled sprite", datafile({ object(DAT_C_SPRITE, bitmap(16, 4, 4)) }), DATCHECK_OK },
        { "8-bit mono sample", datafile({ object(DAT_SAMPLE, sample(8, 10)) }), DATCHECK_OK },
        { "8-bit stereo sample", datafile({ object(DAT_SAMPLE, sample(-8, 10)) }), DATCHECK_OK },
        { "16-bit mono sample", datafile({ object(DAT_SAMPLE, sample(16, 10)) }), DATCHECK_OK },
        { "16-bit stereo sample", datafile({ object(DAT_SAMPLE, sample(-16, 10)) }), DATCHECK_OK },
        { "palette", datafile({ object(DAT_PALETTE, bytes_of(1024, 7)) }), DATCHECK_OK },
        { "mono font", datafile({ object(DAT_FONT, font_body(1, 32, 127, 9, 8)) }), DATCHECK_OK },
        { "colour font", datafile({ object(DAT_FONT, font_body(8, 65, 70, 5, 7)) }), DATCHECK_OK },
        { "MIDI tune", datafile({ object(DAT_MIDI, midi(12)) }), DATCHECK_OK },
        { "binary data", datafile({ object(DAT_DATA, bytes_of(5, 1)) }), DATCHECK_OK },
        { "empty binary data", datafile({ object(DAT_DATA, {}) }), DATCHECK_OK },
        { "object of an unknown type", datafile({ object(DAT_ID('Z', 'Z', 'Z', 'Z'), bytes_of(3, 0)) }), DATCHECK_OK },
        { "nested datafile", datafile({ object(DAT_FILE, nested, "SUB") }), DATCHECK_OK },
        { "empty datafile", datafile({}), DATCHECK_OK },

        { "bitmap depth 12", datafile({ object(DAT_BITMAP, bitmap(12, 3, 2)) }), DATCHECK_EBADOBJ },
        { "bitmap depth 0", datafile({ object(DAT_BITMAP, bitmap(0, 3, 2)) }), DATCHECK_EBADOBJ },
        { "bitmap a byte short", datafile({ object(DAT_BITMAP, bitmap(24, 3, 2, -1)) }), DATCHECK_EBADOBJ },
        { "bitmap a byte long", datafile({ object(DAT_BITMAP, bitmap(16, 3, 2, 1)) }), DATCHECK_EBADOBJ },
        { "32-bit bitmap with 4 bytes a pixel", datafile({ object(DAT_BITMAP, bitmap(32, 3, 2, 6)) }), DATCHECK_EBADOBJ },
        { "bitmap header cut", datafile({ object(DAT_BITMAP, bytes_of(5, 0)) }), DATCHECK_EBADOBJ },
        { "RLE sprite", datafile({ object(DAT_RLE_SPRITE, bitmap(8, 2, 2)) }), DATCHECK_EBADOBJ },
        { "sample of 12 bits", datafile({ object(DAT_SAMPLE, sample(12, 10)) }), DATCHECK_EBADOBJ },
        { "stereo sample sized as mono", datafile({ object(DAT_SAMPLE, sample(-16, 10, -20)) }), DATCHECK_EBADOBJ },
        { "sample of huge length", datafile({ object(DAT_SAMPLE, sample_raw(8, 0x7FFFFFFF, 4)) }), DATCHECK_EBADOBJ },
        { "palette of 1023 bytes", datafile({ object(DAT_PALETTE, bytes_of(1023, 7)) }), DATCHECK_EBADOBJ },
        { "font glyph a byte short", datafile({ object(DAT_FONT, font_body(8, 65, 70, 5, 7, -1)) }), DATCHECK_EBADOBJ },
        { "font a byte long", datafile({ object(DAT_FONT, font_body(1, 65, 70, 5, 7, 1)) }), DATCHECK_EBADOBJ },
        { "font range backwards", datafile({ object(DAT_FONT, font_body(1, 70, 65, 5, 7)) }), DATCHECK_EBADOBJ },
        { "font range of 2^31 glyphs", datafile({ object(DAT_FONT, font_body(1, 0, 0x7FFFFFFF, 5, 7)) }), DATCHECK_EBADOBJ },
        { "font range of depth 4", datafile({ object(DAT_FONT, font_body(4, 65, 66, 5, 7)) }), DATCHECK_EBADOBJ },
        { "old 8x8 font layout", datafile({ object(DAT_FONT, [] { Bytes b; put16(b, 8); b.resize(2 + 95 * 8); return b; }()) }), DATCHECK_EBADOBJ },
        { "font without ranges", datafile({ object(DAT_FONT, [] { Bytes b; put16(b, 0); put16(b, 0); return b; }()) }), DATCHECK_EBADOBJ },
        { "MIDI track past the end", datafile({ object(DAT_MIDI, midi(0x7FFFFFFF)) }), DATCHECK_EBADOBJ },

        { "object type FF FF FF FF", datafile({ object(-1, bytes_of(4, 0)) }), DATCHECK_ETYPE },
        // The library's property list ends at this type: the text leaked and the name after it was lost.
        { "property type FF FF FF FF", datafile({ [] { Bytes b = prop(-1, "x"); append(b, object(DAT_DATA, bytes_of(4, 0), "A")); return b; }() }),
          DATCHECK_ETYPE },
        { "property type FF FF FF FF without text", datafile({ [] { Bytes b = prop(-1, ""); append(b, object(DAT_DATA, bytes_of(4, 0), "A")); return b; }() }),
          DATCHECK_ETYPE },
        { "root count one too many", datafile({ object(DAT_DATA, bytes_of(4, 0)) }, 2), DATCHECK_ECUT },
        { "root count huge", datafile({ object(DAT_DATA, bytes_of(4, 0)) }, 0x7FFFFFFF), DATCHECK_ECUT },
        { "root count one too few", datafile({ object(DAT_DATA, bytes_of(4, 0)), object(DAT_DATA, {}) }, 1), DATCHECK_ECOUNT },
        { "root count -1", datafile({}, -1), DATCHECK_ECOUNT },
        { "nested count one too many", datafile({ object(DAT_FILE, list({ object(DAT_DATA, {}) }, 2)) }), DATCHECK_ECUT },
        { "nested count one too few", datafile({ object(DAT_FILE, list({ object(DAT_DATA, {}) }, 0)) }), DATCHECK_ECOUNT },
        { "nested too deep", datafile({ object(DAT_FILE, deep) }), DATCHECK_ETOOBIG },
        { "only the magic", adjust(datafile({}), -8), DATCHECK_EMAGIC },
        { "count cut off", adjust(datafile({}), -4), DATCHECK_ECUT },
        { "not a datafile", bytes_of(40, 'x'), DATCHECK_EMAGIC },
        { "packed image in memory", [] { Bytes b = datafile({}); b[3] = 0x21; return b; }(), DATCHECK_EMAGIC },
    };
    std::vector<Bytes> accepted;
    for (const BUILT_CASE &c : cases) {
        SCOPED_TRACE(c.what);
        int r = datcheck_buffer(c.image.data(), (long)c.image.size(), nullptr, 0, nullptr, DATCHECK_ANY);
        EXPECT_EQ(r, c.expect) << datcheck_reason();
        if (r == DATCHECK_OK)
            accepted.push_back(c.image);
        else
            EXPECT_STRNE(datcheck_reason(), "");
    }
    EXPECT_EQ(library_loads(accepted), "");
}

// The values the objects' later users take, each range at both edges: the
// largest (or smallest) that works, used as the games use it, and the first
// one refused.
TEST(Datcheck, ContentEdges)
{
    const int M = DATCHECK_MAX_SIDE;
    const long L = DATCHECK_MAX_SAMPLE_LENGTH;
    const long C = DATCHECK_MAX_CHAR;
    const BUILT_CASE cases[] = {
        { "bitmap of the largest side, turned", datafile({ object(DAT_BITMAP, bitmap(8, M, M)) }), DATCHECK_OK },
        { "bitmap one wider", datafile({ object(DAT_BITMAP, bitmap(8, M + 1, 1)) }), DATCHECK_EBADOBJ },
        { "bitmap one higher", datafile({ object(DAT_BITMAP, bitmap(16, 1, M + 1)) }), DATCHECK_EBADOBJ },
        { "compiled sprite one wider", datafile({ object(DAT_C_SPRITE, bitmap(8, M + 1, 1)) }), DATCHECK_EBADOBJ },
        { "1 x 1 bitmap, halved and turned", datafile({ object(DAT_BITMAP, bitmap(24, 1, 1)) }), DATCHECK_OK },
        { "bitmap width 0", datafile({ object(DAT_BITMAP, bitmap(8, 0, 2)) }), DATCHECK_EBADOBJ },
        { "bitmap height 0", datafile({ object(DAT_BITMAP, bitmap(32, 2, 0)) }), DATCHECK_EBADOBJ },

        { "sample at 1 Hz", datafile({ object(DAT_SAMPLE, sample_raw(8, 10, 10, 1)) }), DATCHECK_OK },
        { "sample at 0 Hz", datafile({ object(DAT_SAMPLE, sample_raw(8, 10, 10, 0)) }), DATCHECK_EBADOBJ },
        { "sample at 65535 Hz", datafile({ object(DAT_SAMPLE, sample_raw(-16, 10, 40, 65535)) }), DATCHECK_OK },
        { "sample of the longest length", datafile({ object(DAT_SAMPLE, sample(8, L)) }), DATCHECK_OK },
        { "sample one longer", datafile({ object(DAT_SAMPLE, sample(8, L + 1)) }), DATCHECK_EBADOBJ },
        { "sample of length 1", datafile({ object(DAT_SAMPLE, sample(16, 1)) }), DATCHECK_OK },
        { "sample of length 0", datafile({ object(DAT_SAMPLE, sample(8, 0)) }), DATCHECK_EBADOBJ },

        { "palette components of 63, filler of 255", datafile({ object(DAT_PALETTE, [] { Bytes b = palette_with(255, 0, 63); b[3] = 255; return b; }()) }), DATCHECK_OK },
        { "palette red of 64", datafile({ object(DAT_PALETTE, palette_with(0, 0, 64)) }), DATCHECK_EBADOBJ },
        { "palette green of 64", datafile({ object(DAT_PALETTE, palette_with(128, 1, 64)) }), DATCHECK_EBADOBJ },
        { "palette blue of 255", datafile({ object(DAT_PALETTE, palette_with(255, 2, 255)) }), DATCHECK_EBADOBJ },

        { "font of two mono ranges, out of order", datafile({ object(DAT_FONT, font_of({ { 1, 97, 122, 8, 8 }, { 1, 48, 57, 8, 8 } })) }), DATCHECK_OK },
        { "font of two colour ranges", datafile({ object(DAT_FONT, font_of({ { 8, 32, 40, 5, 7 }, { 8, 48, 57, 6, 9 } })) }), DATCHECK_OK },
        { "font of a mono range, then a colour one", datafile({ object(DAT_FONT, font_of({ { 1, 32, 40, 8, 8 }, { 8, 48, 57, 8, 8 } })) }), DATCHECK_EBADOBJ },
        { "font of a colour range, then a mono one", datafile({ object(DAT_FONT, font_of({ { 8, 32, 40, 8, 8 }, { 8, 41, 45, 8, 8 }, { 1, 48, 57, 8, 8 } })) }), DATCHECK_EBADOBJ },
        { "font ending at the last character", datafile({ object(DAT_FONT, font_of({ { 1, 32, 33, 8, 8 }, { 1, C - 1, C - 1, 8, 8 } })) }), DATCHECK_OK },
        { "font range ending one past it", datafile({ object(DAT_FONT, font_of({ { 1, C, C, 8, 8 } })) }), DATCHECK_EBADOBJ },
        { "font range of one character", datafile({ object(DAT_FONT, font_of({ { 8, 48, 48, 3, 3 } })) }), DATCHECK_OK },
        { "font range ending before its start", datafile({ object(DAT_FONT, font_of({ { 8, 48, 47, 3, 3 } })) }), DATCHECK_EBADOBJ },
        { "font glyphs of 1 x 1", datafile({ object(DAT_FONT, font_of({ { 1, 48, 57, 1, 1 } })) }), DATCHECK_OK },
        { "font glyph of width 0", datafile({ object(DAT_FONT, font_of({ { 8, 48, 57, 0, 7 } })) }), DATCHECK_EBADOBJ },
        { "font glyph of height 0", datafile({ object(DAT_FONT, font_of({ { 1, 48, 57, 7, 0 } })) }), DATCHECK_EBADOBJ },
        { "font glyph of 4096 x 4096", datafile({ object(DAT_FONT, font_of({ { 1, 48, 48, 4096, 4096 } })) }), DATCHECK_OK },
        { "font glyph of width 4097", datafile({ object(DAT_FONT, font_of({ { 8, 48, 48, 4097, 1 } })) }), DATCHECK_EBADOBJ },
    };
    std::vector<const Bytes *> accepted;
    for (const BUILT_CASE &c : cases) {
        SCOPED_TRACE(c.what);
        int r = datcheck_buffer(c.image.data(), (long)c.image.size(), nullptr, 0, nullptr, DATCHECK_ANY);
        EXPECT_EQ(r, c.expect) << datcheck_reason();
        if (r == DATCHECK_OK)
            accepted.push_back(&c.image);
    }
    EXPECT_EQ(library_loads_each(accepted.size(), [&](size_t i) { return *accepted[i]; }), "");
}

// Damage to the header fields every object shares.
TEST(Datcheck, DamagedHeaders)
{
    Bytes good = datafile({ object(DAT_DATA, bytes_of(8, 1), "A") });
    // magic(4) DAT_MAGIC(4) count(4) prop(4) NAME(4) size(4) "A"(1) type(4) sizes(8)
    const long prop_size = 20, type_at = 25, packed_at = 29, unpacked_at = 33;
    // `both`: the value goes into both size fields, which must stay equal.
    struct {
        const char *what;
        long at;
        uint32_t value;
        bool both;
        int expect;
    } cases[] = {
        { "property size past the end", prop_size, 0x7FFFFFFF, false, DATCHECK_ECUT },
        { "property size negative", prop_size, 0xFFFFFFF0u, false, DATCHECK_ECUT },
        { "object size past the end", packed_at, 0x7FFFFFFF, true, DATCHECK_ECUT },
        { "object sizes negative", packed_at, 0xFFFFFFFFu, true, DATCHECK_ECUT },
        { "object size one short", packed_at, 7, true, DATCHECK_ECOUNT },
        { "sizes differ", unpacked_at, 4, false, DATCHECK_EBADOBJ },
        { "compressed object", unpacked_at, (uint32_t)-8, false, DATCHECK_EBADOBJ },
        { "type FF FF FF FF", type_at, 0xFFFFFFFFu, false, DATCHECK_ETYPE },
    };
    ASSERT_EQ(datcheck_buffer(good.data(), (long)good.size(), nullptr, 0, nullptr, 0), DATCHECK_OK);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        for (int i = 0; i < 4; i++) {
            b[c.at + i] = (unsigned char)(c.value >> (24 - 8 * i));
            if (c.both)
                b[unpacked_at + i] = b[c.at + i];
        }
        EXPECT_EQ(datcheck_buffer(b.data(), (long)b.size(), nullptr, 0, nullptr, 0), c.expect)
            << datcheck_reason();
    }
    // A name ending inside a multi-byte sequence would make the library's
    // text conversion read past the property.
    Bytes cut_utf8 = datafile({ object(DAT_DATA, {}, "AB\xC3") });
    EXPECT_EQ(datcheck_buffer(cut_utf8.data(), (long)cut_utf8.size(), nullptr, 0, nullptr, 0),
              DATCHECK_EBADOBJ);
    Bytes whole_utf8 = datafile({ object(DAT_DATA, {}, "\xC3\xA9t\xC3\xA9") });
    EXPECT_EQ(datcheck_buffer(whole_utf8.data(), (long)whole_utf8.size(), nullptr, 0, nullptr, 0),
              DATCHECK_OK);
}

// What the callers ask for: types at indices, a least count, names.
TEST(Datcheck, CallerNeeds)
{
    Bytes image = datafile({ object(DAT_BITMAP, bitmap(8, 2, 2), "PIC"),
                             object(DAT_SAMPLE, sample(8, 4), "Boom"),
                             object(DAT_FILE, list({ object(DAT_PALETTE, bytes_of(1024, 0), "PAL") }), "SUB") });
    const int bmp_samp[] = { DAT_BITMAP, DAT_SAMPLE };
    const int any_samp_file[] = { DATCHECK_ANY, DAT_SAMPLE, DAT_FILE };
    const int bmp_bmp[] = { DAT_BITMAP, DAT_BITMAP };
    const int four[] = { DATCHECK_ANY, DATCHECK_ANY, DATCHECK_ANY, DATCHECK_ANY };
    struct {
        const char *what;
        const int *types;
        int count;
        int expect;
    } by_index[] = {
        { "first two types", bmp_samp, 2, DATCHECK_OK },
        { "any then two types", any_samp_file, 3, DATCHECK_OK },
        { "count only", nullptr, 3, DATCHECK_OK },
        { "second of another type", bmp_bmp, 2, DATCHECK_ETYPE },
        { "one object more than held", four, 4, DATCHECK_EMISSING },
        { "count only, too many", nullptr, 4, DATCHECK_EMISSING },
    };
    for (const auto &c : by_index) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(datcheck_buffer(image.data(), (long)image.size(), c.types, c.count, nullptr, 0), c.expect)
            << datcheck_reason();
    }

    struct {
        const char *name;
        int type;
        int expect;
    } by_name[] = {
        { "PIC", DAT_BITMAP, DATCHECK_OK },
        { "boom", DATCHECK_ANY, DATCHECK_OK },
        { "SUB/PAL", DAT_PALETTE, DATCHECK_OK },
        { "sub#pal", DATCHECK_ANY, DATCHECK_OK },
        { "SUB", DAT_FILE, DATCHECK_OK },
        { "PIC", DAT_SAMPLE, DATCHECK_ETYPE },
        { "PICS", DATCHECK_ANY, DATCHECK_EMISSING },
        { "PI", DATCHECK_ANY, DATCHECK_EMISSING },
        { "SUB/NONE", DATCHECK_ANY, DATCHECK_EMISSING },
        { "PIC/PAL", DATCHECK_ANY, DATCHECK_EMISSING },
        { "", DATCHECK_ANY, DATCHECK_EMISSING },
    };
    for (const auto &c : by_name) {
        SCOPED_TRACE(c.name);
        int r = datcheck_buffer(image.data(), (long)image.size(), nullptr, 0, c.name, c.type);
        EXPECT_EQ(r, c.expect) << datcheck_reason();
        // The library must find exactly the names the checker finds.
        if (c.type == DATCHECK_ANY) {
            std::string loaded = library_loads({ image }, c.name);
            EXPECT_EQ(loaded.empty(), r == DATCHECK_OK) << loaded;
        }
    }

    DATAFILE *dat = load_datafile([&] {
        std::string path = scratch_dir() + "/needs.dat";
        write_file(path, image);
        return path;
    }().c_str());
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(datcheck_loaded(dat, bmp_samp, 2), DATCHECK_OK);
    EXPECT_EQ(datcheck_loaded(dat, bmp_bmp, 2), DATCHECK_ETYPE);
    EXPECT_EQ(datcheck_loaded(dat, four, 4), DATCHECK_EMISSING);
    EXPECT_EQ(datcheck_loaded(nullptr, nullptr, 0), DATCHECK_EMISSING);
    // An entry of the right type whose object is missing is not usable.
    DATAFILE hollow[2] = {};
    hollow[0].type = DAT_BITMAP;
    hollow[1].type = DAT_END;
    EXPECT_EQ(datcheck_loaded(hollow, bmp_samp, 1), DATCHECK_EMISSING);
    EXPECT_EQ(datcheck_loaded(hollow, nullptr, 0), DATCHECK_OK) << "nothing needed";
    unload_datafile(dat);
}

// Datafiles written by the library's own tool, from a picture, sounds and a
// font the test makes, packed and unpacked, with a nested datafile.
class DatcheckDatTool : public ::testing::Test {
protected:
    static std::string plain, packed;

    static void SetUpTestSuite()
    {
        std::string dir = scratch_dir();
        PALETTE pal;
        for (int i = 0; i < 256; i++) {
            pal[i].r = (unsigned char)(i & 63);
            pal[i].g = (unsigned char)((i * 3) & 63);
            pal[i].b = (unsigned char)((255 - i) & 63);
        }
        BITMAP *pic = create_bitmap_ex(8, 7, 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 7; x++)
                putpixel(pic, x, y, x * 16 + y);
        save_bitmap((dir + "/pic.bmp").c_str(), pic, pal);
        destroy_bitmap(pic);
        write_file(dir + "/mono.wav", wave(8, 1, 11025, 50));
        write_file(dir + "/stereo.wav", wave(16, 2, 22050, 30));
        Bytes bios(2048); // a raw 8x8 font of 256 glyphs
        for (size_t i = 0; i < bios.size(); i++)
            bios[i] = (unsigned char)(i * 7 + 3);
        write_file(dir + "/glyphs.fnt", bios);

        write_file(dir + "/blob.bin", bios);
        // dat names each object after its file, so every object gets its own file.
        ASSERT_EQ(std::system(("cd " + dir + " && cp pic.bmp pal.bmp && cp pic.bmp true.bmp").c_str()), 0);
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t BMP inner.dat pic.bmp"));
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t BMP plain.dat pic.bmp"));
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t SAMP plain.dat mono.wav stereo.wav"));
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t PAL plain.dat pal.bmp"));
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t FONT plain.dat glyphs.fnt"));
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t FILE plain.dat inner.dat"));
        ASSERT_TRUE(run_dat("-c0 -n0 -a -t DATA plain.dat blob.bin"));
        ASSERT_TRUE(run_dat("-c0 -n0 -bpp 32 -a -t BMP plain.dat true.bmp"));
        ASSERT_EQ(std::system(("cd " + dir + " && cp plain.dat packed.dat").c_str()), 0);
        ASSERT_TRUE(run_dat("-c2 packed.dat"));
        plain = dir + "/plain.dat";
        packed = dir + "/packed.dat";
    }
};

std::string DatcheckDatTool::plain, DatcheckDatTool::packed;

TEST_F(DatcheckDatTool, AcceptsWhatTheToolWrites)
{
    const int order[] = { DAT_BITMAP, DAT_SAMPLE, DAT_SAMPLE, DAT_PALETTE, DAT_FONT, DAT_FILE, DAT_DATA, DAT_BITMAP };
    Bytes raw = read_file(plain);
    ASSERT_GT(raw.size(), 16u);
    EXPECT_NE(read_file(packed), raw);
    for (const std::string &f : { plain, packed }) {
        SCOPED_TRACE(f);
        EXPECT_EQ(datcheck_file(f.c_str(), order, 8), DATCHECK_OK) << datcheck_reason();
        EXPECT_EQ(datcheck_object(f.c_str(), "GLYPHS_FNT", DAT_FONT), DATCHECK_OK) << datcheck_reason();
        EXPECT_EQ(datcheck_object(f.c_str(), "INNER_DAT/PIC_BMP", DAT_BITMAP), DATCHECK_OK) << datcheck_reason();
        EXPECT_EQ(datcheck_object(f.c_str(), "NO_SUCH", DATCHECK_ANY), DATCHECK_EMISSING);
        DATAFILE *dat = load_datafile(f.c_str());
        ASSERT_NE(dat, nullptr);
        EXPECT_EQ(datcheck_loaded(dat, order, 8), DATCHECK_OK) << datcheck_reason();
        unload_datafile(dat);
    }
    EXPECT_EQ(datcheck_buffer(raw.data(), (long)raw.size(), order, 8, nullptr, 0), DATCHECK_OK)
        << datcheck_reason();
    EXPECT_EQ(datcheck_file((scratch_dir() + "/missing.dat").c_str(), nullptr, 0), DATCHECK_ENOFILE);
    // A name is a name, not a pattern: "pi*.bmp" is missing even beside pic.bmp,
    // and a run of '*' is answered at once.
    EXPECT_EQ(datcheck_file((scratch_dir() + "/pi*.bmp").c_str(), nullptr, 0), DATCHECK_ENOFILE);
    EXPECT_EQ(datcheck_file((scratch_dir() + "/" + std::string(60, '*') + "w.dat").c_str(), nullptr, 0),
              DATCHECK_ENOFILE);
    EXPECT_EQ(datcheck_file((scratch_dir() + "/pic.bmp").c_str(), nullptr, 0), DATCHECK_EMAGIC);
    // A packed file cut short unpacks to a shorter stream, which the walk refuses.
    Bytes cut = read_file(packed);
    cut.resize(cut.size() * 2 / 3);
    write_file(scratch_dir() + "/packed_cut.dat", cut);
    EXPECT_NE(datcheck_file((scratch_dir() + "/packed_cut.dat").c_str(), nullptr, 0), DATCHECK_OK);
}

// Every cut point of a real datafile is refused; random damage is refused or
// loads in the library without a crash.
TEST_F(DatcheckDatTool, CutsAndRandomDamage)
{
    EXPECT_EQ(cuts_and_damage(read_file(plain), 4000, 12345), "");
}

// Every reader takes a FIFO, a device or a directory at its file's name for a
// file it cannot read, without opening it; each first takes the real file
// (of that name's kind) so that a refusal means the special file.
TEST_F(DatcheckDatTool, SpecialFilesAreRefusedUnopened)
{
    const std::string dir = scratch_dir();
    const struct {
        const char *what;
        const char *real;  // a file the reader takes, copied to the name under test
        const char *name;
        std::function<bool(const char *)> takes;
    } readers[] = {
        { "datcheck_file", "plain.dat", "special.dat",
          [](const char *f) { return datcheck_file(f, nullptr, 0) == DATCHECK_OK; } },
        { "datcheck_object", "plain.dat", "special.dat",
          [](const char *f) { return datcheck_object(f, "GLYPHS_FNT", DAT_FONT) == DATCHECK_OK; } },
        { "datcheck_picture_file", "pic.bmp", "special.bmp",
          [](const char *f) { return datcheck_picture_file(f) == DATCHECK_OK; } },
        { "datcheck_sound_file", "mono.wav", "special.wav",
          [](const char *f) { return datcheck_sound_file(f) == DATCHECK_OK; } },
        { "datcheck_load_datafile", "plain.dat", "special.dat", [](const char *f) {
              DATAFILE *d = datcheck_load_datafile(f, nullptr, 0);
              unload_datafile(d);
              return d != nullptr;
          } },
        { "datcheck_load_object", "plain.dat", "special.dat", [](const char *f) {
              DATAFILE *d = datcheck_load_object(f, "GLYPHS_FNT", DAT_FONT);
              unload_datafile_object(d);
              return d != nullptr;
          } },
        { "datcheck_load_picture", "pic.bmp", "special.bmp", [](const char *f) {
              PALETTE pal;
              BITMAP *b = datcheck_load_picture(f, pal);
              if (b)
                  destroy_bitmap(b);
              return b != nullptr;
          } },
        { "datcheck_load_sound", "mono.wav", "special.wav", [](const char *f) {
              SAMPLE *smp = datcheck_load_sound(f);
              if (smp)
                  destroy_sample(smp);
              return smp != nullptr;
          } },
        { "datcheck_hold", "blob.bin", "special.bin", [](const char *f) {
              DATCHECK_HELD held;
              int r = datcheck_hold(f, 1L << 20, &held);
              bool kept = r == DATCHECK_OK && held.fd >= 0;
              datcheck_release(&held);
              return kept;
          } },
        { "datcheck_hold_for_writing", "blob.bin", "special.bin", [](const char *f) {
              DATCHECK_HELD held;
              int r = datcheck_hold_for_writing(f, &held);
              bool kept = r == DATCHECK_OK && held.fd >= 0;
              datcheck_release(&held);
              return kept;
          } },
        { "datcheck_set_config_file", "plain.cfg", "special.cfg", [](const char *f) {
              push_config_state();
              datcheck_set_config_file(f);
              bool read = std::strcmp(get_config_string("s", "key", "default"), "value") == 0;
              pop_config_state();
              return read;
          } },
    };
    const std::string config = "[s]\nkey = value\n";
    write_file(dir + "/plain.cfg", Bytes(config.begin(), config.end()));
    for (const auto &r : readers) {
        SCOPED_TRACE(r.what);
        const std::string path = dir + "/" + r.name;
        write_file(path, read_file(dir + "/" + r.real));
        EXPECT_TRUE(r.takes(path.c_str())) << datcheck_reason();
        for (SPECIAL_KIND kind : SPECIAL_KINDS) {
            SCOPED_TRACE(special_kind_name(kind));
            SpecialFile special(path, kind);
            EXPECT_FALSE(r.takes(path.c_str()));
            EXPECT_EQ(special.opened(), 0);
        }
        std::filesystem::remove(path);
    }
}

// A held file's path names the file that was held: a FIFO put at its name
// afterwards is never opened, by the library either.
TEST_F(DatcheckDatTool, HeldFileOutlivesItsName)
{
    const std::string path = scratch_dir() + "/held.dat";
    write_file(path, read_file(plain));
    DATCHECK_HELD held;
    ASSERT_EQ(datcheck_hold(path.c_str(), DATCHECK_MAX_FILE_BYTES, &held), DATCHECK_OK);
    SpecialFile fifo(path, SPECIAL_FIFO);
    DATAFILE *dat = load_datafile(held.path);
    EXPECT_NE(dat, nullptr);
    unload_datafile(dat);
    EXPECT_EQ(fifo.opened(), 0);
    datcheck_release(&held);
    EXPECT_EQ(held.fd, -1);
}

// The size bounds: a file of the bound is held, one byte more is not; a
// configuration file over its bound reads as empty.
TEST(DatcheckHeld, SizeBounds)
{
    const std::string path = scratch_dir() + "/sized";
    const long most = 1000;
    const struct {
        long size;
        int expect;
    } holds[] = { { 0, DATCHECK_OK }, { most, DATCHECK_OK }, { most + 1, DATCHECK_ETOOBIG } };
    for (const auto &c : holds) {
        SCOPED_TRACE(c.size);
        write_file(path, Bytes((size_t)c.size, 'x'));
        DATCHECK_HELD held;
        EXPECT_EQ(datcheck_hold(path.c_str(), most, &held), c.expect);
        EXPECT_EQ(held.fd >= 0, c.expect == DATCHECK_OK);
        datcheck_release(&held);
    }
    DATCHECK_HELD held;
    EXPECT_EQ(datcheck_hold((path + "_missing").c_str(), most, &held), DATCHECK_ENOFILE);

    // A key on the first line, the rest comment lines up to the size.
    const struct {
        long size;
        bool read;
    } configs[] = { { DATCHECK_MAX_CONFIG_BYTES, true }, { DATCHECK_MAX_CONFIG_BYTES + 1, false } };
    for (const auto &c : configs) {
        SCOPED_TRACE(c.size);
        std::string text = "key = value\n";
        while ((long)text.size() < c.size)
            text += std::string((size_t)std::min(79L, c.size - (long)text.size() - 1), '#') + "\n";
        ASSERT_EQ((long)text.size(), c.size);
        write_file(path, Bytes(text.begin(), text.end()));
        push_config_state();
        datcheck_set_config_file(path.c_str());
        EXPECT_STREQ(get_config_string(nullptr, "key", "default"), c.read ? "value" : "default");
        pop_config_state();
    }
}

// A held configuration file reads as the library's own reader of that file
// reads it: a file with bytes above 127 is UTF-8, turned into the program's
// text format up to its first NUL byte, and an ASCII file is read whole.
TEST(DatcheckHeld, ConfigReadsAsTheLibraryReadsTheFile)
{
    const std::string path = scratch_dir() + "/text.cfg";
    const std::string cases[] = {
        std::string("[s]\nName0 = Vyn\nScore0 = 10\n"),
        std::string("[s]\nName0 = \xe2\x82\xacuro\nScore0 = 10\n"),       // a character beyond 8 bits
        std::string("[s]\nName0 = Ren\xc3\xa9\n"),                        // one within them
        std::string("[s]\nScore\xb7 = 1000\nName\xe9 = x\nName1 = y\n"), // bytes that are no UTF-8
        std::string("[s]\nName0 = a\n\0Name1 = b\n", 25),                  // ASCII with a NUL
        std::string("[s]\nName0 = \xe2\x82\xac\n\0Name1 = b\n", 27),     // UTF-8 with a NUL
    };
    auto entries = [] {
        std::vector<std::string> got;
        const char **names = nullptr;
        const int n = list_config_entries("s", &names);
        for (int i = 0; i < n; i++)
            got.push_back(std::string(names[i]) + "=" + get_config_string("s", names[i], ""));
        free_config_entries(&names);
        return got;
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(::testing::PrintToString(text));
        write_file(path, Bytes(text.begin(), text.end()));
        push_config_state();
        set_config_file(path.c_str());
        const std::vector<std::string> library = entries();
        datcheck_set_config_file(path.c_str());
        EXPECT_EQ(entries(), library);
        EXPECT_FALSE(library.empty());
        pop_config_state();
    }
}

// The files the data generator writes for both games pass, load, and survive
// the same damage.
TEST(DatcheckGenerated, RealDatafiles)
{
    const struct {
        const char *file;
        int damages;
    } files[] = {
        { "/data/demo.dat", 800 },   { "/lander.dat", 400 },     { "/data/health.dat", 200 },
        { "/data/rapid.dat", 200 },  { "/data/laser.dat", 200 }, { "/data/weapons.dat", 400 },
    };
    uint32_t seed = 1;
    for (const auto &f : files) {
        std::string path = std::string(RUVO_BIN_DIR) + f.file;
        SCOPED_TRACE(path);
        Bytes raw = read_file(path);
        ASSERT_GT(raw.size(), 12u);
        EXPECT_EQ(datcheck_file(path.c_str(), nullptr, 1), DATCHECK_OK) << datcheck_reason();
        EXPECT_EQ(library_loads({ raw }), "");
        EXPECT_EQ(cuts_and_damage(raw, f.damages, seed), "");
        seed += (uint32_t)f.damages;
    }
}

// Packed files: the library's unpacker starts with the last 18 bytes of its
// ring uncleared, so a copy reading one of them before the stream wrote it
// gives bytes that change from one opening to the next; such files are
// refused before the library unpacks them. Every other packed file unpacks
// the same in the checker and the library, and whatever is accepted loads.
TEST(Datcheck, PackedStreams)
{
    const Bytes empty = stream(datafile({}));  // "ALL." and a count of 0
    const Bytes magic(empty.begin(), empty.begin() + 4);
    Bytes zero_magic = magic;
    zero_magic.push_back(0);
    // Bytes 17 to 19 are the low bytes of the object's unpacked size, 00 00 08:
    // byte 17 sits in ring position 4095.
    const Bytes one = stream(datafile({ object(DAT_DATA, { 0, 0, 8, 1, 2, 3, 4, 5 }) }));
    Bytes pattern = bitmap(8, 64, 64);
    for (size_t i = 6; i < pattern.size(); i++)
        pattern[i] = (unsigned char)((i * i) >> 7);
    Bytes cut_token = PACKED_FILE().bytes(empty).b;
    cut_token.push_back(0x00);
    cut_token.push_back(0x12);

    const struct {
        const char *what;
        Bytes file;
        int expect;
    } cases[] = {
        { "bytes only", PACKED_FILE().bytes(one).b, DATCHECK_OK },
        { "zeros copied from the cleared part of the ring", PACKED_FILE().bytes(magic).copy(0, 4).b, DATCHECK_OK },
        { "a copy ending at the last cleared byte", PACKED_FILE().bytes(magic).copy(4074, 4).b, DATCHECK_OK },
        { "a copy overlapping the bytes it writes", PACKED_FILE().bytes(zero_magic).copy(4082, 3).b, DATCHECK_OK },
        { "the end of the ring once written",
          PACKED_FILE().bytes(Bytes(one.begin(), one.begin() + 20)).copy(4095, 3).bytes(Bytes(one.begin() + 23, one.end())).b,
          DATCHECK_OK },
        { "a token cut short by the end of the file", cut_token, DATCHECK_OK },
        { "what the library packs", library_packed(datafile({ object(DAT_BITMAP, pattern, "PIC"), object(DAT_DATA, one) })),
          DATCHECK_OK },
        { "a copy from the write position on", PACKED_FILE().bytes(magic).copy(4082, 4).b, DATCHECK_EPACKED },
        { "a copy from the unwritten end of the ring", PACKED_FILE().bytes(magic).copy(4095, 4).b, DATCHECK_EPACKED },
        { "a copy from past the write position", PACKED_FILE().bytes(Bytes(one.begin(), one.begin() + 10)).copy(4090, 3).b,
          DATCHECK_EPACKED },
        { "fuzz finding: crashed the loader after other inputs",
          read_file(RUVO_FINDINGS_DIR "/datcheck/packed_crash_after_earlier_inputs.dat"), DATCHECK_EPACKED },
        { "fuzz finding: crashed the loader under valgrind",
          read_file(RUVO_FINDINGS_DIR "/datcheck/packed_copies_unwritten_ring_bytes.dat"), DATCHECK_EPACKED },
    };
    std::string path = scratch_dir() + "/packed.dat";
    std::vector<Bytes> accepted;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.file.size(), 4u);
        write_file(path, c.file);
        int r = datcheck_file(path.c_str(), nullptr, 0);
        EXPECT_EQ(r, c.expect) << datcheck_reason();
        if (r == DATCHECK_OK)
            accepted.push_back(c.file);
    }
    EXPECT_EQ(library_loads(accepted), "");
}

namespace {

// A picture of w x h saved by the library in the format of `ext`.
Bytes saved_picture(const char *ext, int depth, int w, int h)
{
    std::string path = scratch_dir() + "/saved." + ext;
    BITMAP *b = create_bitmap_ex(depth, w, h);
    if (!b)
        return {};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            putpixel(b, x, y, (x * 7 + y * 3) % 250);
    PALETTE pal;
    for (int i = 0; i < 256; i++)
        pal[i].r = pal[i].g = pal[i].b = (unsigned char)(i / 4);
    int r = save_bitmap(path.c_str(), b, pal);
    destroy_bitmap(b);
    return r == 0 ? read_file(path) : Bytes();
}

Bytes with_le(Bytes b, size_t at, uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; k++)
        b[at + k] = (unsigned char)(v >> (8 * k));
    return b;
}

// Loads each file with load_bitmap or load_sample in one child process and
// uses it as the games do; "" when every load gave an object.
std::string library_loads_plain(const std::vector<std::string> &paths)
{
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        set_color_conversion(COLORCONV_NONE);
        for (const std::string &p : paths) {
            DATAFILE list[2] = {};
            list[1].type = DAT_END;
            const bool picture = p.find(".wav") == std::string::npos;
            PALETTE pal;
            list[0].type = picture ? DAT_BITMAP : DAT_SAMPLE;
            list[0].dat = picture ? (void *)load_bitmap(p.c_str(), pal) : (void *)load_sample(p.c_str());
            if (!list[0].dat) {
                fprintf(stderr, "%s was not loaded\n", p.c_str());
                _exit(1);
            }
            use_datafile_like_the_games(list);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    return WIFSIGNALED(status) ? "a file crashed the library" : "a file was not loaded";
}

} // namespace

// Plain pictures and sounds at the edges of what their headers may declare:
// the library's readers allocate what the header says before reading.
TEST(Datcheck, PlainFileHeaders)
{
    const int M = DATCHECK_MAX_SIDE;
    const Bytes bmp = saved_picture("bmp", 8, 4, 4);
    const Bytes pcx = saved_picture("pcx", 8, 4, 4);
    const Bytes tga = saved_picture("tga", 24, 4, 4);
    const Bytes tga8 = saved_picture("tga", 8, 4, 4);
    const long L = DATCHECK_MAX_SAMPLE_LENGTH;
    const struct {
        const char *what;
        const char *name;
        Bytes file;
        int expect;
    } cases[] = {
        { "BMP of the largest side", "wide.bmp", saved_picture("bmp", 8, M, 2), DATCHECK_OK },
        { "BMP one wider", "wider.bmp", saved_picture("bmp", 8, M + 1, 2), DATCHECK_EBADOBJ },
        { "true-colour BMP of the largest height", "high.BMP", saved_picture("bmp", 24, 1, M), DATCHECK_OK },
        { "BMP one higher", "higher.bmp", saved_picture("bmp", 24, 1, M + 1), DATCHECK_EBADOBJ },
        { "BMP declaring a huge width", "huge.bmp", with_le(bmp, 18, 0x7FFFFFFF, 4), DATCHECK_EBADOBJ },
        { "BMP declaring a negative height", "negative.bmp", with_le(bmp, 22, 0xFFFFFFFC, 4), DATCHECK_EBADOBJ },
        { "BMP of 256 colours", "colours.bmp", with_le(bmp, 46, 256, 4), DATCHECK_OK },
        { "BMP of 257 colours", "more.bmp", with_le(bmp, 46, 257, 4), DATCHECK_EBADOBJ },
        { "BMP with its pixels past 256 colours", "far.bmp", with_le(bmp, 10, 14 + 40 + 257 * 4, 4), DATCHECK_EBADOBJ },
        { "run-length BMP", "rle.bmp", with_le(bmp, 30, 1, 4), DATCHECK_EBADOBJ },
        { "BMP cut short", "cut.bmp", Bytes(bmp.begin(), bmp.end() - 1), DATCHECK_EBADOBJ },
        { "PCX of the largest side", "wide.pcx", saved_picture("pcx", 8, M, 3), DATCHECK_OK },
        { "PCX one wider", "wider.pcx", saved_picture("pcx", 8, M + 1, 3), DATCHECK_EBADOBJ },
        { "PCX declaring a huge height", "huge.pcx", with_le(pcx, 10, 0xFFFF, 2), DATCHECK_EBADOBJ },
        { "PCX of lines longer than its width", "line.pcx", with_le(pcx, 66, 64, 2), DATCHECK_EBADOBJ },
        { "true-colour PCX", "true.pcx", saved_picture("pcx", 24, 5, 5), DATCHECK_OK },
        { "TGA of the largest side", "high.tga", saved_picture("tga", 24, 3, M), DATCHECK_OK },
        { "TGA one higher", "higher.tga", saved_picture("tga", 24, 3, M + 1), DATCHECK_EBADOBJ },
        { "TGA declaring a huge width", "huge.tga", with_le(tga, 12, 0xFFFF, 2), DATCHECK_EBADOBJ },
        { "colour-mapped TGA", "mapped.tga", tga8, DATCHECK_OK },
        { "TGA of 257 colours", "more.tga", with_le(tga8, 5, 257, 2), DATCHECK_EBADOBJ },
        { "run-length TGA", "rle.tga", with_le(tga, 2, 10, 1), DATCHECK_EBADOBJ },
        { "WAVE at 1 Hz", "slow.wav", wave(8, 1, 1, 10), DATCHECK_OK },
        { "WAVE at 0 Hz", "still.wav", wave(8, 1, 0, 10), DATCHECK_EBADOBJ },
        { "WAVE at 65535 Hz", "fast.wav", wave(16, 2, 65535, 10), DATCHECK_OK },
        { "WAVE at 65536 Hz", "faster.wav", wave(16, 2, 65536, 10), DATCHECK_EBADOBJ },
        { "WAVE of the longest length", "long.wav", wave(8, 1, 11025, (int)L), DATCHECK_OK },
        { "WAVE one longer", "longer.wav", wave(8, 1, 11025, (int)L + 1), DATCHECK_EBADOBJ },
        { "WAVE declaring more data than it holds", "cut.wav", with_le(wave(8, 1, 11025, 10), 40, 0x7FFFFFF0, 4), DATCHECK_EBADOBJ },
        { "WAVE of three channels", "three.wav", wave(8, 3, 11025, 10), DATCHECK_EBADOBJ },
        { "WAVE without sound", "empty.wav", wave(16, 1, 11025, 0), DATCHECK_EBADOBJ },
        { "LBM picture", "picture.lbm", bmp, DATCHECK_ETYPE },
        { "VOC sound", "sound.voc", wave(8, 1, 11025, 10), DATCHECK_ETYPE },
        { "a datafile object's name", "objects.dat#x.bmp", bmp, DATCHECK_ETYPE },
    };
    std::vector<std::string> accepted;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.file.empty());
        std::string path = scratch_dir() + "/" + c.name;
        write_file(path, c.file);
        const bool sound = std::strstr(c.name, ".wav") || std::strstr(c.name, ".voc");
        int r = sound ? datcheck_sound_file(path.c_str()) : datcheck_picture_file(path.c_str());
        EXPECT_EQ(r, c.expect) << datcheck_reason();
        if (r == DATCHECK_OK)
            accepted.push_back(path);
        else
            EXPECT_STRNE(datcheck_reason(), "");
    }
    EXPECT_EQ(library_loads_plain(accepted), "");
    EXPECT_EQ(datcheck_picture_file((scratch_dir() + "/none.bmp").c_str()), DATCHECK_ENOFILE);
}
