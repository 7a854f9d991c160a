// Bitmap text through GLUT's fonts, drawn at window-pixel positions.
#pragma once

// A GLUT bitmap font handle (GLUT_BITMAP_HELVETICA_12 and the like).
using BitmapFont = void*;

// Draws `text` in `font` with its base line starting at (x, y); set the colour first.
void drawText(BitmapFont font, int x, int y, const char* text);
// A widget's label over the window: lighting and depth test off, white while `lit` (the
// pointer is on the widget), light grey otherwise.
void drawLabel(BitmapFont font, int x, int y, const char* text, bool lit);
// Width of `text` in pixels in `font`.
int textWidth(BitmapFont font, const char* text);
