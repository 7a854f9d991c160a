#include "app/FullScreen.h"

#include "app/GlutWindow.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Whether the running window manager lists _NET_WM_STATE_FULLSCREEN among what it supports.
bool windowManagerOffersFullScreen(Display* display) {
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (supported == None || fullScreen == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 1024, False, XA_ATOM,
                           &type, &format, &count, &after, &data) != Success)
        return false;
    bool found = false;
    if (data && type == XA_ATOM && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullScreen;
    }
    if (data) XFree(data);
    return found;
}

// Asks the window manager to add or remove the full-screen state (never to toggle it).
void askWindowManager(Display* display, Window window, bool on) {
    constexpr long Remove = 0, Add = 1, FromApplication = 1;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? Add : Remove;
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[2] = 0;
    event.xclient.data.l[3] = FromApplication;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

} // namespace

void setFullScreen(bool on, int normalWidth, int normalHeight) {
    if (windowClosed()) return;
    Display* display = glXGetCurrentDisplay();
    const Window window = glXGetCurrentDrawable();
    if (!display || !window) return;
    const int screen = DefaultScreen(display);
    const int screenWidth = DisplayWidth(display, screen);
    const int screenHeight = DisplayHeight(display, screen);

    const bool managed = windowManagerOffersFullScreen(display);
    if (managed) askWindowManager(display, window, on);
    if (!on) {
        // Back to the size the window opens with, where it opens.
        XMoveResizeWindow(display, window, centredPosition(screenWidth, normalWidth),
                          centredPosition(screenHeight, normalHeight), unsigned(normalWidth),
                          unsigned(normalHeight));
    } else if (!managed) {
        XMoveResizeWindow(display, window, 0, 0, unsigned(screenWidth), unsigned(screenHeight));
    }
    XFlush(display);
}
