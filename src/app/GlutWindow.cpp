#include "app/GlutWindow.h"

#include <GL/freeglut.h>
#include <cstdlib>

GlutWindow* gCurrentWindow = nullptr;

namespace {

void forwardDisplay() {
    if (gCurrentWindow) gCurrentWindow->display();
}
void forwardIdle() {
    if (gCurrentWindow) gCurrentWindow->idle();
}
void forwardReshape(int width, int height) {
    if (gCurrentWindow) gCurrentWindow->reshape(width, height);
}
void forwardKeyboard(unsigned char key, int x, int y) {
    if (gCurrentWindow) gCurrentWindow->keyboard(key, x, y);
}
void forwardMouse(int button, int state, int x, int y) {
    if (gCurrentWindow) gCurrentWindow->mouse(button, state, x, y);
}
void forwardMotion(int x, int y) {
    if (gCurrentWindow) gCurrentWindow->motion(x, y);
}
void forwardPassiveMotion(int x, int y) {
    if (gCurrentWindow) gCurrentWindow->passiveMotion(x, y);
}
void forwardEntry(int state) {
    if (gCurrentWindow) gCurrentWindow->entry(state);
}
void forwardSpecial(int key, int x, int y) {
    if (gCurrentWindow) gCurrentWindow->special(key, x, y);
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
}
void postRedisplay() {
    glutPostRedisplay();
}
