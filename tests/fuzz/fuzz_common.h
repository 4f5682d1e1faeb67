// Shared set-up of the fuzz targets: the library started headless in 8-bit
// text mode as the games run it, and a private scratch directory the target
// works in, since several readers only take file names.
#ifndef RUVO_FUZZ_COMMON_H
#define RUVO_FUZZ_COMMON_H

#include <allegro.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

// libFuzzer's start-up hook, the same for every target: starts the library
// headless and enters a fresh scratch directory (removed again at exit), then
// calls fuzz_setup. Aborts when either cannot be done.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
// A target's own preparation in the scratch directory; by default nothing.
void fuzz_setup();

// Writes exactly these bytes to `name` in the scratch directory; aborts when
// the file cannot be written, so a full disk never passes for a finding.
void fuzz_write_file(const char *name, const uint8_t *data, size_t size);

// The bytes of a file; empty when it cannot be read.
std::string fuzz_read_file(const char *name);

// A NUL-terminated copy of the bytes; free() it.
char *fuzz_text(const uint8_t *data, size_t size);

// What every reader of the selected configuration gets from it: (section,
// key) -> value, the root as section "" and the others bracketed as the
// library lists them ("[controls]"), both in lower case since the library
// matches them in any letter case; entries that read as their default
// (empty values) are no part of it.
using FUZZ_CONFIG = std::map<std::pair<std::string, std::string>, std::string>;
FUZZ_CONFIG fuzz_config_reading();
// Applies set_config_string(section, name, value) to a reading as it reads
// back once written: without the blanks around the value; an empty or NULL
// value removes the entry.
void fuzz_config_set(FUZZ_CONFIG *config, const char *section, const char *name, const char *value);
// Aborts, with both readings on standard error, when they differ.
void fuzz_expect_reading(const FUZZ_CONFIG &want, const FUZZ_CONFIG &got, const char *what);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#endif
