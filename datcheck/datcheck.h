// Datafile checker: walks a datafile's structure before the library may load it.
//
// The library's load_datafile and load_datafile_object crash, or allocate
// gigabytes, on damaged datafiles, so every loader in both programs first
// passes the file through datcheck_file or datcheck_object and treats a
// refusal like a file that cannot be loaded. The walk covers the magic, the
// exact object count, every property and object size, nested datafiles, and
// the contents of each type the library turns into a structure (bitmaps and
// compiled sprites, samples, fonts, MIDI tunes, palettes), down to the values
// their later users take (text drawing, colour tables, turning, playback);
// other types are checked by size only. Objects compressed one by one and RLE sprites are
// refused. A packed file is first unpacked by the checker's own decoder, which
// refuses a stream that copies bytes of the unpacker's ring it never wrote (the
// library then sends out leftover heap bytes, different at each opening); the
// rest is checked as the packfile layer reads it back, which is exactly the
// stream the library's loader sees.
#ifndef DATCHECK_H
#define DATCHECK_H

#include <allegro.h>

// Results: 0 when the file may be loaded, otherwise one of these.
enum {
    DATCHECK_OK = 0,
    DATCHECK_ENOFILE = -1,  // cannot be opened or read
    DATCHECK_EMAGIC = -2,   // not a datafile
    DATCHECK_ECUT = -3,     // a field or an object runs past the end of its file or parent
    DATCHECK_ECOUNT = -4,   // an object count that does not match the list that follows
    DATCHECK_ETYPE = -5,    // an invalid object or property type, or not the type the caller needs
    DATCHECK_EBADOBJ = -6,  // an object whose contents do not fit its type, or are not accepted
    DATCHECK_EMISSING = -7, // fewer objects than needed, or no object of the wanted name
    DATCHECK_ETOOBIG = -8,  // a file over DATCHECK_MAX_BYTES, or nested too deep
    DATCHECK_EPACKED = -9   // a packed file whose unpacked bytes its own bytes do not fix
};

#define DATCHECK_ANY 0                       // in a list of needed types: any type will do
#define DATCHECK_MAX_BYTES (64L * 1024 * 1024) // longest stream accepted (after unpacking)
#define DATCHECK_MAX_DEPTH 16                // deepest nesting of datafiles accepted

// What the objects' later users can take. A bitmap side: ruvo turns every
// picture it draws, at twice the size for the big asteroids and twice again
// for the smooth turn, and a turn of a 512 x 512 picture so grown still takes
// less than a frame. A sample: the library's mixer counts positions in 24.8
// fixed point. A font character: the library keeps one past a range's last.
#define DATCHECK_MAX_SIDE 512
#define DATCHECK_MAX_SAMPLE_LENGTH 0x7FFFFFL
#define DATCHECK_MAX_CHAR 0x110000L

// `filename` always names a file on disk: a weapon file's "file#object" is split
// by its caller, since the packfile layer would read "#" as an object path.

// Checks `filename` before load_datafile: the whole file must pass the walk and
// its root must hold at least `count` objects, object i of type `types[i]`
// unless that is DATCHECK_ANY (`types` may be NULL: count only).
int datcheck_file(const char *filename, const int *types, int count);

// Checks `filename` before load_datafile_object(filename, objectname): the whole
// file must pass the walk and hold an object of that name (compared as the
// library does, case-insensitively, '/' or '#' between nested datafiles) whose
// type is `type` unless that is DATCHECK_ANY.
int datcheck_object(const char *filename, const char *objectname, int type);

// The walk over a whole datafile held in memory, starting with its magic; a
// packed image is refused (DATCHECK_EMAGIC): only files are unpacked.
// `objectname` may be NULL; the other arguments are as above.
int datcheck_buffer(const unsigned char *data, long size, const int *types, int count,
                    const char *objectname, int type);

// Checks what load_datafile returned: non-NULL, at least `count` objects, and
// the types as above. Returns 0 or DATCHECK_EMISSING / DATCHECK_ETYPE.
int datcheck_loaded(const DATAFILE *dat, const int *types, int count);

// Checks a plain picture file before load_bitmap(filename): BMP (not
// compressed), PCX and TGA (not compressed) by the extension, as the library
// picks its reader; the declared size must be within DATCHECK_MAX_SIDE, the
// palette within 256 colours and the pixels within the file. Other formats,
// and names holding '#' (the packfile layer reads those as datafile
// objects), are refused with DATCHECK_ETYPE.
int datcheck_picture_file(const char *filename);

// Checks a plain sound file before load_sample(filename): a PCM WAVE file of
// 8 or 16 bits, mono or stereo, 1 to 65535 Hz, 1 to DATCHECK_MAX_SAMPLE_LENGTH
// frames. Other formats are refused as above.
int datcheck_sound_file(const char *filename);

// A short English text saying why the last check failed ("" after a success),
// for messages and tests.
const char *datcheck_reason(void);

#endif
