// Program entry: settings, window, the application object, then the GLUT loop.
#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "app/Startup.h"
#include "config/Settings.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int, char**) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    Settings* settings = new Settings();
    settings->load();

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "quendar: no graphical display (DISPLAY is not set)\n");
        return 1;
    }
    openProgramWindow(*settings);

    // The application compiles display lists and uploads textures: it needs the window.
    ChessApp* app = new ChessApp(settings);
    setCurrentWindow(app);
    runMainLoop();
}
