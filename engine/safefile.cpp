// Crash-safe file replacement: temporary file, fsync, rename.
#include "safefile.h"

#include <allegro.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr size_t TEMP_SUFFIX_LEN = 6;  // the X's of mkostemp's template
constexpr time_t TEMP_STALE_SECONDS = 60;

SAFEFILE_OPS ops = {::write, ::fsync, ::rename};

// Writes all bytes; a write that makes no progress is a full disk.
bool write_all(ssize_t (*write_fn)(int, const void *, size_t), int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write_fn(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void close_keeping_errno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// Reads the whole file behind fd from its start.
bool read_fd(int fd, std::string *out)
{
    out->clear();
    char chunk[4096];
    for (off_t at = 0;;) {
        ssize_t n = pread(fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        out->append(chunk, static_cast<size_t>(n));
        at += n;
    }
}

// Reads a whole file; a missing file reads as empty.
bool read_file(const char *path, std::string *out)
{
    out->clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool ok = read_fd(fd, out);
    close_keeping_errno(fd);
    return ok;
}

std::string directory_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

void sync_directory_of(const std::string &path)
{
    int fd = open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);  // the rename is done; a failure here cannot be undone
        close(fd);
    }
}

// Whether name is one of mkostemp's names for the target's temporary file:
// the target's name, a dot and six letters or digits. Six lower-case letters
// are left out: a person may name a copy "ruvo.cfg.backup".
bool is_temporary_name(const char *name, const std::string &base)
{
    if (std::strlen(name) != base.size() + 1 + TEMP_SUFFIX_LEN || base.compare(0, base.size(), name, base.size()) != 0 ||
        name[base.size()] != '.')
        return false;
    bool lower_only = true;
    for (const char *c = name + base.size() + 1; *c; c++) {
        bool lower = *c >= 'a' && *c <= 'z';
        if (!lower && !(*c >= 'A' && *c <= 'Z') && !(*c >= '0' && *c <= '9'))
            return false;
        lower_only = lower_only && lower;
    }
    return !lower_only;
}

// Removes what saves killed before their rename left behind: the target's
// temporary files that are regular files untouched for TEMP_STALE_SECONDS (a
// save running now in another process keeps writing to its own). Best effort.
void remove_stale_temporaries(const std::string &target)
{
    size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    int dir_fd = open(directory_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0)
        return;
    DIR *dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return;
    }
    const time_t now = time(nullptr);
    while (dirent *e = readdir(dir)) {
        struct stat st;
        if (is_temporary_name(e->d_name, base) && fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && now - st.st_mtime >= TEMP_STALE_SECONDS)
            unlinkat(dir_fd, e->d_name, 0);
    }
    closedir(dir);
}

// A section no real file holds: the library appends a new section after
// everything else it writes, so its entry is the last line of a whole write.
constexpr char END_SECTION[] = "safefile-end-check";
constexpr char END_LINES[] = "[safefile-end-check]\nend = 1\n";

// A memory file holding bytes, made the library's configuration file through
// its name (the library reads and writes only named files). The caller
// closes it; -1 when it cannot be made.
int select_memory_config(const std::string &bytes)
{
    int fd = memfd_create("safefile", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!write_all(::write, fd, bytes.data(), bytes.size())) {
        close_keeping_errno(fd);
        return -1;
    }
    char name[64];
    std::snprintf(name, sizeof name, "/proc/self/fd/%i", fd);
    set_config_file(name);
    return fd;
}

// The library's writing of the memory file fd, selected by name, after one
// more flush_config_file.
bool flush_and_read(int fd, std::string *out)
{
    flush_config_file();
    return read_fd(fd, out);
}

