// Starting helper programs of the desktop (file chooser, document opener) without a shell:
// the program is looked up on PATH and gets its arguments as a list.
#pragma once

#include <cstddef>
#include <sys/types.h>

// Finds an executable regular file called `name` in the directories of PATH. On success the
// full path is in `out` and the result is true.
bool findProgram(const char* name, char* out, size_t outSize);

struct CapturedRun {
    bool started = false; // false: the program could not be started
    int exitStatus = -1;  // the exit status, or -1 when it ended through a signal
    size_t outputLength = 0;
    bool outputTruncated = false; // it wrote more than the buffer holds
};

// What a caller does while it waits for a program, called every few milliseconds (e.g. handle
// its window's events); null to just wait.
using WhileWaiting = void (*)();

// Runs `program` (a full path) with `argv` (argv[0] first, null-terminated), waits for it to
// end and collects what it writes on its standard output into `output` (NUL-terminated).
CapturedRun runAndCapture(const char* program, const char* const argv[], char* output,
                          size_t outputSize, WhileWaiting whileWaiting = nullptr);

// Starts `program` (a full path) with `argv` and does not wait for it. The program runs as a
// grandchild that is not ours to reap, so nothing is left behind as a zombie when it ends.
// False when it could not be started.
bool startDetached(const char* program, const char* const argv[]);

// Runs `work(context, reportFd)` in a grandchild that is not ours to reap (its parent, our
// child, ends at once), so nothing is left behind as a zombie when it ends. `reportFd` is the
// write end of a close-on-exec pipe, which an exec that succeeds closes; the first byte the
// grandchild writes there comes back in `reply`, and `replied` says whether one came before
// the pipe closed. `work` runs in a forked child of a process that may have other threads:
// only async-signal-safe calls, and it ends in an exec or _exit (returning means _exit(127)).
// False when the processes could not be made.
bool runInGrandchild(void (*work)(void* context, int reportFd), void* context, char& reply,
                     bool& replied);

// Waits for a child to end: its exit status, or -1 when it ended through a signal.
int waitForChild(pid_t pid);
