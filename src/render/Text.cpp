#include "render/Text.h"

#include "render/LargeFonts.h"
#include "render/OverlayScale.h"

#include <GL/freeglut.h>

namespace {

// The pixel size of a GLUT face, which picks its large twin.
int pixelSize(BitmapFont font) {
    if (font == GLUT_BITMAP_HELVETICA_10) return 10;
    if (font == GLUT_BITMAP_HELVETICA_12) return 12;
    return 0;
}

// Draws the text from the large face: each character keeps its place in the small face's
// layout (scale times the small advance), so widths measured in the controls' units hold.
void drawLarge(BitmapFont font, const LargeFace& face, int scale, const char* text) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const char* c = text; *c; ++c) {
        const int code = static_cast<unsigned char>(*c);
        const float cell = float(scale * glutBitmapWidth(font, code));
        if (code < LargeFaceFirst || code > LargeFaceLast) {
            glBitmap(0, 0, 0, 0, cell, 0, nullptr);
            continue;
        }
        const LargeGlyph& g = face.glyphs[code - LargeFaceFirst];
        // Centred in the small face's cell: the outline font's widths differ a little.
        const float centre = (cell - g.advance) / 2;
        glBitmap(g.width, g.height, float(g.xorig) - centre, float(g.yorig), cell, 0,
                 face.bits + g.offset);
    }
}

} // namespace

void drawText(BitmapFont font, int x, int y, const char* text) {
    // The colour must already be set: OpenGL fixes it with the raster position.
    glRasterPos2i(x, y);
    const int scale = overlayScale();
    if (scale > 1) {
        if (const LargeFace* face = largeFace(pixelSize(font), scale)) {
            drawLarge(font, *face, scale, text);
            return;
        }
    }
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
