// The translucent black box behind the overlay's widgets and texts.
#pragma once

#include <GL/gl.h>

// Fills the rectangle between two corners (overlay pixels) with black at `alpha`, unlit and
// without depth test; blending is switched off again afterwards.
inline void drawShadedBox(int x0, int y0, int x1, int y1, float alpha = 0.5f) {
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, alpha);
    glRecti(x0, y0, x1, y1);
    glDisable(GL_BLEND);
}
