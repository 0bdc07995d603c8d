// Showing a requested popup menu: the frame tick's last step. The engine draws the
// menu over window 0's picture and runs it modally, as the system's popup does: while
// it is open no script runs and no frame is composed, but the window keeps receiving
// its events and the picture with the menu keeps being presented. The chosen item
// reaches window 0 as a command message; a cancelled menu sends nothing.
//
// Without a window (headless runs) nobody can answer the menu: it takes its default
// answer, cancel, and says so once on stderr.
#pragma once
#include <cstdint>

#include "platform/menu_input.h"

struct WindowRecord;

// Window 0 can show a popup menu the engine draws and runs: it has a host window (not
// headless) and a picture. In script-thread mode the popup runs on the main thread
// while the script thread waits.
bool popupWindowReady();
// The same, and the frame tick runs on the main thread: the menu bar, which follows
// the pointer every frame, needs that.
bool menuWindowReady();
// Client coordinates of window w -> its picture's.
void windowClientToPicture(const WindowRecord& w, int32_t& x, int32_t& y);

// Where a popup opens: the pointer over window 0 in its picture's coordinates (the
// last recorded position when the pointer is elsewhere or there is no window).
void popupCursorPosition(int32_t& x, int32_t& y);

// The source of pointer and key input while a popup is open (tests replace it).
using PopupInputSource = bool (*)(MenuInput& input);
extern PopupInputSource popupInputSource;

// The show command's request (script/cmd_menu.h) becomes a popup request of the popup
// set, built from the menu tree as it stands now at the pointer's position. A group
// that no longer exists, or needs more menus than a set holds, shows nothing.
// runPopupMenuRequest (present_steps.h) takes it up, then runs the popup request.
void takeMenuShowRequest();
