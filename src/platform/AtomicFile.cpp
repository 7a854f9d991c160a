// Replacing a file's contents through a fresh file beside it and one rename.
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the system itself follows before it gives up.
constexpr int MaxLinkHops = 40;
// How much of the file's name starts the temporary file's name (with ".XXXXXX" it stays
// within the 255 bytes a name may have).
constexpr size_t MaxTempNameStart = 200;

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

// A file that other names share: the new contents overwrite it where it stands. The room is
// reserved first, so that a full disk is found out before anything is overwritten.
bool writeInPlace(const char* path, const char* data, size_t size) {
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    int error = 0;
    if (size > 0) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(size));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) error = reserved;
    }
    if (!error && !writeAll(fd, data, size)) error = errno;
    if (!error && ::ftruncate(fd, off_t(size)) != 0) error = errno;
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    errno = error;
    return error == 0;
}

// "<name>.XXXXXX" in the folder of `target`, so that the rename stays on one file system; of a
// long name only the start, so that the temporary name fits where the name itself does.
bool tempNameBeside(const char* target, char (&temp)[PATH_MAX]) {
    const size_t folder = folderLength(target);
    const int nameLength = int(std::min<size_t>(std::strlen(target + folder), MaxTempNameStart));
    if (std::snprintf(temp, sizeof temp, "%.*s%.*s.XXXXXX", int(folder), target, nameLength,
                      target + folder) >= int(sizeof temp)) {
        errno = ENAMETOOLONG;
        return false;
    }
    return true;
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
        if (old.st_nlink > 1) return writeInPlace(target, data, size);
    }

    char temp[PATH_MAX];
    if (!tempNameBeside(target, temp)) return false;
    const int fd = ::mkostemp(temp, O_CLOEXEC);
    if (fd < 0) return false;
    int error = 0;
    if (!writeAll(fd, data, size)) error = errno;
    if (!error) error = takeOverAttributes(fd, exists, old);
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(temp, target) != 0) error = errno;
    if (error) {
        ::unlink(temp);
        errno = error;
        return false;
    }
    syncFolderOf(target);
    return true;
}
