// Crash-safe replacement of the files that matter ("ruvo.cfg" with the
// players' controls, "data/ruvo.hsc" with the high scores). The library
// writes a configuration file back in place (truncate, write, no error
// reported), so a kill or a full disk at the wrong moment leaves it empty or
// cut. These functions write the whole new content to a temporary file in the
// same directory, flush and fsync it and rename it over the old file: at any
// moment the file on disk is either the old one or the new one, whole.
//
// Users: the control configuration (controls.h) and the high-score table.
// Main thread only.
#ifndef RUVO_SAFEFILE_H
#define RUVO_SAFEFILE_H

#include <sys/types.h>

#include <cstddef>

// The largest file a save reads back in (4 MiB): a controls file or a score
// table is a few kilobytes, a hand-grown one of 20,000 entries about 600 KB.
constexpr size_t SAFEFILE_MAX_SIZE = 4u << 20;

// Replaces the file at path with exactly these bytes. 0 when the new file is
// in place; -1 (errno set) when anything failed, and then the old file, or no
// file, is left as it was and no temporary file remains. A new file gets the
// old file's permissions, or those of a newly created file.
//
// A path that is a symbolic link (or a chain of them, relative targets taken
// from each link's directory) is saved through it: its final target is the
// file replaced, in the target's own directory, and the links stay. A
// dangling link gets the file it names created, as the library's own writer
// would (failing when that file's directory is missing). A file this process
// may not write (mode 0444, another user's) is not replaced: EACCES (EROFS
// on a read-only file system), checked before any temporary file is made. A
// FIFO, a device, a directory or anything else that is no regular file at
// the target is not replaced either: EINVAL.
//
// The temporary file is the target + "." + six letters or digits (mkostemp).
// A save killed before its rename leaves it behind; it is never read as the
// file, and each successful save removes those of the same target that are
// regular files not modified for a minute (younger ones may belong to a save
// running now). Names whose six characters are all lower-case letters are
// kept: they may be a person's copy ("ruvo.cfg.backup").
int SAFEFILE_write(const char *path, const void *data, size_t size);

// One entry of a configuration file: value NULL removes the key.
struct SAFEFILE_CONFIG_VALUE {
    const char *section;  // as for set_config_string: "controls", "[scores]", or NULL for the root
    const char *name;
    const char *value;
    // Non-NULL: the entry becomes a copy of the file's entry of this name in
    // the same section as the file stood before this save: its line with only
    // the name changed, so the value keeps its bytes (text the library can
    // not represent in the program's text format included). Only when the
    // file has no such entry does value apply.
    const char *copy_of = nullptr;
};

// Sets each entry in the configuration file at path (missing: an empty one)
// as set_config_string(section, name, value) would, and replaces the file
// as SAFEFILE_write does (links followed, unwritable and special files
// refused). The text is our own, in the library's format. Sections and keys
// match as the library matches them, in any letter case: the lines of the
// key in its section go, the first one (the entry readers get) replaced by
// "name = value" (in the file's encoding, with that line's spelling of the
// name), or all of them removed for a NULL or empty value; a new key goes
// after its section's last entry, a new section at the end of the file;
// every other line keeps its bytes.
//
// The old file is opened without blocking and read only when it is a regular
// file of at most SAFEFILE_MAX_SIZE bytes (else EINVAL or EFBIG, nothing
// read, nothing replaced). Before the new file takes the old one's place it
// must give every reader what the old file gave with the values applied (a
// value without its surrounding blanks, an empty or NULL value as no entry):
// both files are read line by line as the library reads them, the library
// parsing each line (time in proportion to the file's size), and the library
// reads the whole new file once for the saved entries. On damaged files whose
// reading line by line cannot be trusted (bytes the library decodes into a
// NUL or a line end, a NUL byte in a file the library decodes) or that read
// back otherwise (a value the library reads otherwise), the save fails with
// EIO and the old file stays.
//
// Afterwards the library holds path as its selected configuration file,
// freshly read: the new content on success, the unchanged old content on
// failure; when path holds no regular file, which the library would block on
// or read without end, it holds an empty configuration instead. 0 on
// success, -1 on any failure (the old file stays whole). Pending changes of
// the file selected before are written out by the library first.
int SAFEFILE_set_config_strings(const char *path, const SAFEFILE_CONFIG_VALUE *values, int count);

// Test seam: the system calls the replacement goes through. NULL fields, or a
// NULL ops, restore the real ones.
struct SAFEFILE_OPS {
    ssize_t (*write)(int fd, const void *buf, size_t count);
    int (*fsync)(int fd);
    int (*rename)(const char *from, const char *to);
};
void SAFEFILE_set_ops(const SAFEFILE_OPS *ops);

#endif
