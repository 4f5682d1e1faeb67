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
#include <functional>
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

// Reads a file without blocking and within SAFEFILE_MAX_SIZE: a missing file
// reads as empty; a FIFO, a device, a directory (EINVAL) or a larger file
// (EFBIG) is refused before a byte of it is read, and one that grows past the
// bound while it is read is refused as well.
bool read_regular_file(const std::string &path, std::string *out)
{
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        errno = EINVAL;
    } else if (ok && static_cast<unsigned long long>(st.st_size) > SAFEFILE_MAX_SIZE) {
        ok = false;
        errno = EFBIG;
    }
    char chunk[4096];
    ssize_t n = 0;
    while (ok && ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0)
            out->append(chunk, static_cast<size_t>(n));
        if (out->size() > SAFEFILE_MAX_SIZE) {
            ok = false;
            errno = EFBIG;
        }
    }
    ok = ok && n == 0;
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

// A name as the library compares it: every character in lower case (its
// comparisons ignore letter case), in the current text format.
std::string fold(const std::string &text)
{
    std::string out;
    const char *p = text.c_str();
    char buf[8];
    for (int c; (c = ugetxc(&p)) != 0;)
        out.append(buf, static_cast<size_t>(usetc(buf, utolower(c))));
    return out;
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
    std::string section;  // folded header of the section it stands in ("" for the root), a header's own
    std::string name;     // the library's name of the entry or the header; empty for comments and blank lines
    std::string key;      // the name folded
    std::string value;    // the value the library holds for it
    bool header = false;  // a section header
};

// What readers get from a file: (folded section header, folded key) -> value
// for every entry get_config_string finds, "" for the root. The library finds
// the first entry of a name in any block of its section; a name that begins
// with '[' it finds in any section, so such a name is held twice: in section
// "*", as readers get it, and in its own section, as the file lists it (a
// save that moves it to another section changes the file). An empty value
// reads as no entry, and hides a later entry of the same name.
using CONFIG_READING = std::map<std::pair<std::string, std::string>, std::string>;
using READING_KEY = CONFIG_READING::key_type;

// The keys of an entry in a CONFIG_READING; the last one is the readers'.
std::vector<READING_KEY> reading_keys(const std::string &folded_section, const std::string &folded_name)
{
    std::vector<READING_KEY> keys = {{folded_section, folded_name}};
    if (!folded_name.empty() && folded_name[0] == '[')
        keys.push_back({"*", folded_name});
    return keys;
}

CONFIG_READING reading_of(const std::vector<CONFIG_LINE> &lines)
{
    CONFIG_READING reading;
    for (const CONFIG_LINE &line : lines)
        if (!line.name.empty() && !line.header)
            for (const READING_KEY &key : reading_keys(line.section, line.key))
                reading.emplace(key, line.value);
    for (auto it = reading.begin(); it != reading.end();)
        it = it->second.empty() ? reading.erase(it) : std::next(it);
    return reading;
}

// Reads one line (its line end left out) as the library's reader of a file
// does, the library itself parsing it. A file whose bytes before its first
// NUL byte are all below 0x80 the library takes as it is; any other it
// decodes as UTF-8 into the current text format (`decode`). False where a
// reading line by line cannot show what the reader of the whole file gets:
// in a decoded line, a NUL that is no NUL byte (a stray 0x80, an over-long
// form), after which the reader loses the rest of the file, or a line end (a
// stray 0x8A or 0x8D), which splits the line.
bool parse_line(const std::string &raw, bool decode, CONFIG_LINE *line)
{
    std::vector<char> text(raw.begin(), raw.end());
    if (decode) {
        // A mark behind the bytes that only a decoded NUL can hide. The
        // character before such a NUL may be the mark itself (a stray 0x81
        // reads as 0x01), so two different marks must both come through.
        for (const char mark : {'\x02', '\x01'}) {
            const std::string marked = raw + mark;
            text.assign(marked.size() * 4 + 8, 0);
            do_uconvert(marked.c_str(), U_UTF8, text.data(), U_CURRENT, static_cast<int>(text.size()));
            const int chars = ustrlen(text.data());
            if (chars == 0 || ugetat(text.data(), chars - 1) != mark)
                return false;
            usetat(text.data(), chars - 1, 0);
        }
        if (std::strpbrk(text.data(), "\r\n"))
            return false;
        text.resize(static_cast<size_t>(ustrsize(text.data())));
    }
    set_config_data(text.data(), static_cast<int>(text.size()));
    const char **names = nullptr;
    int n = list_config_entries(nullptr, &names);
    if (n == 0)
        n = list_config_sections(&names);
    line->name = n == 1 ? names[0] : "";
    free_config_entries(&names);
    line->key = fold(line->name);
    line->header = is_header(line->name);
    line->value = line->name.empty() || line->header ? "" : get_config_string(nullptr, line->name.c_str(), "");
    return n <= 1;
}

