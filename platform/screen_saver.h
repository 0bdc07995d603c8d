// Whether the desktop may start its screen saver while the engine runs.
#pragma once

// Blocks (false) or allows (true) the screen saver; nothing without a display.
void hostAllowScreenSaver(bool allow);
