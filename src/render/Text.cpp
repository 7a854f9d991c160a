#include "render/Text.h"

#include <GL/freeglut.h>

void drawText(BitmapFont font, int x, int y, const char* text) {
    // The colour must already be set: OpenGL fixes it with the raster position.
    glRasterPos2i(x, y);
    for (const char* c = text; *c; ++c) glutBitmapCharacter(font, static_cast<unsigned char>(*c));
}

int textWidth(BitmapFont font, const char* text) {
    int width = 0;
    for (const char* c = text; *c; ++c)
        width += glutBitmapWidth(font, static_cast<unsigned char>(*c));
    return width;
}

void drawLabel(BitmapFont font, int x, int y, const char* text, bool lit) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (lit)
        glColor3f(1, 1, 1);
    else
        glColor3f(0.8f, 0.8f, 0.8f);
    drawText(font, x, y, text);
}
