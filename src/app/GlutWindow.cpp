#include "app/GlutWindow.h"

#include "app/Clock.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>

GlutWindow* gCurrentWindow = nullptr;

namespace {

long long swaps = 0;
// QUENDAR_LOG_SWAPS set: every buffer swap is reported on standard error (for tests that
// count the frames drawn).
const bool logSwaps = std::getenv("QUENDAR_LOG_SWAPS") != nullptr;

// Runs one callback of the current window, then lets it plan what comes next.
template <class Call> void forward(Call call) {
    if (!gCurrentWindow) return;
    call(gCurrentWindow);
    gCurrentWindow->afterEvent();
}

void forwardDisplay() {
    forward([](GlutWindow* w) { w->display(); });
}
void forwardIdle() {
    forward([](GlutWindow* w) { w->idle(); });
}
void forwardReshape(int width, int height) {
    forward([=](GlutWindow* w) { w->reshape(width, height); });
}
void forwardKeyboard(unsigned char key, int x, int y) {
    forward([=](GlutWindow* w) { w->keyboard(key, x, y); });
}
void forwardMouse(int button, int state, int x, int y) {
    forward([=](GlutWindow* w) { w->mouse(button, state, x, y); });
}
void forwardMotion(int x, int y) {
    forward([=](GlutWindow* w) { w->motion(x, y); });
}
void forwardPassiveMotion(int x, int y) {
    forward([=](GlutWindow* w) { w->passiveMotion(x, y); });
}
void forwardEntry(int state) {
    forward([=](GlutWindow* w) { w->entry(state); });
}
void forwardSpecial(int key, int x, int y) {
    forward([=](GlutWindow* w) { w->special(key, x, y); });
}
void forwardTimer(int value) {
    forward([=](GlutWindow* w) { w->timer(value); });
}

} // namespace

void initGlut(int argc, char** argv, unsigned int displayMode) {
    glutInit(&argc, argv);
    glutInitDisplayMode(displayMode);
}

void createWindow(const char* title, int width, int height, int x, int y) {
    glutInitWindowSize(width, height);
    glutInitWindowPosition(x, y);
    glutCreateWindow(title);
    glutDisplayFunc(forwardDisplay);
    glutIdleFunc(forwardIdle);
    glutReshapeFunc(forwardReshape);
    glutKeyboardFunc(forwardKeyboard);
    glutMouseFunc(forwardMouse);
    glutMotionFunc(forwardMotion);
    glutPassiveMotionFunc(forwardPassiveMotion);
    glutEntryFunc(forwardEntry);
    glutSpecialFunc(forwardSpecial);
}

void setCurrentWindow(GlutWindow* window) {
    gCurrentWindow = window;
}

void runMainLoop() {
    glutMainLoop();
    std::exit(0); // freeglut's loop does not return in the default mode
}

void enterFullScreen() {
    glutFullScreen();
}
void swapBuffers() {
    glutSwapBuffers();
    ++swaps;
    if (logSwaps) {
        const long long ms = steadyNanos() / 1'000'000;
        std::fprintf(stderr, "swap %lld %lld\n", swaps, ms);
    }
}
void postRedisplay() {
    glutPostRedisplay();
}

void setIdleEnabled(bool enabled) {
    glutIdleFunc(enabled ? forwardIdle : nullptr);
}

void startTimer(unsigned int milliseconds, int value) {
    glutTimerFunc(milliseconds, forwardTimer, value);
}

void processWindowEvents() {
    glutMainLoopEvent();
}

long long swapCount() {
    return swaps;
}
