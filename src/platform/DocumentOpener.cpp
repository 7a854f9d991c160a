#include "platform/DocumentOpener.h"

#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr size_t ProgramPathSize = 4096;

// Starts `program` in a new process and tells, through a pipe that a successful exec closes,
// whether it started. Only async-signal-safe calls: it runs in a forked child.
pid_t spawnChecked(const char* program, const char* const argv[], bool& started) {
    started = false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        execv(program, const_cast<char* const*>(argv));
        char failed = 1;
        ssize_t ignored = write(fds[1], &failed, 1);
        (void)ignored;
        _exit(127);
    }
    close(fds[1]);
    if (pid > 0) {
        char failed = 0;
        ssize_t got;
        do {
            got = read(fds[0], &failed, 1);
        } while (got < 0 && errno == EINTR);
        started = got == 0;
    }
    close(fds[0]);
    return pid;
}

// What the grandchild that shows the document needs, made before the fork.
struct ShowJob {
    bool haveOpener, haveViewer;
    const char* opener;
    const char* const* openerArgv;
    const char* viewer;
    const char* const* viewerArgv;
};

// In the grandchild: runs the opener and waits for its verdict; if that is a failure, turns
// itself into the viewer. It reports one byte: 1 when something was started, 0 when nothing
// could be; its exec of the viewer closes the pipe, which also counts as started.
void showDocument(void* context, int reportFd) {
    const ShowJob& job = *static_cast<const ShowJob*>(context);
    char verdict = 0;
    if (job.haveOpener) {
        bool started = false;
        pid_t pid = spawnChecked(job.opener, job.openerArgv, started);
        if (started) {
            verdict = 1;
            ssize_t ignored = write(reportFd, &verdict, 1);
            (void)ignored;
            close(reportFd);
            reportFd = -1;
        }
        if (pid > 0 && waitForChild(pid) == 0) _exit(0);
    }
    if (job.haveViewer) execv(job.viewer, const_cast<char* const*>(job.viewerArgv));
    if (reportFd >= 0) {
        verdict = 0;
        ssize_t ignored = write(reportFd, &verdict, 1);
        (void)ignored;
    }
    _exit(127);
}

} // namespace

bool openDocument(const char* path, const char* title) {
    char opener[ProgramPathSize];
    char viewer[ProgramPathSize];
    bool haveOpener = findProgram("xdg-open", opener, sizeof opener);
    bool zenity = findProgram("zenity", viewer, sizeof viewer);
    bool haveViewer = zenity || findProgram("kdialog", viewer, sizeof viewer);
    if (!haveOpener && !haveViewer) return false;

    // Everything the processes below need is prepared before the first fork.
    char filenameArg[ProgramPathSize + 16];
    char titleArg[512];
    std::snprintf(filenameArg, sizeof filenameArg, "--filename=%s", path);
    std::snprintf(titleArg, sizeof titleArg, "--title=%s", title);
    const char* openerArgv[] = {"xdg-open", path, nullptr};
    const char* zenityArgv[] = {"zenity",      "--text-info",  filenameArg, titleArg,
                                "--width=560", "--height=400", nullptr};
    const char* kdialogArgv[] = {"kdialog", "--title", title, "--textbox",
                                 path,      "560",     "400", nullptr};
    const char* const* viewerArgv = zenity ? zenityArgv : kdialogArgv;

    // The work is done by a grandchild that is not ours to reap.
    const ShowJob job{haveOpener, haveViewer, opener, openerArgv, viewer, viewerArgv};
    char verdict = 0;
    bool replied = false;
    if (!runInGrandchild(showDocument, const_cast<ShowJob*>(&job), verdict, replied)) return false;
    return !replied || verdict == 1;
}