// Splits the file as the library does, a line ending at '\r' or '\n' with the
// other one of the pair right after it included, and reads each line. False
// when some line cannot be read as the library's reader of the whole file
// reads it (see parse_line), and for a decoded file holding a NUL byte, which
// that reader cuts at an unforeseeable place.
bool split_lines(const std::string &bytes, std::vector<CONFIG_LINE> *lines)
{
    lines->clear();
    const size_t first_nul = bytes.find('\0');
    const auto ascii_end = first_nul == std::string::npos ? bytes.end() : bytes.begin() + static_cast<long>(first_nul);
    const bool decode =
        std::any_of(bytes.begin(), ascii_end, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    bool readable = !decode || first_nul == std::string::npos;
    std::string section;
    for (size_t at = 0; at < bytes.size();) {
        size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size() - 1) + 1;
        if (end < bytes.size() && (bytes[end] == '\r' || bytes[end] == '\n') && bytes[end] != bytes[end - 1])
            end++;
        CONFIG_LINE line;
        line.text = bytes.substr(at, end - at);
        const size_t content = std::min(line.text.find_first_of("\r\n"), line.text.size());
        readable = parse_line(line.text.substr(0, content), decode, &line) && readable;
        if (line.header)
            section = line.key;
        line.section = section;
        lines->push_back(line);
        at = end;
    }
    return readable;
}

// Inserts line before lines[at], first giving the line before it the line end
// that the file's last line may lack.
void insert_line(std::vector<CONFIG_LINE> *lines, size_t at, const CONFIG_LINE &line)
{
    if (at > 0 && !std::strchr("\r\n", (*lines)[at - 1].text.back()))
        (*lines)[at - 1].text += '\n';
    lines->insert(lines->begin() + static_cast<long>(at), line);
}

// Where the line's key stands in its bytes: after the blanks that open the
// line, when the bytes there are the key as the library read it; npos when
// the library read the key from other bytes (it decodes a file holding bytes
// above 127 as UTF-8, and reads a stray byte as some other character).
size_t key_position(const CONFIG_LINE &line)
{
    const size_t at = line.text.find_first_not_of(" \t\v\f");
    return at != std::string::npos && line.text.compare(at, line.name.size(), line.name) == 0 ? at : std::string::npos;
}

// The first entry of key in the folded section as it stood in lines, when
// readers get a value from it and its key can be renamed in its bytes; NULL
// otherwise.
const CONFIG_LINE *entry_line(const std::vector<CONFIG_LINE> &lines, const std::string &folded_section, const std::string &folded_key)
{
    for (const CONFIG_LINE &line : lines)
        if (line.section == folded_section && !line.header && line.key == folded_key)
            return !line.value.empty() && key_position(line) != std::string::npos ? &line : nullptr;
    return nullptr;
}

// Sets one entry as set_config_string does, matching sections and keys in
// any letter case as the library does: the key's lines in its section go,
// and the new line takes the place of the first one (the one readers get),
// keeping that line's spelling of the key, or else stands after the section's
// last entry (after its header when it has none); a missing section is added
// at the end of the file. Every other line stays as it was. The new line is
// a copy of `copy` with only the key's name changed, when given, else the
// value written "name = value" in the file's encoding as the library writes
// it (none for a NULL or empty value).
void set_entry(std::vector<CONFIG_LINE> *lines, const char *section, const char *name, const char *value,
               const CONFIG_LINE *copy)
{
    const std::string header = section_header(section);
    const std::string want_section = fold(header);
    const std::string want_key = fold(name);
    bool have_section = header.empty();
    size_t place = 0;
    size_t first = std::string::npos;
    std::string spelling = name;
    for (size_t i = 0; i < lines->size();) {
        const CONFIG_LINE &line = (*lines)[i];
        const bool in_section = line.section == want_section;
        have_section = have_section || in_section;
        if (in_section && !line.header && line.key == want_key) {
            if (first == std::string::npos) {
                first = i;
                spelling = line.name;
            }
            lines->erase(lines->begin() + static_cast<long>(i));
            continue;
        }
        if (in_section && !line.name.empty())
            place = i + 1;
        i++;
    }
    if (!copy && (!value || !*value))
        return;
    if (!have_section) {
        if (!lines->empty())
            insert_line(lines, lines->size(), {"\n", lines->back().section, "", "", "", false});
        insert_line(lines, lines->size(), {header + "\n", want_section, header, want_section, "", true});
        place = lines->size();
    }
    std::string text;
    if (copy) {
        text = copy->text;
        text.replace(key_position(*copy), copy->name.size(), spelling);
        if (!std::strchr("\r\n", text.back()))
            text += '\n';
    } else {
        const std::string entry = spelling + " = " + value;
        std::vector<char> utf8(static_cast<size_t>(uconvert_size(entry.c_str(), U_CURRENT, U_UTF8)));
        do_uconvert(entry.c_str(), U_CURRENT, utf8.data(), U_UTF8, static_cast<int>(utf8.size()));
        text = std::string(utf8.data()) + "\n";
    }
    insert_line(lines, first != std::string::npos ? first : place,
                {text, want_section, spelling, want_key, "", false});
}

