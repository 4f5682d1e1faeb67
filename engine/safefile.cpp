// Crash-safe file replacement: temporary file, fsync, rename.
#include "safefile.h"

#include <allegro.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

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

// A section no real file holds: the library appends a new section after
// everything else it writes, so its entry is the last line of a whole write.
constexpr char END_SECTION[] = "safefile-end-check";
constexpr char END_LINES[] = "[safefile-end-check]\nend = 1\n";

// The library's writing of the memory file fd, selected by name, after one
// more flush_config_file.
bool flush_and_read(int fd, std::string *out)
{
    flush_config_file();
    return read_fd(fd, out);
}

// The library's writing of the file at path with the values applied. The
// library only writes to a named file, so it writes into a memory file that it
// reaches by name. Its writes report no errors, so it writes a second time
// with END_SECTION added: only when that gives exactly the first content and
// END_LINES after it was the first write whole.
bool render_config(const char *path, const SAFEFILE_CONFIG_VALUE *values, int count, std::string *out)
{
    std::string old;
    if (!read_file(path, &old))
        return false;
    if (count == 0) {  // the library writes nothing when nothing changed
        *out = old;
        return true;
    }
    int fd = memfd_create("safefile", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = write_all(::write, fd, old.data(), old.size());
    if (ok) {
        char name[64];
        std::snprintf(name, sizeof name, "/proc/self/fd/%i", fd);
        set_config_file(name);
        for (int i = 0; i < count; i++)
            set_config_string(values[i].section, values[i].name, values[i].value);
        std::string checked;
        ok = flush_and_read(fd, out);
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
    std::string content;
    int result = -1;
    if (render_config(path, values, count, &content))
        result = SAFEFILE_write(path, content.data(), content.size());
    int saved = errno;
    set_config_file(path);
    errno = saved;
    return result;
}
