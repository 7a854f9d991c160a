// What tells the desktop which program a window belongs to: the window class that links it to
// the menu entry (docks and window switchers group and name windows by it), the process that
// owns it, and the game's icon.
#pragma once

// The class res_name / res_class of the game's window; the menu entry's StartupWMClass.
constexpr const char* WindowClassName = "quendar";
constexpr const char* WindowClass = "Quendar";

// Sets WM_CLASS, _NET_WM_PID, WM_CLIENT_MACHINE and _NET_WM_ICON on the window of the current
// OpenGL context. The icon comes from the installed icon pictures (<prefix>/share/icons/
// hicolor/NxN/apps/quendar.png beside the data folder) or, in a build tree, from "icons/
// quendar-N.png" in the working folder; sizes whose picture is missing are left out.
void identifyWindow();
