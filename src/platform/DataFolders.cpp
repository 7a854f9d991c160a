#include "platform/DataFolders.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char ConfigName[] = "quendar.cfg";

bool isDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder of the running program's data, found once.
struct DataFolderCache {
    char path[DataPathSize] = "";
    bool found = false;
};

DataFolderCache& cache() {
    static DataFolderCache c;
    return c;
}

void setError(char* error, size_t errorSize, const char* what, const char* path, int err) {
    if (errorSize) std::snprintf(error, errorSize, "%s %s: %s", what, path, std::strerror(err));
}

// Copies `from` to the new file `to` (mode 0600). When `to` already exists nothing is done;
// a copy that fails half-way is removed, so the next start tries again.
bool copyIfAbsent(const char* from, const char* to, int& err) {
    int in = openRegularFile(from);
    if (in < 0) {
        err = errno;
        return err == ENOENT; // no default: the game uses its built-in settings
    }
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        err = errno;
        close(in);
        return err == EEXIST;
    }
    bool ok = true;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (n > 0 && !writeAll(out, buffer, size_t(n)))) {
            err = errno;
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    close(in);
    if (close(out) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (!ok) unlink(to);
    return ok;
}

} // namespace

bool installedDataFolder(const char* programPath, char* out, size_t size) {
    // "<prefix>/bin/quendar": the prefix is what stands before the program's folder.
    const char* slash = std::strrchr(programPath, '/');
    const char* binSlash = nullptr;
    for (const char* p = programPath; slash && p < slash; ++p)
        if (*p == '/') binSlash = p;
    if (!binSlash) {
        if (size) out[0] = 0;
        return false;
    }
    int n =
        std::snprintf(out, size, "%.*s/share/quendar/", int(binSlash - programPath), programPath);
    if (n <= 0 || size_t(n) >= size || !isDirectory(out)) {
        if (size) out[0] = 0;
        return false;
    }
    return true;
}

bool userFolderFor(const char* xdgDataHome, const char* home, char* out, size_t size) {
    int n = -1;
    // Relative values of these variables are to be ignored.
    if (xdgDataHome && xdgDataHome[0] == '/')
        n = std::snprintf(out, size, "%s/quendar", xdgDataHome);
    else if (home && home[0] == '/')
        n = std::snprintf(out, size, "%s/.local/share/quendar", home);
    if (n <= 0 || size_t(n) >= size) {
        if (size) out[0] = 0;
        return false;
    }
    return true;
}

void userFolderProblem(const char* xdgDataHome, const char* home, char* out, size_t size) {
    if (size == 0) return;
    if (xdgDataHome && xdgDataHome[0] == '/')
        std::snprintf(out, size,
                      "Cannot use the folder XDG_DATA_HOME names: the name is too long (%zu "
                      "characters)",
                      std::strlen(xdgDataHome));
    else if (home && home[0] == '/')
        std::snprintf(out, size,
                      "Cannot use the home folder: its name is too long (%zu characters)",
                      std::strlen(home));
    else
        std::snprintf(out, size, "Cannot find the home folder (HOME is not set)");
}

bool prepareUserFolder(const char* folder, const char* defaultConfig, char* error,
                       size_t errorSize) {
    char path[DataPathSize];
    int n = std::snprintf(path, sizeof path, "%s", folder);
    if (n <= 0 || size_t(n) >= sizeof path - sizeof ConfigName - 1) {
        setError(error, errorSize, "Cannot use the folder", folder, ENAMETOOLONG);
        return false;
    }
    // Each missing folder on the way, from the top down.
    for (char* p = path + 1;; ++p) {
        if (*p != '/' && *p != 0) continue;
        char kept = *p;
        *p = 0;
        if (mkdir(path, 0700) != 0 && errno != EEXIST) {
            setError(error, errorSize, "Cannot make the folder", path, errno);
            return false;
        }
        *p = kept;
        if (kept == 0) break;
    }
    if (!isDirectory(path)) {
        setError(error, errorSize, "Cannot use the folder", path, ENOTDIR);
        return false;
    }
    std::snprintf(path + n, sizeof path - size_t(n), "/%s", ConfigName);
    int err = 0;
    if (!copyIfAbsent(defaultConfig, path, err)) {
        setError(error, errorSize, "Cannot write", path, err);
        return false;
    }
    return true;
}

const char* dataFolder() {
    DataFolderCache& c = cache();
    if (!c.found) {
        c.found = true;
        char program[DataPathSize];
        ssize_t n = readlink("/proc/self/exe", program, sizeof program - 1);
        if (n > 0) {
            program[n] = 0;
            installedDataFolder(program, c.path, sizeof c.path);
        }
    }
    return c.path;
}

const char* dataFile(const char* name, char* out, size_t size) {
    int n = std::snprintf(out, size, "%s%s", dataFolder(), name);
    if ((n < 0 || size_t(n) >= size) && size) out[0] = 0;
    return out;
}

bool enterUserFolder(char* error, size_t errorSize) {
    const char* data = dataFolder();
    if (!data[0]) return true; // a build tree: the working folder is the user's folder

    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* entry = getpwuid(getuid());
        home = entry ? entry->pw_dir : nullptr;
    }
    char folder[DataPathSize];
    const char* xdgDataHome = std::getenv("XDG_DATA_HOME");
    if (!userFolderFor(xdgDataHome, home, folder, sizeof folder)) {
        userFolderProblem(xdgDataHome, home, error, errorSize);
        return false;
    }
    char defaultConfig[DataPathSize];
    dataFile(ConfigName, defaultConfig, sizeof defaultConfig);
    if (!prepareUserFolder(folder, defaultConfig, error, errorSize)) return false;
    if (chdir(folder) != 0) {
        setError(error, errorSize, "Cannot enter the folder", folder, errno);
        return false;
    }
    return true;
}

bool workingFolderFile(const char* name, char* out, size_t size) {
    char folder[DataPathSize];
    if (!getcwd(folder, sizeof folder)) {
        if (size) out[0] = 0;
        return false;
    }
    const bool root = folder[0] == '/' && folder[1] == 0;
    int n = std::snprintf(out, size, "%s%s%s", folder, root ? "" : "/", name);
    if (n <= 0 || size_t(n) >= size) {
        if (size) out[0] = 0;
        return false;
    }
    return true;
}

const char* homeShortenedFor(const char* path, const char* home, char* out, size_t size) {
    size_t length = home ? std::strlen(home) : 0;
    while (length > 1 && home[length - 1] == '/') --length; // "/home/ann/" is "/home/ann"
    const bool inside = home && home[0] == '/' && length > 1 &&
                        std::strncmp(path, home, length) == 0 && path[length] == '/';
    int n = inside ? std::snprintf(out, size, "~%s", path + length)
                   : std::snprintf(out, size, "%s", path);
    if ((n < 0 || size_t(n) >= size) && size) out[0] = 0;
    return out;
}

const char* homeShortened(const char* path, char* out, size_t size) {
    return homeShortenedFor(path, std::getenv("HOME"), out, size);
}
