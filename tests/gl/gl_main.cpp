// The GL tests share one real GLUT window (and so one OpenGL context) for the whole run.
#include "app/GlutWindow.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    char name[] = "gl_tests";
    char* glutArgv[] = {name, nullptr};
    initGlut(1, glutArgv, GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    createWindow("gl_tests", WindowWidth, WindowHeight, 0, 0);
    // Let the window appear on the screen.
    for (int i = 0; i < 20; ++i) {
        glutMainLoopEvent();
        usleep(10000);
    }
    return RUN_ALL_TESTS();
}
