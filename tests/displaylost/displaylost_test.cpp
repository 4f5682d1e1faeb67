// The release of shared memory when the X server goes away: only segments
// this process made without a key and has attached are marked for removal.
#include "displaylost.h"

#include <gtest/gtest.h>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// A segment made by a child process, which then exits: ours to attach, not
// ours by its creator.
int segment_of_another_process()
{
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        int id = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        ssize_t ignored = write(pipe_fds[1], &id, sizeof id);
        _exit(ignored == sizeof id ? 0 : 1);
    }
    int id = -1;
    if (child < 0 || read(pipe_fds[0], &id, sizeof id) != sizeof id)
        id = -1;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return id;
}

bool marked_for_removal(int id)
{
    struct shmid_ds ds;
    return shmctl(id, IPC_STAT, &ds) == 0 && (ds.shm_perm.mode & SHM_DEST) != 0;
}

struct SEGMENT_CASE {
    const char *name;
    bool keyed;         // made with a key of its own, as ALSA's shared mixer does
    bool foreign;       // made by another process
    int attachments;    // how often this process has it attached
    bool released;
};

const SEGMENT_CASE segment_cases[] = {
    {"a screen image: keyless, ours, attached", false, false, 1, true},
    {"attached twice", false, false, 2, true},
    {"ours but not attached", false, false, 0, false},
    {"keyed", true, false, 1, false},
    {"made by another process", false, true, 1, false},
};

TEST(DisplayLost, ReleasesOnlyTheKeylessSegmentsThisProcessMadeAndAttached)
{
    for (const SEGMENT_CASE &c : segment_cases) {
        SCOPED_TRACE(c.name);
        int id = c.foreign ? segment_of_another_process()
                           : shmget(c.keyed ? static_cast<key_t>(0x52560000 + getpid() % 0xffff) : IPC_PRIVATE,
                                    4096, IPC_CREAT | IPC_EXCL | 0600);
        ASSERT_GE(id, 0);
        void *maps[2] = {nullptr, nullptr};
        for (int i = 0; i < c.attachments; i++) {
            maps[i] = shmat(id, nullptr, 0);
            ASSERT_NE(maps[i], reinterpret_cast<void *>(-1));
        }
        displaylost_release_shared_memory();
        EXPECT_EQ(marked_for_removal(id), c.released);
        for (int i = 0; i < c.attachments; i++)
            shmdt(maps[i]);
        shmctl(id, IPC_RMID, nullptr);
    }
}

}  // namespace
