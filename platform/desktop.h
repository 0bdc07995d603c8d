// The pointer on the desktop (for the watched handler loop's corner escape) and the
// processor count.
#pragma once

// The pointer position in desktop coordinates and the desktop size; -1 when unknown
// (no video system, as in headless runs).
int desktopCursor(int& x, int& y, int& width, int& height);
// The number of processors (at least 1).
int processorCount();
