// The popup menu the engine runs itself: where its menus sit, which item is lit, and
// what the pointer and the keys do to it, as the system's popup menus behave.
//
// The open menus form a stack: level 0 is the popup, each further level a submenu
// opened from the lit item of the level below it. Positions are in the picture's
// coordinates; every menu is kept inside the area (the window's picture) when it fits.
//
// Pointer: moving lights the enabled item under it and opens its submenu; a click
// outside every menu cancels; releasing the button over an enabled item chooses it,
// once a button went down while the menu was open or the pointer went over an item
// (so the release of the click that opened the menu chooses nothing). Keys: up and
// down step over separators and disabled items (wrapping), right and Enter open a
// submenu, left closes one, Enter chooses, Escape cancels.
#pragma once
#include <cstdint>
#include <string>

#include "platform/menu_input.h"
#include "present/menu_set.h"

// Sizes of the parts of a menu, in pixels.
struct MenuMetrics {
    int32_t border = 2;           // frame and padding around the items
    int32_t itemHeight = 20;
    int32_t separatorHeight = 9;
    int32_t checkColumn = 22;     // left of the caption: the check mark
    int32_t arrowColumn = 22;     // right of the caption: the submenu arrow
    int32_t shortcutGap = 24;     // between a caption and its shortcut text (after a tab)
    int32_t minimumWidth = 80;
};
extern const MenuMetrics menuMetrics;

// The width of a caption's parts (CP932): the text before a tab and the text after it.
using MenuTextWidth = int32_t (*)(const std::string& sjisText);

// A caption as it is shown: the '&' marks go ("&&" shows one '&'), and the part
// after a tab is the shortcut text drawn at the right.
void splitMenuCaption(const std::string& caption, std::string& label, std::string& shortcut);

struct OpenMenu {
    int menu = 0;                // index in the set
    int32_t x = 0, y = 0, width = 0, height = 0;
    int highlighted = -1;        // entry index, or -1
};

struct PopupMenuState {
    const MenuSet* set = nullptr;
    MenuTextWidth measure = nullptr;
    int32_t areaWidth = 0, areaHeight = 0;
    OpenMenu levels[menusPerSet];
    int depth = 0;               // open levels
    bool pressed = false;        // a button went down while open
    bool overItem = false;       // the pointer went over an item
    bool finished = false;
    bool chosen = false;         // finished by choosing (else cancelled)
    int32_t chosenId = 0;
};

// Opens menu `menu` of set at (x, y) inside an area of the given size. -1 when the
// set has no such menu.
int popupOpen(PopupMenuState& state, const MenuSet& set, int menu, int32_t x, int32_t y, int32_t areaWidth,
              int32_t areaHeight, MenuTextWidth measure);
// One input, with pointer positions in the picture's coordinates.
void popupFeed(PopupMenuState& state, const MenuInput& input);

// The top of entry `entry` of an open menu, and its height.
int32_t popupEntryTop(const PopupMenuState& state, const OpenMenu& open, int entry);
int32_t popupEntryHeight(const MenuEntry& entry);
// The entries of an open menu.
const MenuList& popupMenuList(const PopupMenuState& state, const OpenMenu& open);
