// Where the game reads its data and where it keeps the user's files.
//
// Started from a build tree (`cd build/run && ../quendar`) everything is read from and written
// to the working folder. An installed game is recognised by the folder "share/quendar" beside
// the folder of its program ("<prefix>/games/quendar" and "<prefix>/share/quendar"): it reads
// the pictures, the opening book and the user guide from there, never copies them, and keeps
// the settings in the user's own folder "$XDG_DATA_HOME/quendar" (by default
// "~/.local/share/quendar"), which becomes its working folder.
#pragma once

#include <cstddef>

constexpr size_t DataPathSize = 4096;

// The data folder with a trailing '/', or "" (the working folder) when the program does not
// run from an installation. Worked out once, from the program's own path.
const char* dataFolder();

// "<data folder><name>" in `out`; returns `out`. When it does not fit, `out` is empty, which
// names no file.
const char* dataFile(const char* name, char* out, size_t size);

// For an installed program: makes the user folder when it is missing, puts the default
// settings file there when it has none, and makes it the working folder. Does nothing for a
// program in a build tree. False, with the reason in `error`, when the folder cannot be made
// or entered.
bool enterUserFolder(char* error, size_t errorSize);

// "<working folder>/<name>" in `out`; false when the working folder is unknown or the path
// does not fit.
bool workingFolderFile(const char* name, char* out, size_t size);

// `path` for the player's eyes: a path inside the home folder ($HOME) starts with "~"
// ("~/.local/share/quendar/previous.qdr"); any other path is given whole. Returns `out`.
const char* homeShortened(const char* path, char* out, size_t size);
// The same against the given home folder (null or relative: nothing is shortened).
const char* homeShortenedFor(const char* path, const char* home, char* out, size_t size);

// The pieces of the above, on their own.

// "<prefix>/share/quendar/" in `out` when that folder exists beside the folder of the program
// at `programPath` (".../bin/quendar"); false otherwise.
bool installedDataFolder(const char* programPath, char* out, size_t size);

// The user folder for the given values of XDG_DATA_HOME and HOME (either may be null):
// "$XDG_DATA_HOME/quendar" when that is an absolute path, else "$HOME/.local/share/quendar".
// False when neither gives an absolute path or the result does not fit.
bool userFolderFor(const char* xdgDataHome, const char* home, char* out, size_t size);

// Why userFolderFor found no folder for these values, in `out`: no absolute HOME, or a name
// that is too long (and which variable gave it).
void userFolderProblem(const char* xdgDataHome, const char* home, char* out, size_t size);

// Makes `folder` and its missing parents (mode 0700, as for any XDG data folder) and copies
// `defaultConfig` to "<folder>/quendar.cfg" when that file is absent; an existing settings
// file is never touched. A missing default is not an error: the game then starts with its
// built-in settings. False, with the reason in `error`, when the folder cannot be made or a
// copy cannot be written.
bool prepareUserFolder(const char* folder, const char* defaultConfig, char* error,
                       size_t errorSize);
