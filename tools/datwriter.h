// Datafile writer of the generator: collects objects in memory and writes them
// as one uncompressed library datafile, in insertion order, with a NAME property
// each and nothing else (no dates, no grabber info), so equal input gives equal
// bytes. Used by datagen.cpp for every datafile the games load.
#ifndef DATAGEN_DATWRITER_H
#define DATAGEN_DATWRITER_H

#include <allegro.h>

#include <cstdint>
#include <string>
#include <vector>

// One glyph of a monochrome font: rows of 0/1 cells, all of the same width.
struct Glyph {
    int w = 0;
    int h = 0;
    std::vector<uint8_t> bits;  // w*h cells, row by row; non-zero is ink
};

class DatWriter {
public:
    // 8-, 15-, 16- or 24-bit memory bitmaps; 15 and 16 bits are stored as 5.6.5.
    void add_bitmap(const std::string &name, BITMAP *bmp);
    // A mono 8- or 16-bit sample as the library keeps it (unsigned samples).
    void add_sample(const std::string &name, const SAMPLE *spl);
    // 256 entries with components 0..63.
    void add_palette(const std::string &name, const PALETTE pal);
    // One range of monochrome glyphs for the characters first, first + 1, ...
    void add_font(const std::string &name, int first, const std::vector<Glyph> &glyphs);
    // Any other object: raw bytes under a four-character type.
    void add_raw(const std::string &name, const char type[4], const std::vector<uint8_t> &data);

    size_t count() const { return objects_.size(); }
    // Writes the datafile; false when the file can't be written completely.
    bool write(const std::string &path) const;

private:
    struct Object {
        std::string name;
        uint32_t type;
        std::vector<uint8_t> data;
    };
    std::vector<Object> objects_;
};

#endif
