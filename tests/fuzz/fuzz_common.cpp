#include "fuzz_common.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string scratch;

void remove_scratch()
{
    if (scratch.empty())
        return;
    std::string cmd = "rm -rf '" + scratch + "'";
    if (std::system(cmd.c_str()) != 0)
        std::fprintf(stderr, "fuzz: cannot remove %s\n", scratch.c_str());
}

}  // namespace

__attribute__((weak)) void fuzz_setup() {}

static bool fuzz_start()
{
    // The library's UTF-8 mode hangs on some configuration bytes; the games
    // switch to plain ASCII before starting it, and so do the targets.
    set_uformat(U_ASCII);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return false;
    // Memory-backed when there is one: the controls target saves (and syncs)
    // a file on every input.
    char tmpl[64];
    std::snprintf(tmpl, sizeof tmpl, "%s/ruvo_fuzz_XXXXXX", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        return false;
    scratch = tmpl;
    std::atexit(remove_scratch);
    return true;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!fuzz_start())
        std::abort();
    fuzz_setup();
    return 0;
}

void fuzz_write_file(const char *name, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(name, "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s: %s\n", name, std::strerror(errno));
        std::abort();
    }
}

char *fuzz_text(const uint8_t *data, size_t size)
{
    char *text = static_cast<char *>(std::malloc(size + 1));
    if (!text)
        std::abort();
    if (size)
        std::memcpy(text, data, size);
    text[size] = '\0';
    return text;
}
