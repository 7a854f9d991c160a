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

    bool read(const char* path);
    const char* lookup(const char* key) const;
    void setValue(const char* key, const char* value);
    bool rewrite(const char* path);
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

    bool load();
    bool save();
};
