#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// How long a wait for a program's output lasts before the caller's whileWaiting runs.
constexpr int WaitSliceMillis = 10;
} // namespace

bool findProgram(const char* name, char* out, size_t outSize) {
    if (!name || !*name || std::strchr(name, '/')) return false;
    const char* path = std::getenv("PATH");
    if (!path) path = "/usr/local/bin:/usr/bin:/bin";
    const char* dir = path;
    for (;;) {
        const char* end = std::strchr(dir, ':');
        size_t length = end ? size_t(end - dir) : std::strlen(dir);
        // An empty entry means the working directory.
        int n = length == 0 ? std::snprintf(out, outSize, "./%s", name)
                            : std::snprintf(out, outSize, "%.*s/%s", int(length), dir, name);
        if (n > 0 && size_t(n) < outSize) {
            struct stat st;
            if (stat(out, &st) == 0 && S_ISREG(st.st_mode) && access(out, X_OK) == 0) return true;
        }
        if (!end) break;
        dir = end + 1;
    }
    if (outSize) out[0] = 0;
    return false;
}

int waitForChild(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

CapturedRun runAndCapture(const char* program, const char* const argv[], char* output,
                          size_t outputSize, WhileWaiting whileWaiting) {
    CapturedRun run;
    if (outputSize) output[0] = 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    pid_t pid = 0;
    int error =
        posix_spawn(&pid, program, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (error != 0) {
        close(fds[0]);
        return run;
    }
    run.started = true;

    // Read to the end even past a full buffer, so that the program never blocks on its pipe.
    char scratch[512];
    for (;;) {
        if (whileWaiting) {
            pollfd ready = {fds[0], POLLIN, 0};
            const int n = poll(&ready, 1, WaitSliceMillis);
            if (n < 0 && errno != EINTR) break;
            if (n <= 0) {
                whileWaiting();
                continue;
            }
        }
        char* dest = scratch;
        size_t room = sizeof scratch;
        if (run.outputLength + 1 < outputSize) {
            dest = output + run.outputLength;
            room = outputSize - 1 - run.outputLength;
        }
        ssize_t got = read(fds[0], dest, room);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        if (dest == scratch)
            run.outputTruncated = true;
        else
            run.outputLength += size_t(got);
    }
    close(fds[0]);
    if (outputSize) output[run.outputLength] = 0;
    run.exitStatus = waitForChild(pid);
    return run;
}

bool runInGrandchild(void (*work)(void* context, int reportFd), void* context, char& reply,
                     bool& replied) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on: the parent may have other threads.
        pid_t grandchild = fork();
        if (grandchild == 0) {
            close(fds[0]);
            work(context, fds[1]);
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(fds[1]);
    const int childStatus = waitForChild(child);
    ssize_t got;
    do {
        got = read(fds[0], &reply, 1);
    } while (got < 0 && errno == EINTR);
    close(fds[0]);
    replied = got == 1;
    return childStatus == 0;
}

namespace {

struct DetachedProgram {
    const char* program;
    const char* const* argv;
};

// In the grandchild: becomes the program, or reports that it could not.
void execOrReport(void* context, int reportFd) {
    const DetachedProgram& p = *static_cast<const DetachedProgram*>(context);
    execv(p.program, const_cast<char* const*>(p.argv));
    const char failed = 1;
    ssize_t ignored = write(reportFd, &failed, 1);
    (void)ignored;
}

} // namespace

bool startDetached(const char* program, const char* const argv[]) {
    DetachedProgram p{program, argv};
    char reply = 0;
    bool replied = false;
    return runInGrandchild(execOrReport, &p, reply, replied) && !replied;
}
