// Crash-safe file replacement (temporary file, fsync, rename), and the
// configuration entries the game saves through it, written in the library's
// format by our own code.
#include "safefile.h"

#include <allegro.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Reads a whole file; a missing file reads as empty.
bool read_file(const char *path, std::string *out)
{
    out->clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out->append(chunk, static_cast<size_t>(n));
    close_keeping_errno(fd);
    return n == 0;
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

// What readers of the selected configuration get from it: (section, key) ->
// value for every entry get_config_string finds, sections bracketed as the
// library lists them ("[controls]"), the root as "". The first of a key held
// twice is the one readers get; an empty value reads as no entry.
using CONFIG_READING = std::map<std::pair<std::string, std::string>, std::string>;

CONFIG_READING read_selected_config()
{
    CONFIG_READING reading;
    const char **names = nullptr;
    const char **sections = nullptr;
    auto add = [&](const char *section) {
        int n = list_config_entries(section, &names);
        for (int i = 0; i < n; i++) {
            const char *value = get_config_string(section, names[i], nullptr);
            if (value && *value)
                reading.emplace(std::make_pair(section ? section : "", names[i]), value);
        }
    };
    add(nullptr);
    int n = list_config_sections(&sections);
    for (int i = 0; i < n; i++)
        add(sections[i]);
    free_config_entries(&names);
    free_config_entries(&sections);
    return reading;
}

// A section's header as it stands in the file: "controls" and "[controls]"
// both name "[controls]"; NULL or "" is the root, which has none.
std::string section_header(const char *section)
{
    if (!section || !*section)
        return "";
    return section[0] == '[' ? section : "[" + std::string(section) + "]";
}

bool is_header(const std::string &name)
{
    return name.size() >= 2 && name.front() == '[' && name.back() == ']';
}

// One line of a configuration file as the library's reader sees it.
struct CONFIG_LINE {
    std::string text;     // the bytes, line end included
    std::string section;  // the header of the section it stands in ("" for the root), a header's own
    std::string name;     // the entry's name or the header; empty for comments and blank lines
};

// Splits the file as the library does: a line ends at '\r' or '\n', the other
// one of the pair right after it included. The name runs from the first
// character that is not a blank up to a blank, '=', '#', a line end or a NUL.
std::vector<CONFIG_LINE> split_lines(const std::string &bytes)
{
    static const std::string blanks = " \t\v\f";
    static const std::string name_ends = blanks + std::string("=#\r\n\0", 5);
    std::vector<CONFIG_LINE> lines;
    std::string section;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size() - 1) + 1;
        if (end < bytes.size() && (bytes[end] == '\r' || bytes[end] == '\n') && bytes[end] != bytes[end - 1])
            end++;
        const std::string text = bytes.substr(at, end - at);
        const size_t from = std::min(text.find_first_not_of(blanks), text.size());
        const std::string name = text.substr(from, text.find_first_of(name_ends, from) - from);
        if (is_header(name))
            section = name;
        lines.push_back({text, section, name});
        at = end;
    }
    return lines;
}

// Inserts line before lines[at], first giving the line before it the line end
// that the file's last line may lack.
void insert_line(std::vector<CONFIG_LINE> *lines, size_t at, const CONFIG_LINE &line)
{
    if (at > 0 && !std::strchr("\r\n", (*lines)[at - 1].text.back()))
        (*lines)[at - 1].text += '\n';
    lines->insert(lines->begin() + static_cast<long>(at), line);
}

// An entry's line as the library writes it: "name = value" in the file's
// encoding; empty for a NULL or empty value, which is no entry.
std::string value_line(const char *name, const char *value)
{
    if (!value || !*value)
        return "";
    const std::string text = std::string(name) + " = " + value;
    std::vector<char> utf8(static_cast<size_t>(uconvert_size(text.c_str(), U_CURRENT, U_UTF8)));
    do_uconvert(text.c_str(), U_CURRENT, utf8.data(), U_UTF8, static_cast<int>(utf8.size()));
    return std::string(utf8.data()) + "\n";
}

