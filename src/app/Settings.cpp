// Provisional: replaced by the settings.
#include "app/Settings.h"

bool Settings::load() {
    return false;
}
bool Settings::save() {
    return false;
}
