// The twelve settings, kept in the configuration file "quendar.cfg".
#pragma once

#include "config/ConfigFile.h"

class Settings : public ConfigFile {
  public:
    int redPlayer = 0; // 0 human, 1 computer
    int bluePlayer = 1;
    int maxDepth = 4; // 1..8
    bool bookMove = true;
    int cameraType = 0; // 0..3
    bool fullScreen = false;
    bool boardTexture = true;
    bool mirrorEffect = false;
    bool slidePiece = true;
    bool gameInfo = true;
    bool linearMapping = true;
    bool textureBorder = false;
    // The game clock: minutes for each side (0: no clock) and seconds added after each move.
    // Written as "Clock = off", "5" or "10+5"; a file without the key has no clock, and
    // gets the line only once a clock is chosen.
    int clockMinutes = 0;
    int clockIncrement = 0;
    // The file's Clock value could not be read: the clock is off.
    bool clockFaulty = false;
    bool loaded = false;

    // The file read by load() and written by save(); "quendar.cfg" in the working directory.
    const char* path = "quendar.cfg";

    // Defaults, then the values of the file at `path`; false (and every field at its default)
    // when the file is missing or faulty. A missing key or a value out of range keeps the
    // default.
    bool load();
    // Puts the twelve values into the table and rewrites the file. When the file is missing it
    // is created with one `Key = value` line per setting, so a change is never lost. After a
    // load that failed on a faulty line only the settings changed since are written, each
    // into its own line: the file's other lines keep their values. False when the file could
    // not be written (it is then as it was).
    bool save();

    static constexpr int FieldCount = 12;
    static constexpr int MaxClockMinutes = 180;
    static constexpr int MaxClockIncrement = 180;

    // "off", "M" or "M+S" (M 1..180, S 0..180) into minutes and seconds; false when faulty.
    static bool parseClock(const char* text, int& minutes, int& increment);
    static void formatClock(int minutes, int increment, char* text, int size);

  private:
    // Each setting as load() left it (flags as 0 and 1), and whether it has differed since.
    int loadedValues[FieldCount] = {};
    bool changedSinceLoad[FieldCount] = {};
};
