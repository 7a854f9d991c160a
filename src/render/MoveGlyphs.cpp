// Provisional: replaced by the generated glyph table.
#include "render/InfoPanel.h"

const unsigned char moveGlyphs[GlyphCount][24] = {};
