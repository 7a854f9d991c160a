// Program entry: settings, window, the application object, then the GLUT loop.
#include "app/GlutWindow.h"
#include "app/Settings.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Shown until the game itself is built: a cleared window.
class BlankWindow : public GlutWindow {
  public:
    void display() override {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        swapBuffers();
    }
    void keyboard(unsigned char key, int, int) override {
        if (key == 'q' || key == 'Q') std::exit(0);
    }
};

} // namespace

int main(int, char**) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    char title[256];
    std::snprintf(title, sizeof title, "Tabbin's Chinese Chess (OpenGL Edition) v%1.2f",
                  ProgramVersion);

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

    GlutWindow* app = new BlankWindow();
    setCurrentWindow(app);
    runMainLoop();
}
