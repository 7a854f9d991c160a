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
