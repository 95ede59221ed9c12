#pragma once

// Whether the window can reach a display before the window system's plug-in
// is loaded: without one the plug-in ends the program with an abort.

#include <string>

// Empty when a display may be there; otherwise what is missing, said for a
// user. Looks at DISPLAY and WAYLAND_DISPLAY; an X display on this machine
// (":0", "unix:1.0") is tried through its local socket; a display on another
// machine, or a platform chosen by the user, is left to the window system.
std::string MissingDisplay(bool platformChosen);
