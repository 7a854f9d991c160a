#include "ui/StatusLine.h"

#include "app/GlutWindow.h"
#include "render/OverlayScale.h"
#include "render/Text.h"
#include "ui/InfoPanel.h"

#include <GL/freeglut.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    // Plain text in the bitmap font; the characters of the move notation (a hint's move)
    // from the move glyphs, one baseline for both.
    int x = 10;
    char run[TextSize];
    int runLength = 0;
    auto flushRun = [&] {
        run[runLength] = 0;
        drawText(GLUT_BITMAP_HELVETICA_12, x, 10, run);
        x += textWidth(GLUT_BITMAP_HELVETICA_12, run);
        runLength = 0;
    };
    for (const char* p = text; *p;) {
        const int glyph = (*p & 0x80) ? moveGlyphAt(p) : -1;
        if (glyph < 0) {
            run[runLength++] = *p++;
            continue;
        }
        if (runLength > 0) flushRun();
        glRasterPos2i(x, 9);
        drawMoveGlyph(glyph);
        x += GlyphAdvance + 1;
        p += std::strlen(moveGlyphText[glyph]);
    }
    if (runLength > 0) flushRun();
}

void StatusLine::flash() {
    glEnable(GL_SCISSOR_TEST);
    const int scale = overlayScale();
    glScissor(0, 0, StripWidth * scale, StripHeight * scale);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    draw();
    swapBuffers();
    glDisable(GL_SCISSOR_TEST);
}
