// Provisional: replaced by the configuration reader and writer.
#include "app/Settings.h"

ConfigFile::ConfigFile() : entries(new ConfigEntry[MaxEntries]()), count(0) {}
ConfigFile::~ConfigFile() {
    delete[] entries;
}
bool ConfigFile::read(const char*) {
    return false;
}
const char* ConfigFile::lookup(const char*) const {
    return nullptr;
}
void ConfigFile::setValue(const char*, const char*) {}
bool ConfigFile::rewrite(const char*) {
    return false;
}
