// How dense the screen's pixels are, as the desktop says.
#pragma once

// The screen's dots per inch: the desktop's Xft.dpi setting when it has one (the value the
// desktop's own programs size their text by), else from the screen's size in millimetres as
// the X server reports it; 96 when neither is known.
int screenDotsPerInch();

// The Xft.dpi value of an X resource text ("Xft.dpi:\t192\n..."), or 0 when it has none.
int xftDotsPerInch(const char* resources);
