// Writes library datafiles: big-endian numbers, uncompressed objects.
#include "datwriter.h"

#include <cstdio>
#include <memory>

namespace {

// Builds a datafile in memory and writes it in one go. The add methods turn each picture, sound,
// palette, font or raw block into a byte body and append it with its name and four-letter type to
// one list, so the order of the calls is the order in the file. Nothing touches the disk until
// write lays the headers and bodies out in a single buffer. Sources are copied, so callers may
// free them after adding.
uint32_t type_id(const char t[4])
{
    // Going through uint8_t first keeps a negative char from spreading its sign into the higher
    // bytes. "BMP " gives 0x424D5020.
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
           (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

// Keeps the low 16 bits and drops the rest: 0x1234 is written as 12 34.
void put16(std::vector<uint8_t> &out, unsigned v)
{
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void put32(std::vector<uint8_t> &out, uint32_t v)
{
    put16(out, v >> 16);
    put16(out, v & 0xffff);
}

}  // namespace

void DatWriter::add_bitmap(const std::string &name, BITMAP *bmp)
{
    // The depth selects the pixel layout below, and a reader needs it to know the size of a pixel,
    // so it goes out first.
    const int depth = bitmap_color_depth(bmp);
    std::vector<uint8_t> d;
    put16(d, unsigned(depth));
    put16(d, unsigned(bmp->w));
    put16(d, unsigned(bmp->h));
    for (int y = 0; y < bmp->h; y++) {
        for (int x = 0; x < bmp->w; x++) {
            const int c = getpixel(bmp, x, y);
            if (depth == 8) {
                d.push_back(uint8_t(c));
            } else if (depth == 15 || depth == 16) {
                const int r = getr_depth(depth, c), g = getg_depth(depth, c), b = getb_depth(depth, c);
                // Packed as 5-6-5 bits for both depths: pure red, 255 0 0, becomes 31 << 11 =
                // 0xF800.
                put16(d, unsigned(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
            } else {
                d.push_back(uint8_t(getr_depth(depth, c)));
                d.push_back(uint8_t(getg_depth(depth, c)));
                d.push_back(uint8_t(getb_depth(depth, c)));
            }
        }
    }
    objects_.push_back({name, type_id("BMP "), std::move(d)});
}

void DatWriter::add_sample(const std::string &name, const SAMPLE *spl)
{
    std::vector<uint8_t> d;
    put16(d, unsigned(spl->bits));
    put16(d, unsigned(spl->freq));
    // The count of samples, not bytes; a 16-bit body is twice as long.
    put32(d, uint32_t(spl->len));
    if (spl->bits == 8) {
        const uint8_t *p = static_cast<const uint8_t *>(spl->data);
        d.insert(d.end(), p, p + spl->len);
    } else {
        // 16-bit sample data is stored little-endian, as the library keeps it.
        const uint16_t *p = static_cast<const uint16_t *>(spl->data);
        for (unsigned long i = 0; i < spl->len; i++) {
            d.push_back(uint8_t(p[i]));
            d.push_back(uint8_t(p[i] >> 8));
        }
    }
    objects_.push_back({name, type_id("SAMP"), std::move(d)});
}

void DatWriter::add_palette(const std::string &name, const PALETTE pal)
{
    std::vector<uint8_t> d;
    for (int i = 0; i < PAL_SIZE; i++) {
        d.push_back(pal[i].r);
        d.push_back(pal[i].g);
        d.push_back(pal[i].b);
        // Pads each entry to four bytes, so the body is 256 * 4 = 1024 bytes long.
        d.push_back(0);
    }
    objects_.push_back({name, type_id("PAL "), std::move(d)});
}

void DatWriter::add_font(const std::string &name, int first, const std::vector<Glyph> &glyphs)
{
    std::vector<uint8_t> d;
    put16(d, 0);  // the range-based font format
    put16(d, 1);  // one range
    d.push_back(1);  // monochrome
    put32(d, uint32_t(first));
    // The last character code is inclusive: 95 glyphs from 32 end at 126.
    put32(d, uint32_t(first + int(glyphs.size()) - 1));
    for (const Glyph &g : glyphs) {
        put16(d, unsigned(g.w));
        put16(d, unsigned(g.h));
        // Rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2.
        const int stride = (g.w + 7) / 8;
        for (int y = 0; y < g.h; y++) {
            for (int bx = 0; bx < stride; bx++) {
                uint8_t byte = 0;
                for (int b = 0; b < 8; b++) {
                    const int x = bx * 8 + b;
                    // The width test must come first: in the padding bits, x would index the next
                    // row or run past the end of the glyph. The leftmost pixel is the top bit, so
                    // x = 9 sets 0x40 in the second byte.
                    if (x < g.w && g.bits[size_t(y * g.w + x)])
                        byte |= uint8_t(0x80 >> b);
                }
                d.push_back(byte);
            }
        }
    }
    objects_.push_back({name, type_id("FONT"), std::move(d)});
}

void DatWriter::add_raw(const std::string &name, const char type[4], const std::vector<uint8_t> &data)
{
    objects_.push_back({name, type_id(type), data});
}

bool DatWriter::write(const std::string &path) const
{
    std::vector<uint8_t> out;
    put32(out, F_NOPACK_MAGIC);
    put32(out, DAT_MAGIC);
    put32(out, uint32_t(objects_.size()));
    for (const Object &o : objects_) {
        // The name goes out as a property ahead of its object, with its length and no terminator.
        put32(out, type_id("prop"));
        put32(out, type_id("NAME"));
        put32(out, uint32_t(o.name.size()));
        out.insert(out.end(), o.name.begin(), o.name.end());
        put32(out, o.type);
        // The size appears twice, as stored and as unpacked; the two are equal because nothing is
        // compressed.
        put32(out, uint32_t(o.data.size()));
        put32(out, uint32_t(o.data.size()));
        out.insert(out.end(), o.data.begin(), o.data.end());
    }
    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f)
        return false;
    if (std::fwrite(out.data(), 1, out.size(), f.get()) != out.size())
        return false;
    // The flush brings out late errors such as a full disk, which would otherwise surface only in
    // the closing fclose, whose result is discarded.
    return std::fflush(f.get()) == 0;
}
