// The main window's notification-area (tray) icon. SDL2 gives no access to a
// notification area, so nothing appears on the desktop: the engine keeps the icon's
// state as the command leaves it (added or not, tool tip, the 16 x 16 picture or the
// application icon, the name of the pop-up menu, menu set 2) for the scripts' queries
// and for a host port that has a notification area. The icon goes when the main
// window is destroyed.
#pragma once
#include <cstdint>

#include "present/window_commands.h"
#include "present/window_record.h"

constexpr int trayIconId = 123;          // the icon's identifier
constexpr int trayIconSize = 16;         // icon pictures are 16 x 16
constexpr int trayToolTipCapacity = 128;  // bytes with the terminator

struct TrayIconState {
    uint8_t added = 0;
    char toolTip[trayToolTipCapacity] = {};  // CP932
    uint8_t applicationIcon = 1;             // 1: the default application icon
    uint32_t pixels[trayIconSize * trayIconSize] = {};  // the layer's picture, alpha forced to 255
    char menuName[windowMenuNameCapacity] = {};  // the pop-up menu (menu set 2); empty for none
};

extern TrayIconState trayIcon;

// The tray icon command (slot 100): argument 1 = 1 adds or updates the icon, any
// other value removes it; 2 the tool tip; 3 the layer whose picture is the icon (not
// 16 x 16: the size box and the application icon; not found: the command does
// nothing); 4 the pop-up menu's name. Returns 0.
int trayIconCommand(const WindowCommandArgs& args);

// The main window is destroyed: the icon goes with it.
void removeTrayIcon();
