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

// Replaces the file at path with exactly these bytes. 0 when the new file is
// in place; -1 (errno set) when anything failed, and then the old file, or no
// file, is left as it was and no temporary file remains. A new file gets the
// old file's permissions, or those of a newly created file.
//
// The temporary file is path + "." + six letters or digits (mkostemp). A save
// killed before its rename leaves it behind; it is never read as the file,
// and each successful save removes those of the same path that are regular
// files not modified for a minute (younger ones may belong to a save running
// now). Names whose six characters are all lower-case letters are kept: they
// may be a person's copy ("ruvo.cfg.backup").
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
// as SAFEFILE_write does. The text is our own, in the library's format: the
// key's lines in its section are replaced by "name = value" (in the file's
// encoding) or removed for a NULL or empty value; a new key goes after its
// section's last entry, a new section at the end of the file; every other
// line keeps its bytes. Before the new file takes the old one's place the
// library reads it, and it must give every reader what the old file gave with
// the values applied (a value without its surrounding blanks, an empty or NULL
// value as no entry). On damaged files it may not (bytes the library decodes
// across line ends, a key or section held in other letters, a value the
// library reads otherwise): then the save fails with EIO and the old file
// stays. Afterwards path is the library's selected configuration file,
// freshly read: the new content on success, the unchanged old content on
// failure. 0 on success, -1 on any failure (the old file stays whole).
// Pending changes of the file selected before are written out by the library
// first, as set_config_file does.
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
