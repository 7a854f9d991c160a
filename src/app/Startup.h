// The start-up steps the program and the render benchmark share.
#pragma once

class Settings;

// Initialises GLUT (with an empty program name, never the process's command line) and opens
// the program's window with its title and version, centred on the screen and in full screen
// when the settings ask for it.
// On a dense screen the window opens (and comes back from full screen) two or three times as
// big, so that the game is as large on the screen as on a common one.
void openProgramWindow(const Settings& settings);

// The window's size when it is not in full screen: 640 x 480 times the screen's density scale.
int normalWindowWidth();
int normalWindowHeight();
