// The controls' text at two and three times its size: bitmaps rendered from an outline font,
// generated into LargeFonts.cpp by tools/assets/make_large_text.py.
#pragma once

struct LargeGlyph {
    // Where the bitmap's lower left corner lies from the pen, as glBitmap takes them.
    signed char xorig, yorig;
    unsigned char width, height;
    // How far the outline font moves the pen, in pixels.
    float advance;
    // The first byte of the bitmap in the face's bits: rows bottom first, whole bytes a row.
    unsigned short offset;
};

struct LargeFace {
    const LargeGlyph* glyphs; // printable ASCII, from the space
    const unsigned char* bits;
};

constexpr int LargeFaceFirst = 32;
constexpr int LargeFaceLast = 126;

// The face of the `pixelSize`-pixel text (10 or 12) at `scale` (2 or 3), or null.
const LargeFace* largeFace(int pixelSize, int scale);
