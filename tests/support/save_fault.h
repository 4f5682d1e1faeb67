// Faults on demand in the crash-safe writer's system calls, through its
// SAFEFILE_OPS seam: a save's write, fsync or rename fails or the process is
// killed there; or the process stops at a chosen step of its saves, tells a
// watching parent so with a byte on a pipe, and waits there to be killed. A
// test that arms a fault calls disarm_save_faults() in its tear-down.
#ifndef RUVO_TESTS_SAVE_FAULT_H
#define RUVO_TESTS_SAVE_FAULT_H

#include "safefile.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

enum class SaveFault {
    NONE,
    WRITE_FAILS,         // the first `at` bytes of the file reach the disk, then a write fails (ENOSPC)
    WRITE_DIES,          // the process is killed once `at` bytes are written
    WRITE_ZERO,          // every write makes no progress
    ONE_BYTE_WRITES,     // every write is short, one byte: the save must still complete
    FSYNC_FAILS,         // EIO
    FSYNC_DIES,
    RENAME_FAILS,        // EXDEV
    DIES_BEFORE_RENAME,
    DIES_AFTER_RENAME,
    STOPS_AT_STEP,       // the start and the end of each call are steps, counted over all saves; at
                         // step `at` a byte goes to the report pipe and the process waits to be killed
};

namespace save_fault {
inline SaveFault fault = SaveFault::NONE;
inline size_t at = 0;
inline size_t written = 0;  // bytes written since arming
inline size_t steps = 0;
inline int report_fd = -1;
inline bool wrote = false;  // a write went through the seam since arming

inline void step()
{
    if (fault != SaveFault::STOPS_AT_STEP || ++steps != at)
        return;
    if (::write(report_fd, "s", 1) != 1)
        _exit(1);
    for (;;)
        pause();
}

inline ssize_t write(int fd, const void *buf, size_t count)
{
    wrote = true;
    step();
    if (fault == SaveFault::WRITE_ZERO)
        return 0;
    if (fault == SaveFault::ONE_BYTE_WRITES && count > 1)
        count = 1;
    if ((fault == SaveFault::WRITE_FAILS || fault == SaveFault::WRITE_DIES) && written + count > at) {
        const size_t part = at - written;
        if (part > 0)
            written += static_cast<size_t>(::write(fd, buf, part));
        if (fault == SaveFault::WRITE_DIES)
            raise(SIGKILL);
        if (part > 0)
            return static_cast<ssize_t>(part);
        errno = ENOSPC;
        return -1;
    }
    ssize_t n = ::write(fd, buf, count);
    if (n > 0)
        written += static_cast<size_t>(n);
    step();
    return n;
}

inline int fsync(int fd)
{
    step();
    if (fault == SaveFault::FSYNC_DIES)
        raise(SIGKILL);
    if (fault == SaveFault::FSYNC_FAILS) {
        errno = EIO;
        return -1;
    }
    int r = ::fsync(fd);
    step();
    return r;
}

inline int rename(const char *from, const char *to)
{
    step();
    if (fault == SaveFault::RENAME_FAILS) {
        errno = EXDEV;
        return -1;
    }
    if (fault == SaveFault::DIES_BEFORE_RENAME)
        raise(SIGKILL);
    int r = ::rename(from, to);
    if (fault == SaveFault::DIES_AFTER_RENAME)
        raise(SIGKILL);
    step();
    return r;
}
}  // namespace save_fault

// Sends the saves that follow through the fault; `at` as the fault says, and
// report_fd the pipe STOPS_AT_STEP reports on.
inline void arm_save_fault(SaveFault fault, size_t at = 0, int report_fd = -1)
{
    save_fault::fault = fault;
    save_fault::at = at;
    save_fault::written = 0;
    save_fault::steps = 0;
    save_fault::report_fd = report_fd;
    save_fault::wrote = false;
    static const SAFEFILE_OPS ops = {save_fault::write, save_fault::fsync, save_fault::rename};
    SAFEFILE_set_ops(&ops);
}

inline void disarm_save_faults()
{
    SAFEFILE_set_ops(nullptr);
    save_fault::fault = SaveFault::NONE;
}

// The fault's name, for test traces.
inline const char *save_fault_name(SaveFault fault)
{
    static const char *const names[] = {"none", "write fails", "write dies", "write makes no progress",
                                        "one-byte writes", "fsync fails", "fsync dies", "rename fails",
                                        "dies before the rename", "dies after the rename", "stops at a step"};
    return names[static_cast<int>(fault)];
}

#endif
