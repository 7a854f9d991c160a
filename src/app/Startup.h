// The start-up steps the program and the render benchmark share.
#pragma once

class Settings;

// Initialises GLUT (with an empty program name, never the process's command line) and opens
// the program's window with its title and version, centred on the screen and in full screen
// when the settings ask for it.
void openProgramWindow(const Settings& settings);
