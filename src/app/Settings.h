// The configuration file "quendar.cfg" and the twelve settings kept in it.
#pragma once

struct ConfigEntry {
    char key[20];
    char value[200];
};

// A table of key/value pairs read from a text file of `key = value` lines, written back by
// rewriting the file line by line so that comments, spacing and line order survive.
class ConfigFile {
  public:
    static constexpr int MaxEntries = 100;

    ConfigEntry* entries;
    int count;

    ConfigFile();
    virtual ~ConfigFile();
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    // Fills the table from the file; false when it cannot be opened or holds a faulty line
    // ("=" with nothing before or after it). The entries before a faulty line stay. An entry
    // whose key or value does not fit, or past the 100th, is left out of the table.
    bool read(const char* path);
    // The value of the first entry with this key, regardless of case; null when there is none.
    const char* lookup(const char* key) const;
    // Replaces the value of the first entry with this key; never adds an entry.
    void setValue(const char* key, const char* value);
    // Writes the table's values into the file, keeping its comments, blank lines, spacing and
    // line order; a line whose key the table does not hold stays as it is. The file is replaced
    // in one step (through a fresh private file beside it); false, and the file untouched,
    // when anything fails.
    bool rewrite(const char* path);

    // Adds an entry at the end of the table; false when it does not fit.
    bool append(const char* key, const char* value);
    // Writes a new file, one `key = value` line per entry, replacing it like rewrite does.
    bool writeNew(const char* path);
};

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

  private:
    // Each setting as load() left it (flags as 0 and 1), and whether it has differed since.
    int loadedValues[FieldCount] = {};
    bool changedSinceLoad[FieldCount] = {};
};
