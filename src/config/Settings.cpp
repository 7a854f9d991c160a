// The twelve settings: their keys, defaults and accepted values.
#include "config/Settings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// One setting: a number with its accepted range, or a yes/no flag.
struct Field {
    const char* key;
    int Settings::*number;
    bool Settings::*flag;
    int defaultValue;
    int low, high;
};

// In the order a new file lists them.
const Field Fields[] = {
    {"RedPlayer", &Settings::redPlayer, nullptr, 0, 0, 1},
    {"BluePlayer", &Settings::bluePlayer, nullptr, 1, 0, 1},
    {"MaxDepth", &Settings::maxDepth, nullptr, 4, 1, 8},
    {"BookMove", nullptr, &Settings::bookMove, 1, 0, 1},
    {"CameraType", &Settings::cameraType, nullptr, 0, 0, 3},
    {"FullScreen", nullptr, &Settings::fullScreen, 0, 0, 1},
    {"BoardTexture", nullptr, &Settings::boardTexture, 1, 0, 1},
    {"MirrorEffect", nullptr, &Settings::mirrorEffect, 0, 0, 1},
    {"SlidePiece", nullptr, &Settings::slidePiece, 1, 0, 1},
    {"GameInfo", nullptr, &Settings::gameInfo, 1, 0, 1},
    {"LinearMapping", nullptr, &Settings::linearMapping, 1, 0, 1},
    {"TextureBorder", nullptr, &Settings::textureBorder, 0, 0, 1},
};

static_assert(sizeof Fields / sizeof Fields[0] == Settings::FieldCount, "one entry per setting");

// A decimal number at the start of the text, as "%d" reads it; false when there is none.
bool leadingNumber(const char* text, long& number) {
    char* end;
    errno = 0;
    number = std::strtol(text, &end, 10);
    return end != text && errno != ERANGE;
}

} // namespace

bool Settings::load() {
    loaded = false;
    for (int i = 0; i < FieldCount; ++i) {
        const Field& f = Fields[i];
        if (f.number)
            this->*f.number = f.defaultValue;
        else
            this->*f.flag = f.defaultValue != 0;
        loadedValues[i] = f.defaultValue;
        changedSinceLoad[i] = false;
    }
    clockMinutes = 0;
    clockIncrement = 0;
    clockFaulty = false;
    if (!read(path)) return false;
    if (const char* clock = lookup("Clock")) {
        clockFaulty = !parseClock(clock, clockMinutes, clockIncrement);
        if (clockFaulty) clockMinutes = clockIncrement = 0;
    }
    for (const Field& f : Fields) {
        const char* value = lookup(f.key);
        if (!value) continue; // not in the file: the default stays
        if (f.flag) {
            this->*f.flag = strcasecmp(value, "yes") == 0;
            continue;
        }
        long number;
        if (leadingNumber(value, number) && number >= f.low && number <= f.high)
            this->*f.number = int(number);
    }
    for (int i = 0; i < FieldCount; ++i)
        loadedValues[i] = Fields[i].number ? this->*Fields[i].number : int(this->*Fields[i].flag);
    loaded = true;
    return true;
}

bool Settings::save() {
    // Without a file to rewrite, start a new one that holds exactly the twelve settings. A
    // file that exists but cannot be read is left alone (the rewrite fails).
    FILE* existing = std::fopen(path, "r");
    const bool missing = !existing && errno == ENOENT;
    if (existing) std::fclose(existing);
    // After a faulty file the fields hold defaults, not the file's values: only what the
    // player changed goes into the file, through a table of just those settings.
    const bool onlyChanged = !missing && !loaded;
    ConfigFile changes;
    ConfigFile& table = onlyChanged ? changes : *this;
    if (missing) count = 0;
    char text[16];
    for (int i = 0; i < FieldCount; ++i) {
        const Field& f = Fields[i];
        const int value = f.number ? this->*f.number : int(this->*f.flag);
        if (value != loadedValues[i]) changedSinceLoad[i] = true;
        if (f.number)
            std::snprintf(text, sizeof text, "%d", value);
        else
            std::snprintf(text, sizeof text, "%s", value ? "yes" : "no");
        if (missing)
            append(f.key, text);
        else if (onlyChanged && changedSinceLoad[i])
            changes.append(f.key, text);
        else if (!onlyChanged)
            setValue(f.key, text);
    }
    // The clock's line: kept up to date when the file has one, added once a clock is on.
    char clock[32];
    formatClock(clockMinutes, clockIncrement, clock, sizeof clock);
    const bool clockOn = clockMinutes > 0;
    if (missing) {
        if (clockOn) append("Clock", clock);
        return writeNew(path);
    }
    if (table.lookup("Clock"))
        table.setValue("Clock", clock);
    else if (clockOn)
        table.append("Clock", clock);
    return table.rewriteAdding(path, "Clock");
}

bool Settings::parseClock(const char* text, int& minutes, int& increment) {
    if (strcasecmp(text, "off") == 0) {
        minutes = increment = 0;
        return true;
    }
    // Digits only: strtol alone would take a sign or leading blanks.
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!digit(text[0])) return false;
    char* end;
    errno = 0;
    const long m = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || m < 1 || m > MaxClockMinutes) return false;
    long s = 0;
    if (*end == '+') {
        const char* start = end + 1;
        if (!digit(*start)) return false;
        s = std::strtol(start, &end, 10);
        if (end == start || errno == ERANGE || s < 0 || s > MaxClockIncrement) return false;
    }
    if (*end != '\0') return false;
    minutes = int(m);
    increment = int(s);
    return true;
}

void Settings::formatClock(int minutes, int increment, char* text, int size) {
    if (minutes <= 0)
        std::snprintf(text, size_t(size), "off");
    else if (increment > 0)
        std::snprintf(text, size_t(size), "%d+%d", minutes, increment);
    else
        std::snprintf(text, size_t(size), "%d", minutes);
}
