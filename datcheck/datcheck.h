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

// The checked loaders: the file is held (below) for the check and the load
// alike, so the library loads exactly the bytes that passed, and a FIFO,
// device, directory or socket at the name is never opened. NULL when the file
// cannot be held, fails its check, or the library's load fails.
//
// load_datafile after datcheck_file and then datcheck_loaded.
DATAFILE *datcheck_load_datafile(const char *filename, const int *types, int count);
// load_datafile_object after datcheck_object.
DATAFILE *datcheck_load_object(const char *filename, const char *objectname, int type);
// load_bitmap after datcheck_picture_file (the reader the extension picks).
BITMAP *datcheck_load_picture(const char *filename, RGB *pal);
// load_sample after datcheck_sound_file.
SAMPLE *datcheck_load_sound(const char *filename);

// Held files. The library's readers open whatever a name leads to and read it
// to its end: a FIFO blocks the open for ever and /dev/zero never ends. A
// held file is a regular file opened without blocking; `path`
// ("/proc/self/fd/N") names it to the library, which opening that path gets
// the held file itself, never what stands at the name by then, so the
// library's own open cannot block either. Every reader of both programs opens
// its files this way.
typedef struct DATCHECK_HELD {
    int fd;        // -1 when nothing is held
    char path[32]; // the name to give the library
} DATCHECK_HELD;

// The largest file each kind of reader takes; a larger one is refused like
// a damaged file. Datafiles: a packed stream unpacks to at most 9 bytes for
// every 8, so no datafile of DATCHECK_MAX_BYTES takes more on disk.
#define DATCHECK_MAX_FILE_BYTES (DATCHECK_MAX_BYTES / 8 * 9 + 16)
#define DATCHECK_MAX_CONFIG_BYTES (4L * 1024 * 1024) // a configuration file

// Holds filename for reading: DATCHECK_OK when it is a regular file of at most
// `most` bytes; DATCHECK_ENOFILE when it is missing, unreadable or anything
// but a regular file (which is looked at by name first and not even opened);
// DATCHECK_ETOOBIG when it is larger. `held` is cleared on a refusal.
int datcheck_hold(const char *filename, long most, DATCHECK_HELD *held);
// Holds filename for writing, created (empty) when missing: refused with
// DATCHECK_ENOFILE, and left untouched, when anything but a regular file
// stands there or it cannot be opened for writing. The opening truncates
// nothing; the library's open of `path` for writing does.
int datcheck_hold_for_writing(const char *filename, DATCHECK_HELD *held);
// Closes a held file; nothing when none is held.
void datcheck_release(DATCHECK_HELD *held);

// In place of the library's set_config_file(filename): the file is held, read
// (at most DATCHECK_MAX_CONFIG_BYTES) and given to the library with
// set_config_data, so every later get_config_* reads it. A file that cannot be
// held or is larger reads as an empty configuration, where every key takes its
// default. Pending changes of the configuration selected before are written
// out by the library first, as set_config_file does; nothing is ever written
// back to filename by the library.
void datcheck_set_config_file(const char *filename);

#endif