// The first line of entry `from` in the section (the one readers get), with
// its name changed to `to` and every other byte kept; empty when there is none.
std::string copied_line(const std::vector<CONFIG_LINE> &lines, const std::string &header, const char *from, const char *to)
{
    for (const CONFIG_LINE &line : lines) {
        if (line.section != header || line.name != from)
            continue;
        std::string text = line.text;
        text.replace(text.find(line.name), line.name.size(), to);
        if (!std::strchr("\r\n", text.back()))
            text += '\n';
        return text;
    }
    return "";
}

// Sets one entry as set_config_string does: the key's lines in its section
// go, and the entry's new line (none when empty) takes the first one's place
// or else stands after the section's last entry (after its header when it has
// none); a missing section is added at the end of the file. Every other line
// stays as it was.
void set_entry(std::vector<CONFIG_LINE> *lines, const char *section, const char *name, const std::string &entry)
{
    const std::string header = section_header(section);
    bool have_section = header.empty();
    size_t place = 0;
    size_t first = std::string::npos;
    for (size_t i = 0; i < lines->size();) {
        const CONFIG_LINE &line = (*lines)[i];
        have_section = have_section || line.section == header;
        if (line.section == header && line.name == name) {
            first = std::min(first, i);
            lines->erase(lines->begin() + static_cast<long>(i));
            continue;
        }
        if (line.section == header && !line.name.empty())
            place = i + 1;
        i++;
    }
    if (entry.empty())
        return;
    if (!have_section) {
        if (!lines->empty())
            insert_line(lines, lines->size(), {"\n", lines->back().section, ""});
        insert_line(lines, lines->size(), {header + "\n", header, header});
        place = lines->size();
    }
    insert_line(lines, first != std::string::npos ? first : place, {entry, header, name});
}

// What readers get for an entry once it is written: the value without the
// blanks around it; NULL or empty is no entry.
void set_read_value(CONFIG_READING *reading, const char *section, const char *name, const char *value)
{
    std::string v = value ? value : "";
    const char *blanks = " \t\r\n\v\f";
    v.erase(0, v.find_first_not_of(blanks));
    v.erase(v.find_last_not_of(blanks) + 1);
    const auto key = std::make_pair(section_header(section), std::string(name));
    if (v.empty())
        reading->erase(key);
    else
        (*reading)[key] = v;
}

// Replaces path with the bytes through a temporary file in the same
// directory. With `expect`, the library must read the temporary file as that
// before it may take the file's place (EIO otherwise).
int replace_file(const char *path, const void *data, size_t size, const CONFIG_READING *expect)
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
    if (ok && expect) {
        set_config_file(temp.c_str());
        if (read_selected_config() != *expect) {
            ok = false;
            saved = EIO;
        }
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

}  // namespace

void SAFEFILE_set_ops(const SAFEFILE_OPS *o)
{
    ops.write = o && o->write ? o->write : ::write;
    ops.fsync = o && o->fsync ? o->fsync : ::fsync;
    ops.rename = o && o->rename ? o->rename : ::rename;
}

int SAFEFILE_write(const char *path, const void *data, size_t size)
{
    return replace_file(path, data, size, nullptr);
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
    CONFIG_READING expect = read_selected_config();
    std::string old;
    int result = -1;
    if (read_file(path, &old)) {
        const std::vector<CONFIG_LINE> old_lines = split_lines(old);
        const CONFIG_READING old_reading = expect;
        std::vector<CONFIG_LINE> lines = old_lines;
        for (int i = 0; i < count; i++) {
            const SAFEFILE_CONFIG_VALUE &v = values[i];
            const std::string header = section_header(v.section);
            const auto source = v.copy_of ? old_reading.find({header, v.copy_of}) : old_reading.end();
            const std::string copy = source != old_reading.end() ? copied_line(old_lines, header, v.copy_of, v.name) : "";
            if (!copy.empty()) {
                set_entry(&lines, v.section, v.name, copy);
                set_read_value(&expect, v.section, v.name, source->second.c_str());
            } else {
                set_entry(&lines, v.section, v.name, value_line(v.name, v.value));
                set_read_value(&expect, v.section, v.name, v.value);
            }
        }
        std::string text;
        for (const CONFIG_LINE &line : lines)
            text += line.text;
        result = replace_file(path, text.data(), text.size(), &expect);
    }
    int saved = errno;
    set_config_file(path);
    errno = saved;
    return result;
}
