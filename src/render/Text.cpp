#include "render/Text.h"

#include <GL/freeglut.h>

void* gCurrentFont = GLUT_BITMAP_8_BY_13;

void setFont(void* font) {
    gCurrentFont = font;
}

void drawText(int x, int y, const char* text) {
    // The colour must already be set: OpenGL fixes it with the raster position.
    glRasterPos2i(x, y);
    for (const char* c = text; *c; ++c)
        glutBitmapCharacter(gCurrentFont, static_cast<unsigned char>(*c));
}

int textWidth(const char* text) {
    int width = 0;
    for (const char* c = text; *c; ++c)
        width += glutBitmapWidth(gCurrentFont, static_cast<unsigned char>(*c));
    return width;
}
