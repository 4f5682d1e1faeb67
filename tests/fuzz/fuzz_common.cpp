#include "fuzz_common.h"

#include "config_reading.h"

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

// Weak, so a target that defines its own fuzz_setup replaces this one at link time and the others
// still link.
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
    // Exit handlers do not run on std::abort, so a finding leaves its directory behind.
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
    // fwrite may only fill a buffer, so a full disk can first show in fclose; its result counts
    // too.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::fprintf(stderr, "fuzz: cannot write %s: %s\n", name, std::strerror(errno));
        std::abort();
    }
}

char *fuzz_text(const uint8_t *data, size_t size)
{
    // Exactly one byte more than the input, so a sanitizer catches a read past the NUL.
    char *text = static_cast<char *>(std::malloc(size + 1));
    if (!text)
        std::abort();
    if (size)
        std::memcpy(text, data, size);
    text[size] = '\0';
    return text;
}

// A section or key as the library compares it: in lower case, for the
// library matches them in any letter case.
static std::string fold(const std::string &text)
{
    std::string out;
    const char *p = text.c_str();
    char buf[8];
    for (int c; (c = ugetxc(&p)) != 0;)
        out.append(buf, static_cast<size_t>(usetc(buf, utolower(c))));
    return out;
}

FUZZ_CONFIG fuzz_config_reading()
{
    FUZZ_CONFIG config;
    // The first of a key held twice is the one readers get.
    for (const CONFIG_ENTRY &e : read_selected_config())
        config.emplace(std::make_pair(fold(e.section), fold(e.name)), e.value);
    return config;
}

std::string fuzz_read_file(const char *name)
{
    std::string bytes;
    if (FILE *f = std::fopen(name, "rb")) {
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
            bytes.append(chunk, n);
        std::fclose(f);
    }
    return bytes;
}

void fuzz_config_set(FUZZ_CONFIG *config, const char *section, const char *name, const char *value)
{
    std::string s = section && *section ? section : "";
    if (!s.empty() && s[0] != '[')
        s = "[" + s + "]";
    std::string v = value ? value : "";
    const char *blanks = " \t\r\n\v\f";
    v.erase(0, v.find_first_not_of(blanks));
    v.erase(v.find_last_not_of(blanks) + 1);
    if (v.empty())
        config->erase({fold(s), fold(name)});
    else
        (*config)[{fold(s), fold(name)}] = v;
}

void fuzz_expect_reading(const FUZZ_CONFIG &want, const FUZZ_CONFIG &got, const char *what)
{
    if (want == got)
        return;
    std::fprintf(stderr, "fuzz: %s reads back wrong\n", what);
    const FUZZ_CONFIG *both[2] = {&want, &got};
    for (int k = 0; k < 2; k++) {
        std::fprintf(stderr, "%s:\n", k == 0 ? "expected" : "read");
        for (const auto &entry : *both[k])
            std::fprintf(stderr, "  %s %s=%s\n", entry.first.first.c_str(), entry.first.second.c_str(),
                         entry.second.c_str());
    }
    std::abort();
}
