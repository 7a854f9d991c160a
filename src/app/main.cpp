// Program entry: settings, window, the application object, then the GLUT loop.
#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "app/Startup.h"
#include "config/Settings.h"
#include "platform/DataFolders.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int, char**) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Without a display nothing is made: not even the user's folder.
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "quendar: no graphical display (DISPLAY is not set)\n");
        return 1;
    }

    // An installed game keeps the user's settings in the user's own folder, which becomes the
    // working folder; started from a build tree it stays where it was started.
    char folderError[DataPathSize + 128];
    if (!enterUserFolder(folderError, sizeof folderError)) {
        std::fprintf(stderr, "quendar: %s\n", folderError);
        return 1;
    }

    Settings* settings = new Settings();
    settings->load();
    openProgramWindow(*settings);

    // The application compiles display lists and uploads textures: it needs the window.
    ChessApp* app = new ChessApp(settings);
    setCurrentWindow(app);
    catchCloseSignals();
    runMainLoop();
}
