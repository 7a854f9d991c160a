// Replacing a file's contents so that a failure never leaves it half written.
#pragma once

#include <cstddef>

// Writes all of `size` bytes to `fd`, going on after interruptions. False, with errno set,
// when a write fails.
bool writeAll(int fd, const char* data, size_t size);

// Makes `data` the whole contents of the file at `path`.
//
// The new contents go into a fresh private file beside the old one (created with O_EXCL, so
// no planted file or symbolic link is ever written through), are flushed to the disk, and
// then renamed over the old file in one step: the file holds either the old or the new
// contents, whatever fails on the way. The replacement keeps the old file's permission bits,
// and its owner and group where the process may set them; a new file gets the usual mode
// (0666 less the umask).
//
// A symbolic link at `path` stays a link: the file it points to is replaced. An existing file
// that this user may not write, or that is not a plain file, is refused. A file with more
// than one hard link is written in place (so every name keeps seeing it), after its room
// has been reserved on the disk.
//
// False, with errno set and the old file untouched, when anything fails.
bool replaceFileContents(const char* path, const char* data, size_t size);
