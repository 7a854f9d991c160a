// Replacing a file's contents so that a failure never leaves it half written.
#pragma once

#include <cstddef>

// Writes all of `size` bytes to `fd`, going on after interruptions. False, with errno set,
// when a write fails.
bool writeAll(int fd, const char* data, size_t size);

// Makes `data` the whole contents of the file at `path`.
//
// The new contents go into a fresh private file beside the old one ("<name>.new-XXXXXX",
// created with O_EXCL, so no planted file or symbolic link is ever written through), are
// flushed to the disk, and then renamed over the old file in one step: the file holds either
// the old or the new contents, whatever fails on the way. The replacement keeps the old
// file's permission bits, and its owner and group where the process may set them; a new
// file gets the usual mode (0666 less the umask). Temporary files that an earlier
// replacement of the same file left behind when it was killed are removed first.
//
// A symbolic link at `path` stays a link: the file it points to is replaced. An existing file
// that this user may not write, or that is not a plain file, is refused. A file with more
// than one hard link is written in place (so every name keeps seeing it), after its room
// has been reserved on the disk and a complete copy of its old contents has been written
// and flushed beside it ("<name>.old-XXXXXX"). A failure puts the old contents back; the
// copy is removed once the file is whole, old or new, and is left only when the program is
// killed (or the disk fails) during the write: findLeftOverCopy then names it.
//
// False, with errno set and the old file whole, when anything fails.
bool replaceFileContents(const char* path, const char* data, size_t size);

// Removes the temporary files that replacements of `path` left behind when they were
// killed. A temporary file that a running replacement (of any process) still works on is
// locked, and left alone.
void removeStaleTemporaryFiles(const char* path);

// The copy of the old contents that an in-place write of `path` left when it was killed, in
// `out`; false when there is none (copies of a write still running are not counted).
bool findLeftOverCopy(const char* path, char* out, size_t size);

// Where a replacement can be made to fail, for the tests: the hook is called before each
// step with its name ("copy", "reserve", "write", "truncate", "sync", "rename") and the step
// fails with errno EIO when it returns true. Null (the default) for none.
using FileFaultHook = bool (*)(const char* step);
void setFileFaultHook(FileFaultHook hook);
