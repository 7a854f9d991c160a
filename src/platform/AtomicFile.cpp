// Replacing a file's contents through a fresh file beside it and one rename.
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up.
constexpr int MaxLinkHops = 40;
// How much of the file's name starts the temporary file's name (with ".new-XXXXXX" it stays
// within the 255 bytes a name may have).
constexpr size_t MaxTempNameStart = 200;
// What follows the file's name in the names of the fresh file of a replacement and of the
// copy kept during an in-place write; six random characters follow.
constexpr char NewSuffix[] = ".new-";
constexpr char OldSuffix[] = ".old-";
constexpr size_t RandomLength = 6;

FileFaultHook faultHook = nullptr;

// True (with errno EIO) when the tests made this step fail.
bool injectedFault(const char* step) {
    if (!faultHook || !faultHook(step)) return false;
    errno = EIO;
    return true;
}

// The length of the folder part of `path`, its last slash included (0 for a bare name).
size_t folderLength(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? size_t(slash - path) + 1 : 0;
}

// Follows symbolic links from `path` to the name of the file they lead to, which need not
// exist yet (a dangling link is followed to the file it would create).
bool resolveLinks(const char* path, char (&out)[PATH_MAX]) {
    if (std::strlen(path) >= sizeof out) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::strcpy(out, path);
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat status;
        if (::lstat(out, &status) != 0 || !S_ISLNK(status.st_mode)) return true;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(out, target, sizeof target - 1);
        if (length < 0) return false;
        target[length] = '\0';
        // A relative target is relative to the link's folder.
        const size_t keep = target[0] == '/' ? 0 : folderLength(out);
        if (keep + size_t(length) >= sizeof out) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memmove(out + keep, target, size_t(length) + 1);
    }
    errno = ELOOP;
    return false;
}

