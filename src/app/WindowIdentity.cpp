#include "app/WindowIdentity.h"

#include "platform/DataFolders.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <climits>
#include <cstdio>
#include <cstring>
#include <png.h>
#include <unistd.h>
#include <vector>

namespace {

// The icon sizes the game ships, smallest first.
constexpr int IconSizes[] = {48, 128, 256};

// Appends one picture to the _NET_WM_ICON data: width, height, then each pixel as ARGB in
// one CARDINAL (a long, as Xlib wants 32-bit properties). False when the file cannot be read
// as a square picture of `size` pixels.
bool appendIcon(const char* path, int size, std::vector<unsigned long>& data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return false;
    if (int(image.width) != size || int(image.height) != size) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
    data.push_back(unsigned(size));
    data.push_back(unsigned(size));
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        data.push_back(pixels[i] | unsigned(pixels[i + 1]) << 8 | unsigned(pixels[i + 2]) << 16 |
                       unsigned(pixels[i + 3]) << 24);
    }
    return true;
}

// Where the picture of one icon size is: the installed icon theme beside the data folder, or
// the build tree's copy in the working folder.
void iconPath(int size, char* out, size_t outSize) {
    char name[96];
    if (dataFolder()[0])
        std::snprintf(name, sizeof name, "../icons/hicolor/%dx%d/apps/quendar.png", size, size);
    else
        std::snprintf(name, sizeof name, "icons/quendar-%d.png", size);
    dataFile(name, out, outSize);
}

} // namespace

void identifyWindow() {
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (!display || !window) return;

    XClassHint classHint;
    classHint.res_name = const_cast<char*>(WindowClassName);
    classHint.res_class = const_cast<char*>(WindowClass);
    XSetClassHint(display, window, &classHint);

    // The window manager links the window to its process (to end one that hangs, say) by
    // these two; GLUT sets them only when a window manager runs at the moment it starts.
    const unsigned long pid = unsigned(getpid());
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1];
    if (gethostname(host, sizeof host) == 0) {
        host[HOST_NAME_MAX] = 0;
        XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(host), int(std::strlen(host)));
    }

    std::vector<unsigned long> icon;
    for (int size : IconSizes) {
        char path[DataPathSize];
        iconPath(size, path, sizeof path);
        appendIcon(path, size, icon);
    }
    if (!icon.empty()) {
        XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        int(icon.size()));
    }
    XFlush(display);
}
