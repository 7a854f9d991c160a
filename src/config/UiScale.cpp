#include "config/UiScale.h"

#include <cstring>

int parseUiScale(const char* value) {
    if (!value) return 0;
    if (std::strlen(value) == 1 && value[0] >= '1' && value[0] <= '3') return value[0] - '0';
    return 0; // "auto" and anything else
}
