// Shared set-up of the fuzz targets: the library started headless in 8-bit
// text mode as the games run it, and a private scratch directory the target
// works in, since several readers only take file names.
#ifndef RUVO_FUZZ_COMMON_H
#define RUVO_FUZZ_COMMON_H

#include <allegro.h>

#include <cstddef>
#include <cstdint>

// libFuzzer's start-up hook, the same for every target: starts the library
// headless and enters a fresh scratch directory (removed again at exit), then
// calls fuzz_setup. Aborts when either cannot be done.
extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
// A target's own preparation in the scratch directory; by default nothing.
void fuzz_setup();

// Writes exactly these bytes to `name` in the scratch directory; aborts when
// the file cannot be written, so a full disk never passes for a finding.
void fuzz_write_file(const char *name, const uint8_t *data, size_t size);

// A NUL-terminated copy of the bytes; free() it.
char *fuzz_text(const uint8_t *data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#endif
