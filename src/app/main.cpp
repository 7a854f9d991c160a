// Program entry: settings, window, the application object, then the GLUT loop.
#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "app/Startup.h"
#include "config/Settings.h"
#include "game/Game.h"
#include "platform/AtomicFile.h"
#include "platform/DataFolders.h"
#include "ui/StatusLine.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace {

// A save killed while it wrote a file with several names in place left the file's earlier
// contents in a copy beside it: the status line says where.
void reportLeftOverCopies(ChessApp& app) {
    for (const char* file : {app.settings->path, Game::PreviousGameFile}) {
        char copy[DataPathSize];
        if (!findLeftOverCopy(file, copy, sizeof copy)) continue;
        char text[DataPathSize + 128]; // the status line shows what fits
        std::snprintf(text, sizeof text,
                      "A save of '%s' was interrupted: the earlier version is in '%s'", file, copy);
        app.statusLine->setText(text);
        return;
    }
}

} // namespace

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
    // The files the game writes in its folder: what a save killed part way left beside them
    // goes now.
    removeStaleTemporaryFiles(settings->path);
    removeStaleTemporaryFiles(Game::PreviousGameFile);
    settings->load();
    openProgramWindow(*settings);

    // The application compiles display lists and uploads textures: it needs the window.
    ChessApp* app = new ChessApp(settings);
    reportLeftOverCopies(*app);
    setCurrentWindow(app);
    catchCloseSignals();
    runMainLoop();
}
