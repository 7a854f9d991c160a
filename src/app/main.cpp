// Program entry: settings, window, the application object, then the GLUT loop.
#include "app/ChessApp.h"
#include "app/GlutWindow.h"
#include "app/Settings.h"
#include "platform/DataFolders.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

int main(int, char**) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    char title[256];
    std::snprintf(title, sizeof title, "Tabbin's Chinese Chess (OpenGL Edition) v%1.2f",
                  ProgramVersion);

    // An installed game keeps the user's settings in the user's own folder, which becomes the
    // working folder; started from a build tree it stays where it was started.
    char folderError[DataPathSize + 128];
    if (!enterUserFolder(folderError, sizeof folderError)) {
        std::fprintf(stderr, "quendar: %s\n", folderError);
        return 1;
    }

    Settings* settings = new Settings();
    settings->load();
    gLinearMapping = settings->linearMapping;
    gTextureBorder = settings->textureBorder;

    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "quendar: no graphical display (DISPLAY is not set)\n");
        return 1;
    }

    // GLUT gets only an empty program name, never the process's own command line.
    char emptyName[] = "";
    char* glutArgv[] = {emptyName, nullptr};
    initGlut(1, glutArgv, GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);

    int x = centredPosition(glutGet(GLUT_SCREEN_WIDTH), WindowWidth);
    int y = centredPosition(glutGet(GLUT_SCREEN_HEIGHT), WindowHeight);
    createWindow(title, WindowWidth, WindowHeight, x, y);
    if (settings->fullScreen) enterFullScreen();

    // The application compiles display lists and uploads textures: it needs the window.
    ChessApp* app = new ChessApp(settings);
    setCurrentWindow(app);
    runMainLoop();
}