// A value as readers get it once it is written: without the blanks around it.
std::string bare_value(const char *value)
{
    std::string v = value ? value : "";
    const char *blanks = " \t\r\n\v\f";
    v.erase(0, v.find_first_not_of(blanks));
    v.erase(v.find_last_not_of(blanks) + 1);
    return v;
}

// What readers get for an entry once it is written; NULL or empty is no entry.
void set_read_value(CONFIG_READING *reading, const char *section, const char *name, const char *value)
{
    const std::string v = bare_value(value);
    for (const READING_KEY &key : reading_keys(fold(section_header(section)), fold(name))) {
        if (v.empty())
            reading->erase(key);
        else
            (*reading)[key] = v;
    }
}

// Whether the library, reading the whole file at path once, gives each saved
// entry as expected: the check of the line-by-line reading where only the
// reader of the whole file can tell (a line that swallows the ones after it).
// Leaves path selected.
bool saved_values_read_back(const std::string &path, const SAFEFILE_CONFIG_VALUE *values, int count,
                            const CONFIG_READING &expect)
{
    set_config_file(path.c_str());
    for (int i = 0; i < count; i++) {
        const char *got = get_config_string(values[i].section, values[i].name, "");
        const auto want = expect.find(reading_keys(fold(section_header(values[i].section)), fold(values[i].name)).back());
        if (bare_value(got) != (want != expect.end() ? want->second : ""))
            return false;
    }
    return true;
}

// The file a save of path replaces: path with its symbolic links followed,
// a relative target taken from its link's directory. A dangling link gives
// the missing file it names, which the save then creates. False (ELOOP) on a
// chain of more than 40 links.
bool final_target(const char *path, std::string *target)
{
    std::string at = path;
    for (int hops = 0;; hops++) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        if (hops == 40) {
            errno = ELOOP;
            return false;
        }
        std::vector<char> buf(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 2);
        ssize_t n = readlink(at.c_str(), buf.data(), buf.size());
        if (n < 0)
            return false;
        if (static_cast<size_t>(n) >= buf.size()) {  // the link grew since lstat
            errno = ENAMETOOLONG;
            return false;
        }
        const std::string to(buf.data(), static_cast<size_t>(n));
        at = to[0] == '/' ? to : directory_of(at) + "/" + to;
    }
}

// Whether the file at target, when there is one, may be replaced: a regular
// file this process may write (EINVAL for anything else, the access error for
// a file it may not write: a save must not do what the library's own writer
// could not).
bool may_replace(const std::string &target)
{
    struct stat st;
    if (stat(target.c_str(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    return faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Replaces the file path leads to with the bytes through a temporary file in
// that file's directory. With `check`, the library must read the temporary
// file as the check says before it may take the file's place (EIO otherwise).
int replace_file(const char *path, const void *data, size_t size,
                 const std::function<bool(const std::string &temp)> &check)
{
    if (!path || (!data && size > 0)) {
        errno = EINVAL;
        return -1;
    }
    std::string target;
    if (!final_target(path, &target) || !may_replace(target))
        return -1;
    std::string temp = target + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return -1;

    struct stat st;
    mode_t mode;
    if (stat(target.c_str(), &st) == 0) {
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
    if (ok && check && !check(temp)) {
        ok = false;
        saved = EIO;
    }
    if (ok && ops.rename(temp.c_str(), target.c_str()) != 0) {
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
    flush_config_file();
    std::string target;
    std::string old;
    int result = -1;
    const bool readable = final_target(path, &target) && read_regular_file(target, &old);
    std::vector<CONFIG_LINE> lines;
    if (readable && split_lines(old, &lines)) {
        const std::vector<CONFIG_LINE> old_lines = lines;
        CONFIG_READING expect = reading_of(lines);
        for (int i = 0; i < count; i++) {
            const SAFEFILE_CONFIG_VALUE &v = values[i];
            const CONFIG_LINE *copy =
                v.copy_of ? entry_line(old_lines, fold(section_header(v.section)), fold(v.copy_of)) : nullptr;
            set_entry(&lines, v.section, v.name, v.value, copy);
            set_read_value(&expect, v.section, v.name, copy ? copy->value.c_str() : v.value);
        }
        std::string text;
        for (const CONFIG_LINE &line : lines)
            text += line.text;
        auto reads_as_saved = [&](const std::string &temp) {
            std::string bytes;
            std::vector<CONFIG_LINE> written;
            return read_regular_file(temp, &bytes) && split_lines(bytes, &written) && reading_of(written) == expect &&
                   saved_values_read_back(temp, values, count, expect);
        };
        result = replace_file(path, text.data(), text.size(), reads_as_saved);
    } else if (readable) {
        errno = EIO;
    }
    int saved = errno;
    // The library holds the file again, freshly read. A path the save could
    // not read (no regular file, which could block the library or feed it
    // without end) is not handed to it: it holds an empty configuration then.
    if (readable)
        set_config_file(path);
    else
        set_config_data("", 0);
    errno = saved;
    return result;
}
