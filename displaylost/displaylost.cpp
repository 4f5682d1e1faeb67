// The handler for a lost X server connection and its release of the
// library's shared-memory screen images.
#include "displaylost.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <sys/shm.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

static char message[128];      // "<program>: the connection ..." with its newline
static size_t message_length;   // bytes of message to write

// Marks the segment `id` when this process created it.
static void release_segment(int id)
{
    struct shmid_ds ds;
    if (shmctl(id, IPC_STAT, &ds) == 0 && ds.shm_cpid == getpid())
        shmctl(id, IPC_RMID, nullptr);
}

// One line of /proc/self/maps is "address perms offset device inode path";
// a System V segment shows as the path "/SYSV<its key in 8 hex digits>", with
// the segment's id as the inode. Marks that segment when it is keyless.
static void release_mapping(const char *line)
{
    static const char keyless[] = "/SYSV00000000";  // IPC_PRIVATE
    const char *p = line;
    for (int field = 0; field < 4; field++) {  // address, perms, offset, device
        while (*p && *p != ' ')
            p++;
        while (*p == ' ')
            p++;
    }
    long id = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        id = id * 10 + (*p - '0');
        if (id > INT_MAX)
            return;
    }
    while (*p == ' ')
        p++;
    if (std::strncmp(p, keyless, sizeof keyless - 1) == 0)
        release_segment(static_cast<int>(id));
}

// Reads the process's mappings a chunk at a time, without allocating or
// stdio; only the start of a line matters, so a longer one is cut.
void displaylost_release_shared_memory()
{
    int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    char chunk[4096];
    char line[256];
    size_t used = 0;
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0) {
        for (ssize_t i = 0; i < n; i++) {
            if (chunk[i] == '\n') {
                line[used] = '\0';
                release_mapping(line);
                used = 0;
            } else if (used < sizeof line - 1) {
                line[used++] = chunk[i];
            }
        }
    }
    close(fd);
}

// Never returns: Xlib would exit() once it did. Only async-signal-safe
// calls, since any other thread may hold any lock.
static int display_lost(Display *)
{
    if (write(STDERR_FILENO, message, message_length) < 0) {
        // Standard error is gone too: nothing else can be told.
    }
    displaylost_release_shared_memory();
    _exit(DISPLAYLOST_STATUS);
}

void displaylost_install(const char *program)
{
    int written = std::snprintf(message, sizeof message, "%.63s: the connection to the X server is lost\n",
                                program ? program : "");
    message_length = written > 0 ? static_cast<size_t>(written) : 0;
    XSetIOErrorHandler(display_lost);
}