// The mode a newly created file gets: 0666 less the process's umask.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// "<name><suffix>XXXXXX" in the folder of `target`, so that a rename stays on one file system;
// of a long name only the start, so that the temporary name fits where the name itself does.
bool tempNameBeside(const char* target, const char* suffix, char (&temp)[PATH_MAX]) {
    const size_t folder = folderLength(target);
    const int nameLength = int(std::min<size_t>(std::strlen(target + folder), MaxTempNameStart));
    if (std::snprintf(temp, sizeof temp, "%.*s%.*s%sXXXXXX", int(folder), target, nameLength,
                      target + folder, suffix) >= int(sizeof temp)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
}

// A fresh file of that pattern, locked for as long as it is open: a lock that can be taken
// tells another process that the file's writer is gone.
int createLockedBeside(const char* target, const char* suffix, char (&temp)[PATH_MAX]) {
    if (!tempNameBeside(target, suffix, temp)) return -1;
    const int fd = ::mkostemp(temp, O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) { // a new file nobody else has open
        const int error = errno;
        ::close(fd);
        ::unlink(temp);
        errno = error;
        return -1;
    }
    return fd;
}

// Gives the new file the old one's owner, group and mode, or a new file's mode.
int takeOverAttributes(int fd, bool exists, const struct stat& old) {
    if (!exists) return ::fchmod(fd, newFileMode()) != 0 ? errno : 0;
    // Owner and group first: changing them may clear the set-id bits of the mode.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, uid_t(-1), old.st_gid);
    return ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
}

// Makes a rename in the folder of `target` last through a power cut.
void syncFolderOf(const char* target) {
    const size_t folder = folderLength(target);
    char folderPath[PATH_MAX];
    if (folder == 0) {
        std::strcpy(folderPath, ".");
    } else {
        std::memcpy(folderPath, target, folder);
        folderPath[folder] = '\0';
    }
    const int dirFd = ::open(folderPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
}

// Copies the first `size` bytes of `from` to the start of `to`.
bool copyContents(int from, int to, off_t size) {
    char buffer[65536];
    for (off_t at = 0; at < size;) {
        const size_t chunk = size_t(std::min<off_t>(size - at, off_t(sizeof buffer)));
        const ssize_t n = ::pread(from, buffer, chunk, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::pwrite(to, buffer + written, size_t(n - written), at + written);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return false;
            written += w;
        }
        at += n;
    }
    return true;
}

// Writes `data` over the file open as `fd` and cuts it to that length; errno on failure.
int overwrite(int fd, const char* data, size_t size) {
    if (size > 0) {
        if (injectedFault("reserve")) return errno;
        const int reserved = ::posix_fallocate(fd, 0, off_t(size));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) return reserved;
    }
    if (injectedFault("write") || ::lseek(fd, 0, SEEK_SET) != 0 || !writeAll(fd, data, size))
        return errno;
    if (injectedFault("truncate") || ::ftruncate(fd, off_t(size)) != 0) return errno;
    if (injectedFault("sync") || ::fsync(fd) != 0) return errno;
    return 0;
}

// A file that other names share: the new contents overwrite it where it stands. First a
// complete copy of the old contents is written and flushed beside it, so that whatever
// happens during the write one whole version exists: a failure writes the old contents back
// from the copy, and only a kill (or a failing disk) leaves the copy for the next start or
// load to report.
bool writeInPlace(const char* target, const char* data, size_t size) {
    const int fd = ::open(target, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat old;
    if (::fstat(fd, &old) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // The copy is made under a temporary name, which the next save or start removes should
    // the program be killed meanwhile, and takes its lasting name only once it is whole.
    char tempCopy[PATH_MAX], copyPath[PATH_MAX];
    const int copy = createLockedBeside(target, NewSuffix, tempCopy);
    int error = copy < 0 ? errno : 0;
    if (!error &&
        (injectedFault("copy") || !copyContents(fd, copy, old.st_size) || ::fsync(copy) != 0))
        error = errno;
    if (!error) {
        // "<name>.old-" and the same six characters; link() never replaces a file.
        const size_t length = std::strlen(tempCopy);
        std::memcpy(copyPath, tempCopy, length + 1);
        std::memcpy(copyPath + length - RandomLength - (sizeof OldSuffix - 1), OldSuffix,
                    sizeof OldSuffix - 1);
        if (::link(tempCopy, copyPath) != 0) error = errno;
    }
    if (copy >= 0) ::unlink(tempCopy);
    if (error) { // nothing of the file was touched
        if (copy >= 0) ::close(copy);
        ::close(fd);
        errno = error;
        return false;
    }
    syncFolderOf(copyPath); // the copy's name lasts through a power cut too

    error = overwrite(fd, data, size);
    bool whole = error == 0;
    if (error) {
        // Put the old contents back; when even that fails the copy stays.
        whole = copyContents(copy, fd, old.st_size) && ::ftruncate(fd, old.st_size) == 0 &&
                ::fsync(fd) == 0;
    }
    if (::close(fd) != 0 && !error) {
        error = errno;
        whole = false;
    }
    if (whole) ::unlink(copyPath);
    ::close(copy);
    errno = error;
    return error == 0;
}

// Calls `act(folderFd, name)` for every regular file of ours beside `target` whose name is the
// target's name (as temporary names begin), `suffix` and six characters, and that no running
// writer holds; stops when `act` returns false.
template <class Act> void forEachLeftOver(const char* target, const char* suffix, Act act) {
    char pattern[PATH_MAX];
    if (!tempNameBeside(target, suffix, pattern)) return;
    const size_t folder = folderLength(pattern);
    const char* stem = pattern + folder;
    const size_t stemLength = std::strlen(stem) - RandomLength;
    char folderPath[PATH_MAX];
    if (folder == 0) {
        std::strcpy(folderPath, ".");
    } else {
        std::memcpy(folderPath, pattern, folder);
        folderPath[folder] = '\0';
    }
    DIR* dir = ::opendir(folderPath);
    if (!dir) return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strlen(name) != stemLength + RandomLength ||
            std::strncmp(name, stem, stemLength) != 0)
            continue;
        const int fd =
            ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat status;
        const bool ours =
            ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid();
        // A writer that is still at work holds the lock.
        const bool left = ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool goOn = !left || act(dirFd, folderPath, name);
        ::close(fd);
        if (!goOn) break;
    }
    ::closedir(dir);
}

} // namespace

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO; // nothing written and no reason given
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool replaceFileContents(const char* path, const char* data, size_t size) {
    char target[PATH_MAX];
    if (!resolveLinks(path, target)) return false;

    struct stat old;
    const bool exists = ::stat(target, &old) == 0;
    if (!exists && errno != ENOENT) return false;
    if (exists) {
        if (!S_ISREG(old.st_mode)) {
            errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        // A plain write would be refused, so the replacement is too.
        if (::access(target, W_OK) != 0) return false;
    }
    removeStaleTemporaryFiles(target);
    if (exists && old.st_nlink > 1) return writeInPlace(target, data, size);

    char temp[PATH_MAX];
    const int fd = createLockedBeside(target, NewSuffix, temp);
    if (fd < 0) return false;
    int error = 0;
    if (injectedFault("write") || !writeAll(fd, data, size)) error = errno;
    if (!error) error = takeOverAttributes(fd, exists, old);
    if (!error && (injectedFault("sync") || ::fsync(fd) != 0)) error = errno;
    if (!error && (injectedFault("rename") || ::rename(temp, target) != 0)) error = errno;
    // Closing lets go of the lock, after the rename.
    if (::close(fd) != 0 && !error) error = errno;
    if (error) {
        ::unlink(temp);
        errno = error;
        return false;
    }
    syncFolderOf(target);
    return true;
}

void removeStaleTemporaryFiles(const char* path) {
    char target[PATH_MAX];
    if (!resolveLinks(path, target)) return;
    forEachLeftOver(target, NewSuffix, [](int dirFd, const char*, const char* name) {
        ::unlinkat(dirFd, name, 0);
        return true;
    });
}

bool findLeftOverCopy(const char* path, char* out, size_t size) {
    char target[PATH_MAX];
    if (!resolveLinks(path, target)) return false;
    bool found = false;
    const size_t folder = folderLength(target);
    forEachLeftOver(target, OldSuffix, [&](int, const char*, const char* name) {
        found = std::snprintf(out, size, "%.*s%s", int(folder), target, name) < int(size);
        return !found;
    });
    if (!found && size > 0) out[0] = '\0';
    return found;
}

void setFileFaultHook(FileFaultHook hook) {
    faultHook = hook;
}
