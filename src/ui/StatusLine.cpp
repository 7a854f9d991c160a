// Provisional: drawing comes with the frame.
#include "ui/StatusLine.h"

#include <cstdio>

StatusLine::StatusLine() : text() {}
void StatusLine::setText(const char* message) {
    std::snprintf(text, sizeof text, "%s", message);
}
void StatusLine::draw() {}
void StatusLine::flash() {}
