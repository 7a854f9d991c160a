#include "app/ScreenDensity.h"

#include <X11/Xlib.h>
#include <cstdlib>
#include <cstring>

int xftDotsPerInch(const char* resources) {
    if (!resources) return 0;
    static const char Key[] = "Xft.dpi:";
    for (const char* line = resources; *line;) {
        if (std::strncmp(line, Key, sizeof Key - 1) == 0) {
            const double dpi = std::strtod(line + sizeof Key - 1, nullptr);
            return dpi > 0 && dpi < 10000 ? int(dpi + 0.5) : 0;
        }
        const char* next = std::strchr(line, '\n');
        if (!next) break;
        line = next + 1;
    }
    return 0;
}

int screenDotsPerInch() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 96;
    int dpi = xftDotsPerInch(XResourceManagerString(display));
    if (dpi == 0) {
        const int screen = DefaultScreen(display);
        const int millimetres = DisplayWidthMM(display, screen);
        if (millimetres > 0) dpi = int(DisplayWidth(display, screen) * 25.4 / millimetres + 0.5);
    }
    XCloseDisplay(display);
    return dpi > 0 ? dpi : 96;
}
