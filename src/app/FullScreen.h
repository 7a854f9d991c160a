// Full screen for the game's window, set rather than toggled: each call says which state it
// wants, so keys pressed in quick succession (a held F11 repeats) leave the window as the
// setting says.
#pragma once

// Fills the screen with the window of the current OpenGL context (on) or brings it back to
// normalWidth x normalHeight, centred on the screen (off). A window manager that offers
// _NET_WM_STATE_FULLSCREEN is asked for it (it keeps its panels and restores the window);
// without one the window is moved and sized over the whole screen itself. The requests go to
// the X server at once, in the order of the calls.
void setFullScreen(bool on, int normalWidth, int normalHeight);
