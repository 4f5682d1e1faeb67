// Files held open for the library's readers, and the bounded reads of the
// files both programs open.
//
// The library opens whatever a name leads to and reads it whole: a FIFO blocks
// its open for ever, /dev/zero never ends. So a name is looked at first, and
// only a regular file is opened, without blocking (the name may lead to a FIFO
// by the time it is opened) and kept only when what was opened is a regular
// file. The library is then handed /proc/self/fd/N: opening that opens the
// held file itself, never what stands at the name by then, so its open
// cannot block either.
#include "datcheck.h"
#include "datcheck_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

static void clear(DATCHECK_HELD *held)
{
    held->fd = -1;
    held->path[0] = '\0';
}

static int keep(int fd, long most, const char *filename, DATCHECK_HELD *held)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return datcheck_refuse(DATCHECK_ENOFILE, "%.100s is not a regular file", filename);
    }
    if (st.st_size > most) {
        close(fd);
        return datcheck_refuse(DATCHECK_ETOOBIG, "%.100s is over %ld bytes", filename, most);
    }
    held->fd = fd;
    std::snprintf(held->path, sizeof held->path, "/proc/self/fd/%d", fd);
    return DATCHECK_OK;
}

int datcheck_hold(const char *filename, long most, DATCHECK_HELD *held)
{
    clear(held);
    struct stat st;
    if (!filename || stat(filename, &st) != 0)
        return datcheck_refuse(DATCHECK_ENOFILE, "cannot open %.100s", filename ? filename : "(no name)");
    if (!S_ISREG(st.st_mode))
        return datcheck_refuse(DATCHECK_ENOFILE, "%.100s is not a regular file", filename);
    int fd = open(filename, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return datcheck_refuse(DATCHECK_ENOFILE, "cannot open %.100s", filename);
    return keep(fd, most, filename, held);
}

int datcheck_hold_for_writing(const char *filename, DATCHECK_HELD *held)
{
    clear(held);
    struct stat st;
    if (!filename || (stat(filename, &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT))
        return datcheck_refuse(DATCHECK_ENOFILE, "%.100s is not a regular file", filename ? filename : "(no name)");
    // No O_TRUNC: a FIFO or device put there meanwhile is refused untouched.
    int fd = open(filename, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return datcheck_refuse(DATCHECK_ENOFILE, "cannot open %.100s for writing", filename);
    return keep(fd, LONG_MAX, filename, held);
}

void datcheck_release(DATCHECK_HELD *held)
{
    if (held->fd >= 0)
        close(held->fd);
    clear(held);
}

int datcheck_read_file(const char *filename, long most, std::vector<unsigned char> &out)
{
    DATCHECK_HELD held;
    // The size the file has now is not trusted: it may grow while it is read.
    if (datcheck_hold(filename, LONG_MAX, &held) != DATCHECK_OK)
        return DATCHECK_READ_NOT_OPENED;
    unsigned char buf[65536];
    bool failed = false;
    while ((long)out.size() <= most) {
        ssize_t n = read(held.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        out.insert(out.end(), buf, buf + n);
    }
    datcheck_release(&held);
    return failed ? DATCHECK_READ_FAILED : DATCHECK_READ_OK;
}

void datcheck_set_config_file(const char *filename)
{
    std::vector<unsigned char> bytes;
    if (datcheck_read_file(filename, DATCHECK_MAX_CONFIG_BYTES, bytes) != DATCHECK_READ_OK ||
        (long)bytes.size() > DATCHECK_MAX_CONFIG_BYTES)
        bytes.clear();
    bytes.push_back('\0');
    const char *text = reinterpret_cast<const char *>(bytes.data());
    // The library's file reader takes a file holding any byte above 127 as
    // UTF-8 and turns it into the current text format (up to its first NUL
    // byte) before it reads the lines; set_config_data takes the text as it
    // is. So the same turn is made here, or a name or key with such bytes
    // would read otherwise than the library reads the file.
    if (need_uconvert(text, U_UTF8, U_CURRENT)) {
        const int size = uconvert_size(text, U_UTF8, U_CURRENT);
        std::vector<char> converted((size_t)size);
        do_uconvert(text, U_UTF8, converted.data(), U_CURRENT, size);
        set_config_data(converted.data(), size - 1);
    } else {
        set_config_data(text, (int)bytes.size() - 1);
    }
}
