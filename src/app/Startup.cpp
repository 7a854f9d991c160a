#include "app/Startup.h"

#include "app/GlutWindow.h"
#include "app/WindowIdentity.h"
#include "config/Settings.h"

#include <GL/freeglut.h>
#include <cstdio>

void openProgramWindow(const Settings& settings) {
    char title[256];
    std::snprintf(title, sizeof title, "Tabbin's Chinese Chess (OpenGL Edition) v%1.2f",
                  ProgramVersion);

    char emptyName[] = "";
    char* glutArgv[] = {emptyName, nullptr};
    initGlut(1, glutArgv, GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);

    int x = centredPosition(glutGet(GLUT_SCREEN_WIDTH), WindowWidth);
    int y = centredPosition(glutGet(GLUT_SCREEN_HEIGHT), WindowHeight);
    createWindow(title, WindowWidth, WindowHeight, x, y);
    identifyWindow();
    if (settings.fullScreen) enterFullScreen();
}
