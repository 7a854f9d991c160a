// Helpers shared by the fuzzers that work on real files.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fuzz {

// Stops the run with a message when a promise of the code under test is broken.
inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

inline std::string& scratchDirPath() {
    static std::string path;
    return path;
}

inline void removeScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirPath(), ignored);
}

// A directory of its own for the files of one fuzzing process, removed when it ends. In
// memory where possible: every run writes files and syncs them.
inline const std::string& scratchDir(const char* name) {
    std::string& dir = scratchDirPath();
    if (dir.empty()) {
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        pattern += std::string("/quendar-fuzz-") + name + "-XXXXXX";
        check(mkdtemp(pattern.data()) != nullptr, "cannot create a scratch directory");
        dir = pattern;
        std::atexit(removeScratchDir);
    }
    return dir;
}

} // namespace fuzz
