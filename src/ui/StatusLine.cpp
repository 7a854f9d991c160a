#include "ui/StatusLine.h"

#include "app/GlutWindow.h"
#include "render/Text.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>

namespace {
// The strip that flash() repaints: the bottom rows of the leftmost 640 columns.
constexpr int StripWidth = 640;
constexpr int StripHeight = 20;
} // namespace

StatusLine::StatusLine() : text() {}

namespace {

// QUENDAR_LOG_MESSAGES set: every new message is also written to standard error, one line
// each (the end-to-end tests read what the status line says from there).
const bool logMessages = std::getenv("QUENDAR_LOG_MESSAGES") != nullptr;

} // namespace

void StatusLine::setText(const char* message) {
    std::snprintf(text, sizeof text, "%s", message);
    if (logMessages) std::fprintf(stderr, "message: %s\n", text);
}

void StatusLine::draw() {
    // Bitmap text takes its colour from the raster position, so lighting must be off.
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    drawText(GLUT_BITMAP_HELVETICA_12, 10, 10, text);
}

void StatusLine::flash() {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, StripWidth, StripHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    draw();
    swapBuffers();
    glDisable(GL_SCISSOR_TEST);
}
