// Crash-safe file replacement: temporary file, fsync, rename.
#include "safefile.h"

#include <allegro.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

SAFEFILE_OPS ops = {::write, ::fsync, ::rename};

// Writes all bytes through the seam; a write that makes no progress is a full disk.
bool write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = ops.write(fd, data, size);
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

// Reads a whole file from its start; a missing file reads as empty.
bool read_file(const char *path, std::string *out)
{
    out->clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool ok = true;
    char chunk[4096];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        out->append(chunk, static_cast<size_t>(n));
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return ok;
}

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

void sync_directory_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);  // the rename is done; a failure here cannot be undone
        close(fd);
    }
}

std::string trimmed(const char *s)
{
    if (!s)
        return std::string();
    const char *b = s;
    while (*b && std::isspace(static_cast<unsigned char>(*b)))
        b++;
    const char *e = b + std::char_traits<char>::length(b);
    while (e > b && std::isspace(static_cast<unsigned char>(e[-1])))
        e--;
    return std::string(b, e);
}

// Every entry of the library's selected configuration as "section\nname\nvalue"
// with the value as the library reads it back from a file (blanks dropped).
std::vector<std::string> config_entries()
{
    std::vector<std::string> out;
    const char **sections = nullptr;
    const char **entries = nullptr;
    auto add_section = [&](const char *section) {
        int n = list_config_entries(section, &entries);
        for (int i = 0; i < n; i++)
            out.push_back(std::string(section ? section : "") + '\n' + entries[i] + '\n'
                          + trimmed(get_config_string(section, entries[i], nullptr)));
    };
    add_section(nullptr);
    int count = list_config_sections(&sections);
    for (int i = 0; i < count; i++)
        add_section(sections[i]);
    free_config_entries(&sections);
    free_config_entries(&entries);
    std::sort(out.begin(), out.end());
    return out;
}

// The library's writing of the file at path with the values applied. The
// library only writes to a named file, so it writes into a memory file that it
// reaches by name; the result is read back and must hold exactly the entries
// the library holds, so a cut write is never taken for the new content.
bool render_config(const char *path, const SAFEFILE_CONFIG_VALUE *values, int count, std::string *out)
{
    std::string old;
    if (!read_file(path, &old))
        return false;
    int fd = memfd_create("safefile", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write_all(fd, old.data(), old.size());
    if (ok) {
        char name[64];
        std::snprintf(name, sizeof name, "/proc/self/fd/%i", fd);
        set_config_file(name);
        for (int i = 0; i < count; i++)
            set_config_string(values[i].section, values[i].name, values[i].value);
        std::vector<std::string> wanted = config_entries();
        flush_config_file();
        ok = read_fd(fd, out);
        if (ok) {
            set_config_data(out->data(), static_cast<int>(out->size()));
            ok = config_entries() == wanted;
            if (!ok)
                errno = EIO;
        }
    }
    int saved = errno;
    close(fd);
    errno = saved;
    return ok;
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
    bool ok = fchmod(fd, mode) == 0 && write_all(fd, static_cast<const char *>(data), size) && ops.fsync(fd) == 0;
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
    return 0;
}

int SAFEFILE_set_config_strings(const char *path, const SAFEFILE_CONFIG_VALUE *values, int count)
{
    if (!path || count < 0 || (!values && count > 0)) {
        errno = EINVAL;
        return -1;
    }
    std::string content;
    int result = -1;
    if (render_config(path, values, count, &content))
        result = SAFEFILE_write(path, content.data(), content.size());
    int saved = errno;
    set_config_file(path);
    errno = saved;
    return result;
}
