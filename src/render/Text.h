// Bitmap text through GLUT's fonts, drawn at window-pixel positions.
#pragma once

// The current GLUT bitmap font handle; callers select theirs before drawing or measuring.
extern void* gCurrentFont;

void setFont(void* font);
// Draws `text` with its base line starting at (x, y); set the colour first.
void drawText(int x, int y, const char* text);
// Width of `text` in pixels in the current font.
int textWidth(const char* text);