// The library's writing of the configuration `base` with the values applied.
// The library only writes to a named file, so it writes into a memory file
// that it reaches by name. Its writes report no errors, so it writes a second
// time with END_SECTION added: only when that gives exactly the first content
// and END_LINES after it was the first write whole.
bool render_config(const std::string &base, const SAFEFILE_CONFIG_VALUE *values, size_t count, std::string *out)
{
    if (count == 0) {  // the library writes nothing when nothing changed
        *out = base;
        return true;
    }
    int fd = select_memory_config(base);
    if (fd < 0)
        return false;
    for (size_t i = 0; i < count; i++)
        set_config_string(values[i].section, values[i].name, values[i].value);
    std::string checked;
    bool ok = flush_and_read(fd, out);
    if (ok) {
        set_config_string(END_SECTION, "end", "1");
        ok = flush_and_read(fd, &checked);
    }
    if (ok) {
        const std::string end = END_LINES;
        ok = checked == *out + end || checked == *out + "\n" + end;
        if (!ok)
            errno = EIO;
    }
    // The library must not keep a name that a later file may take.
    int kept = errno;
    set_config_data("", 0);
    errno = kept;
    close_keeping_errno(fd);
    return ok;
}

// What readers of a configuration get from it: every section ("" for the
// root, else the name in brackets as the library lists it) with every entry
// get_config_string finds there, in the library's order. Entries that read
// as their default (empty values, hidden names) are no part of it.
struct CONFIG_SECTION {
    std::string name;
    std::vector<std::pair<std::string, std::string>> entries;
};
using CONFIG_READING = std::vector<CONFIG_SECTION>;

const char ABSENT[] = "";  // told apart from every real value by its address

void read_section(const char *section, const char ***names, CONFIG_SECTION *out)
{
    int n = list_config_entries(section, names);
    for (int i = 0; i < n; i++) {
        const char *value = get_config_string(section, (*names)[i], ABSENT);
        if (!value || value == ABSENT)
            continue;
        std::string name = (*names)[i];
        bool seen = false;
        for (const auto &entry : out->entries)
            seen = seen || entry.first == name;
        if (!seen)
            out->entries.emplace_back(name, value);
    }
}

// The library's reading of these bytes as a file, the way the callers read
// theirs (read as data, bytes of 0x80 and above come out otherwise).
bool read_config(const std::string &bytes, CONFIG_READING *out)
{
    int fd = select_memory_config(bytes);
    if (fd < 0)
        return false;
    out->assign(1, CONFIG_SECTION());
    const char **names = nullptr;
    const char **sections = nullptr;
    read_section(nullptr, &names, &out->front());
    int n = list_config_sections(&sections);
    for (int i = 0; i < n; i++) {
        CONFIG_SECTION *section = nullptr;
        for (CONFIG_SECTION &s : *out)
            if (s.name == sections[i])
                section = &s;
        if (!section) {
            out->push_back({sections[i], {}});
            section = &out->back();
        }
        read_section(sections[i], &names, section);
    }
    free_config_entries(&names);
    free_config_entries(&sections);
    set_config_data("", 0);  // nothing changed, so nothing is written
    close(fd);
    return true;
}

// The section of the reading that set_config_string(section, ...) writes to.
std::string section_name(const char *section)
{
    if (!section || !*section)
        return "";
    return section[0] == '[' ? section : "[" + std::string(section) + "]";
}

// A value as it reads back: the library drops the blanks around it.
std::string read_value(const char *value)
{
    if (!value)
        return "";
    std::string v = value;
    const char *blanks = " \t\r\n\v\f";
    size_t first = v.find_first_not_of(blanks);
    if (first == std::string::npos)
        return "";
    return v.substr(first, v.find_last_not_of(blanks) - first + 1);
}

// The reading once set_config_string has been applied for each value: a
// changed entry keeps its place, a new one goes to the end of its section
// (a new section to the end of the file), an empty or NULL value removes it.
void apply_values(CONFIG_READING *reading, const SAFEFILE_CONFIG_VALUE *values, int count)
{
    for (int i = 0; i < count; i++) {
        const std::string section = section_name(values[i].section);
        const std::string name = values[i].name ? values[i].name : "";
        const std::string value = read_value(values[i].value);
        CONFIG_SECTION *s = nullptr;
        for (CONFIG_SECTION &candidate : *reading)
            if (candidate.name == section)
                s = &candidate;
        if (!s) {
            if (value.empty())
                continue;
            reading->push_back({section, {}});
            s = &reading->back();
        }
        auto entry = s->entries.begin();
        while (entry != s->entries.end() && entry->first != name)
            ++entry;
        if (value.empty()) {
            if (entry != s->entries.end())
                s->entries.erase(entry);
        } else if (entry != s->entries.end()) {
            entry->second = value;
        } else {
            s->entries.emplace_back(name, value);
        }
    }
}

