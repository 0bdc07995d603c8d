// Menu sets: the menus the engine shows, built from groups of the menu tree. Set 0 is
// the window menu bar, set 2 the popup menu; each holds at most menusPerSet menus and
// menu 0 is its root. The popup's root has one item, "MENUSET", whose submenu is what
// the player sees.
//
// Also the popup request that the menu-show command leaves for the frame tick: which
// set, and where (window 0's picture coordinates).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int menuSetCount = 3;
constexpr int menuSetBar = 0;
constexpr int menuSetPopup = 2;
constexpr int menusPerSet = 128;

struct MenuEntry {
    std::string caption;     // CP932; empty for a separator
    int32_t commandId = 0;   // sent with the command message when chosen
    uint8_t separator = 0;
    uint8_t disabled = 0;    // drawn grey, cannot be chosen
    uint8_t checked = 0;     // drawn with a check mark
    int16_t submenu = -1;    // menu index in the set, or -1
};

struct MenuList {
    std::vector<MenuEntry> entries;
};

struct MenuSet {
    std::vector<MenuList> menus;  // empty: no menu; menus[0] is the root
};

extern MenuSet menuSets[menuSetCount];

// Destroys the menus of a set (it then has none).
void clearMenuSet(MenuSet& set);
// Adds an empty menu; its index, or -1 when the set already holds menusPerSet.
int addMenu(MenuSet& set);

struct PopupMenuRequest {
    bool pending = false;
    int set = menuSetPopup;
    int menu = -1;         // the menu to show; -1: the submenu of the root's first item
    int32_t x = 0, y = 0;  // window 0's picture coordinates
};
extern PopupMenuRequest popupMenuRequest;

// Asks the frame tick to show a menu of set at (x, y): by default the popup under the
// root's first item.
void requestPopupMenu(int set, int32_t x, int32_t y, int menu = -1);
// Forgets every set and the request (shutdown, tests).
void resetMenuSets();
