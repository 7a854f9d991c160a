// Bitmap text through GLUT's fonts, drawn at window-pixel positions.
#pragma once

// A GLUT bitmap font handle (GLUT_BITMAP_HELVETICA_12 and the like).
using BitmapFont = void*;

// Draws `text` in `font` with its base line starting at (x, y); set the colour first.
void drawText(BitmapFont font, int x, int y, const char* text);
// Width of `text` in pixels in `font`.
int textWidth(BitmapFont font, const char* text);