// Whether both give every reader the same values: order and empty sections
// do not matter to get_config_string.
bool same_reading(const CONFIG_READING &a, const CONFIG_READING &b)
{
    using FLAT = std::map<std::pair<std::string, std::string>, std::string>;
    FLAT flat[2];
    const CONFIG_READING *readings[2] = {&a, &b};
    for (int k = 0; k < 2; k++)
        for (const CONFIG_SECTION &s : *readings[k])
            for (const auto &entry : s.entries)
                flat[k][{s.name, entry.first}] = entry.second;
    return flat[0] == flat[1];
}

// The bytes to save: the library's writing of the old file with the values
// applied, when it reads back as it should. Some damaged files it does not
// write back faithfully (a key new to a section can land outside it, lines it
// did not change can come back changed), and then the file is written afresh
// from what it should read as, entry by entry, its comments and blank lines
// lost. EIO when even that does not read back right.
bool render_checked(const std::string &old, const SAFEFILE_CONFIG_VALUE *values, int count, std::string *out)
{
    CONFIG_READING want;
    CONFIG_READING got;
    if (!read_config(old, &want))
        return false;
    apply_values(&want, values, count);
    if (!render_config(old, values, static_cast<size_t>(count), out) || !read_config(*out, &got))
        return false;
    if (same_reading(got, want))
        return true;

    // The library puts each new root entry first, so the root goes in reversed.
    std::vector<SAFEFILE_CONFIG_VALUE> fresh;
    for (auto entry = want.front().entries.rbegin(); entry != want.front().entries.rend(); ++entry)
        fresh.push_back({nullptr, entry->first.c_str(), entry->second.c_str()});
    for (size_t i = 1; i < want.size(); i++)
        for (const auto &entry : want[i].entries)
            fresh.push_back({want[i].name.c_str(), entry.first.c_str(), entry.second.c_str()});
    if (!render_config("", fresh.data(), fresh.size(), out) || !read_config(*out, &got))
        return false;
    if (same_reading(got, want))
        return true;
    errno = EIO;
    return false;
}

}  // namespace

void SAFEFILE_set_ops(const SAFEFILE_OPS *o)
{
    ops.write = o && o->write ? o->write : ::write;
    ops.fsync = o && o->fsync ? o->fsync : ::fsync;
    ops.rename = o && o->rename ? o->rename : ::rename;
}

int SAFEFILE_write(const char *path, const void *data, size_t size)
{
    if (!path || (!data && size > 0)) {
        errno = EINVAL;
        return -1;
    }
    std::string target = path;
    std::string temp = target + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return -1;

    struct stat st;
    mode_t mode;
    if (stat(path, &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0 && write_all(ops.write, fd, static_cast<const char *>(data), size) && ops.fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && ops.rename(temp.c_str(), path) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = saved;
        return -1;
    }
    sync_directory_of(target);
    remove_stale_temporaries(target);
    return 0;
}

int SAFEFILE_set_config_strings(const char *path, const SAFEFILE_CONFIG_VALUE *values, int count)
{
    if (!path || count < 0 || (!values && count > 0)) {
        errno = EINVAL;
        return -1;
    }
    // Pending changes of the selected file go out first (the library writes
    // them), so the content read next already holds them.
    set_config_file(path);
    std::string old;
    std::string content;
    int result = -1;
    if (read_file(path, &old) && render_checked(old, values, count, &content))
        result = SAFEFILE_write(path, content.data(), content.size());
    int saved = errno;
    set_config_file(path);
    errno = saved;
    return result;
}
