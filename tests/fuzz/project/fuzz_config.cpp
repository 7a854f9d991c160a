// Fuzzes the configuration reader and the rewrite with arbitrary file contents.
//
// Besides running clean under the sanitizers, every input must keep these promises: the table
// stays within its limits, the settings within their ranges; a rewrite never adds, removes or
// reorders lines, leaves every line without a key as it was and keeps the start of every key
// line up to its "="; and reading the rewritten file gives the same settings again (those the file
// holds).
#include "FuzzSupport.h"
#include "config/Settings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fuzz::check;

const std::string& scratchDir() {
    return fuzz::scratchDir("config");
}

void writeFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "cannot write the input file");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

std::string readFile(const std::string& path) {
    std::string bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    check(f != nullptr, "the configuration file is gone");
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

// The lines of a text, each with its line feed (the last one may have none).
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// Length of the line up to and including its first "=" before any ";" or line end; 0 if none.
size_t keyPartLength(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == ';' || c == '\r' || c == '\n') return 0;
        if (c == '=') return i + 1;
    }
    return 0;
}

struct Field {
    const char* key;
    int value;
    int defaultValue;
};

std::vector<Field> fieldsOf(const Settings& s) {
    return {{"RedPlayer", s.redPlayer, 0},         {"BluePlayer", s.bluePlayer, 1},
            {"MaxDepth", s.maxDepth, 4},           {"BookMove", s.bookMove, 1},
            {"CameraType", s.cameraType, 0},       {"FullScreen", s.fullScreen, 0},
            {"BoardTexture", s.boardTexture, 1},   {"MirrorEffect", s.mirrorEffect, 0},
            {"SlidePiece", s.slidePiece, 1},       {"GameInfo", s.gameInfo, 1},
            {"LinearMapping", s.linearMapping, 1}, {"TextureBorder", s.textureBorder, 0}};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = scratchDir() + "/quendar.cfg";
    const std::string tempPath = scratchDir() + "/temp.cfg";
    const std::string input(reinterpret_cast<const char*>(data), size);
    writeFile(path, input);

    Settings settings;
    settings.path = path.c_str();
    const bool loaded = settings.load();
    check(settings.loaded == loaded, "loaded flag");
    check(settings.count >= 0 && settings.count <= ConfigFile::MaxEntries, "entry count");
    for (int i = 0; i < settings.count; ++i) {
        const ConfigEntry& e = settings.entries[i];
        const void* keyEnd = std::memchr(e.key, 0, sizeof e.key);
        check(keyEnd != nullptr && keyEnd != e.key, "key empty or not terminated");
        check(std::memchr(e.value, 0, sizeof e.value) != nullptr, "value not terminated");
    }
    // 0 human, 1 computer, 2 and 3 the engines.
    check(settings.redPlayer >= 0 && settings.redPlayer <= 3, "RedPlayer range");
    check(settings.bluePlayer >= 0 && settings.bluePlayer <= 3, "BluePlayer range");
    check(settings.maxDepth >= 1 && settings.maxDepth <= 8, "MaxDepth range");
    check(settings.cameraType >= 0 && settings.cameraType <= 3, "CameraType range");

    // A key without "=" is an entry with an empty value that no rewrite can change; where it
    // comes first, it hides a changed value on the next start.
    bool keyOnlyLines = false;
    for (int i = 0; i < settings.count; ++i)
        if (settings.entries[i].value[0] == '\0') keyOnlyLines = true;

    // Change every setting, so that every key line the table holds is rewritten.
    settings.redPlayer ^= 1;
    settings.bluePlayer ^= 1;
    settings.maxDepth = settings.maxDepth % 8 + 1;
    settings.cameraType = (settings.cameraType + 1) % 4;
    settings.bookMove = !settings.bookMove;
    settings.slidePiece = !settings.slidePiece;
    check(settings.save(), "save of a readable file failed");
    check(access(tempPath.c_str(), F_OK) != 0, "temp.cfg left behind");

    const std::string output = readFile(path);
    const std::vector<std::string> before = linesOf(input), after = linesOf(output);
    check(before.size() == after.size(), "line count changed");
    bool shortLines = before.size() <= size_t(ConfigFile::MaxEntries);
    for (size_t i = 0; i < before.size(); ++i) {
        const size_t keyPart = keyPartLength(before[i]);
        if (keyPart == 0)
            check(after[i] == before[i], "a line without a key changed");
        else
            check(after[i].compare(0, keyPart, before[i], 0, keyPart) == 0, "a key changed");
        if (before[i].size() > 200) shortLines = false;
    }

    // Lines short enough to be read whole (also after the rewrite) read back the same settings.
    if (loaded && shortLines && !keyOnlyLines) {
        Settings again;
        again.path = path.c_str();
        check(again.load(), "the rewritten file does not load");
        // A setting the file does not hold cannot be saved: it comes back as its default.
        const std::vector<Field> saved = fieldsOf(settings), read = fieldsOf(again);
        for (size_t i = 0; i < saved.size(); ++i) {
            if (read[i].value !=
                (settings.lookup(saved[i].key) ? saved[i].value : saved[i].defaultValue))
                std::fprintf(stderr, "%s: saved %d, read %d\n", saved[i].key, saved[i].value,
                             read[i].value);
            check(read[i].value ==
                      (settings.lookup(saved[i].key) ? saved[i].value : saved[i].defaultValue),
                  "settings changed on the way");
        }
    }
    return 0;
}
