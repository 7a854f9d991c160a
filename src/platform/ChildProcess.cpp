#include "platform/ChildProcess.h"

#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

bool splitCommandLine(const char* line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    std::string word;
    // A word is kept when it holds a character or a pair of quotes; a word that was only a
    // field code (what the desktop would fill with files or URLs: none here) is no word.
    bool keepWord = false, quoted = false;
    for (const char* p = line ? line : ""; *p; ++p) {
        const char c = *p;
        if (quoted) {
            if (c == '"')
                quoted = false;
            else if (c == '\\' && p[1] && std::strchr("\"`$\\", p[1]))
                word += *++p;
            else
                word += c;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (keepWord) words.push_back(word);
            word.clear();
            keepWord = false;
        } else if (c == '"') {
            quoted = keepWord = true;
        } else if (c == '%' && p[1]) {
            if (*++p == '%') {
                word += '%';
                keepWord = true;
            }
        } else {
            word += c;
            keepWord = true;
        }
    }
    if (quoted) {
        error = "a quote is not closed";
        return false;
    }
    if (keepWord) words.push_back(word);
    if (words.empty() || words[0].empty()) {
        error = "the command is empty";
        return false;
    }
    return true;
}

ChildProcess::~ChildProcess() {
    kill();
}

void ChildProcess::closePipes() {
    if (toChild >= 0) close(toChild);
    if (fromChild >= 0) close(fromChild);
    toChild = fromChild = -1;
}

bool ChildProcess::start(const std::vector<std::string>& words, std::string& error) {
    kill();
    if (words.empty() || words[0].empty()) {
        error = "the command is empty";
        return false;
    }
    char program[4096];
    if (words[0].find('/') != std::string::npos) {
        std::snprintf(program, sizeof program, "%s", words[0].c_str());
        if (access(program, X_OK) != 0) {
            error = std::string("cannot run ") + words[0] + ": " + std::strerror(errno);
            return false;
        }
    } else if (!findProgram(words[0].c_str(), program, sizeof program)) {
        error = words[0] + " is not installed (not found on PATH)";
        return false;
    }

    // A program that ends while we write to it must not end the game with SIGPIPE: the write
    // fails with EPIPE instead, which write() reports.
    std::signal(SIGPIPE, SIG_IGN);

    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (pipe2(output, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        close(input[0]);
        close(input[1]);
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Nothing else of ours (the display connection, open files) goes to the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    pid_t child = 0;
    const int failure = posix_spawn(&child, program, &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    if (failure != 0) {
        close(input[1]);
        close(output[0]);
        error = std::string("cannot run ") + program + ": " + std::strerror(failure);
        return false;
    }
    pid = child;
    toChild = input[1];
    fromChild = output[0];
    fcntl(toChild, F_SETFL, fcntl(toChild, F_GETFL) | O_NONBLOCK);
    fcntl(fromChild, F_SETFL, fcntl(fromChild, F_GETFL) | O_NONBLOCK);
    ended = false;
    exitStatus = -1;
    closedOutput = false;
    droppingLongLine = false;
    bufferedLength = 0;
    outgoing.clear();
    outgoing.reserve(OutgoingSize);
    return true;
}

void ChildProcess::flushOutgoing() {
    while (!outgoing.empty() && toChild >= 0) {
        const ssize_t n = ::write(toChild, outgoing.data(), outgoing.size());
        if (n > 0) {
            outgoing.erase(0, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n < 0 && errno != EAGAIN) {
                // The program closed its input: nothing will ever be read.
                close(toChild);
                toChild = -1;
                outgoing.clear();
            }
            return;
        }
    }
}

bool ChildProcess::write(const char* text) {
    if (toChild < 0) return false;
    const size_t length = std::strlen(text);
    if (outgoing.size() + length > OutgoingSize) return false;
    outgoing.append(text, length);
    flushOutgoing();
    return toChild >= 0;
}

bool ChildProcess::writeLine(const std::string& line) {
    if (toChild < 0 || outgoing.size() + line.size() + 1 > OutgoingSize) return false;
    outgoing.append(line);
    outgoing += '\n';
    flushOutgoing();
    return toChild >= 0;
}

size_t ChildProcess::readAvailable(size_t budget) {
    flushOutgoing();
    size_t taken = 0;
    while (fromChild >= 0 && taken < budget) {
        size_t room = sizeof buffer - bufferedLength;
        if (room == 0) {
            // Full: the caller takes the lines first. Full without a line end: the line is
            // too long; its start is kept as a line and the rest of it is dropped.
            if (std::memchr(buffer, '\n', bufferedLength)) break;
            buffer[LongestLine] = '\n';
            bufferedLength = LongestLine + 1;
            droppingLongLine = true;
            continue;
        }
        if (room > budget - taken) room = budget - taken;
        const ssize_t n = read(fromChild, buffer + bufferedLength, room);
        if (n > 0) {
            const size_t start = bufferedLength;
            bufferedLength += size_t(n);
            taken += size_t(n);
            if (droppingLongLine) {
                // Throw away the tail of a cut line up to its line end.
                char* end = static_cast<char*>(std::memchr(buffer + start, '\n', size_t(n)));
                if (!end) {
                    bufferedLength = start;
                    continue;
                }
                const size_t rest = size_t(buffer + bufferedLength - (end + 1));
                std::memmove(buffer + start, end + 1, rest);
                bufferedLength = start + rest;
                droppingLongLine = false;
            }
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || errno != EAGAIN) {
                close(fromChild);
                fromChild = -1;
                closedOutput = true;
            }
            break;
        }
    }
    return taken;
}

bool ChildProcess::nextLine(std::string& line) {
    char* end = static_cast<char*>(std::memchr(buffer, '\n', bufferedLength));
    size_t length, taken;
    if (end) {
        length = size_t(end - buffer);
        taken = length + 1;
    } else if (closedOutput && bufferedLength > 0) {
        length = taken = bufferedLength; // the last line, without a line end
    } else {
        return false;
    }
    if (length > LongestLine) length = LongestLine;
    if (length > 0 && buffer[length - 1] == '\r') --length;
    line.assign(buffer, length);
    std::memmove(buffer, buffer + taken, bufferedLength - taken);
    bufferedLength -= taken;
    return true;
}

bool ChildProcess::hasEnded(int* status) {
    if (pid <= 0) {
        if (status) *status = exitStatus;
        return true;
    }
    if (!ended) {
        int raw = 0;
        pid_t got;
        do {
            got = waitpid(pid, &raw, WNOHANG);
        } while (got < 0 && errno == EINTR);
        if (got == pid || (got < 0 && errno == ECHILD)) {
            ended = true;
            exitStatus = got == pid && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        }
    }
    if (status) *status = exitStatus;
    return ended;
}

bool ChildProcess::waitForEnd(int millis) {
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        if (hasEnded()) return true;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long elapsed =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (elapsed >= millis) return false;
        // Drain the program's output meanwhile, so that it never blocks on a full pipe.
        if (fromChild >= 0) {
            pollfd ready = {fromChild, POLLIN, 0};
            poll(&ready, 1, 5);
            readAvailable();
            bufferedLength = 0;
        } else {
            poll(nullptr, 0, 5);
        }
    }
}

void ChildProcess::kill() {
    if (pid > 0) {
        if (!hasEnded()) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            waitForChild(pid);
        } else {
            // Helpers it left behind in its group go with it.
            ::kill(-pid, SIGKILL);
        }
        ended = true;
    }
    closePipes();
    pid = -1;
    bufferedLength = 0;
    outgoing.clear();
}
