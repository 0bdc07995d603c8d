// Window 0's engine-drawn menu bar.
#include "present/menu_bar.h"

#include <algorithm>
#include <cstring>

#include "engine/report.h"
#include "platform/menu_input.h"
#include "present/menu_build.h"
#include "present/menu_draw.h"
#include "present/menu_popup_run.h"
#include "present/present_steps.h"
#include "present/window_procedure.h"
#include "present/window_record.h"
#include "script/cmd_menu.h"

// The one bar state: updateMenuStrip steps it every frame, and it is reset to its defaults
// whenever the bar has no menus or the window is not ready, and by releaseMenuBar.
MenuBarState menuBarState;

namespace {
constexpr int messageNoMenu = 101250;

// The rows under the bar as they were before it was drawn this frame.
PixelBuffer underBar;
// Set only when the bar was drawn over the picture; restoreMenuBarArea clears it before copying
// underBar back, so the saved rows are put back at most once per drawing.
bool barDrawn = false;

// Without a measuring function every text counts as 0 pixels, so each item is only its padding
// wide.
int32_t pixelsOf(const std::string& sjis, MenuTextWidth measure) { return measure ? measure(sjis) : 0; }

// The bar shows only the label: text after a tab (the shortcut) is left out of the width, and a
// separator is padding alone (16 pixels with the padding of 8).
int32_t itemWidth(const MenuEntry& e, MenuTextWidth measure)
{
    if (e.separator)
        return 2 * menuBarPadding;
    std::string label, shortcut;
    splitMenuCaption(e.caption, label, shortcut);
    return pixelsOf(label, measure) + 2 * menuBarPadding;
}
}  // namespace

int32_t menuBarHeight() { return menuMetrics.itemHeight + 2; }

void menuBarItemSpan(const MenuSet& set, int item, MenuTextWidth measure, int32_t& left, int32_t& right)
{
    // Items start at x = 2 and each one's left is the previous one's right; e.g. item widths 40
    // and 16 give item 1 the span 42..58. An item past the end gets the last item's span, and an
    // empty set gives 2..2.
    left = right = 2;
    if (set.menus.empty())
        return;
    const auto& entries = set.menus[0].entries;
    for (int i = 0; i <= item && size_t(i) < entries.size(); ++i) {
        left = right;
        right = left + itemWidth(entries[size_t(i)], measure);
    }
}

MenuBarAction menuBarStep(MenuBarState& s, const MenuSet& set, bool pointerKnown, int32_t x, int32_t y,
                          bool buttonDown, int32_t pictureWidth, MenuTextWidth measure)
{
    MenuBarAction action;
    // A press counts only on the frame the button goes from up to down, so holding it does not
    // repeat the action; buttonWasDown is kept up to date even while the bar is hidden.
    bool pressed = buttonDown && !s.buttonWasDown;
    s.buttonWasDown = buttonDown;
    // The bar shows only while the pointer is inside the top strip of menuBarHeight rows and
    // within the picture's width, and the root menu has items.
    s.shown = pointerKnown && !set.menus.empty() && !set.menus[0].entries.empty() && y >= 0 &&
              y < menuBarHeight() && x >= 0 && x < pictureWidth;
    s.hot = -1;
    if (!s.shown)
        return action;
    const auto& entries = set.menus[0].entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        int32_t left = 0, right = 0;
        menuBarItemSpan(set, int(i), measure, left, right);
        // The first item whose span holds x wins; separators and disabled items are never lit and
        // never act.
        if (x >= left && x < right && !entries[i].separator && !entries[i].disabled) {
            s.hot = int(i);
            // A submenu opens as a popup at the item's left edge, just below the bar.
            if (pressed && entries[i].submenu >= 0) {
                action.kind = MenuBarAction::openMenu;
                action.menu = entries[i].submenu;
                action.x = left;
                action.y = menuBarHeight();
            } else if (pressed) {
                action.kind = MenuBarAction::command;
                action.commandId = entries[i].commandId;
            }
            break;
        }
    }
    return action;
}

int attachWindowMenu(const char* name)
{
    MenuSet& set = menuSets[menuSetBar];
    // A null or empty name clears set 0 and is not an error.
    if (!name || !*name) {
        clearMenuSet(set);
        return 0;
    }
    const ObjectNode* group = findMenuGroup(name);
    if (!group) {
        reportAt(messageNoMenu, 1, {name});
        return -1;
    }
    // With popupRoot false the group's items go straight into menu 0, which is the bar's row.
    if (buildMenuSet(set, group, false) != 0)
        return -1;
    // The system menu's window-size reset has no host menu to live in: the bar ends
    // with it, after a separator.
    MenuEntry gap, reset;
    gap.separator = 1;
    reset.caption = "ウィンドウサイズ初期化";
    reset.commandId = int32_t(windowSizeResetCommand);
    set.menus[0].entries.push_back(gap);
    set.menus[0].entries.push_back(reset);
    return 0;
}

// The menu-strip step of the frame tick (after pacing, before presenting).
void updateMenuStrip()
{
    const MenuSet& set = menuSets[menuSetBar];
    // Dropping the state and the saved rows here means a bar that comes back later starts unlit
    // and allocates its rows again.
    if (set.menus.empty() || !menuWindowReady()) {
        menuBarState = MenuBarState{};
        releaseMenuBar();
        return;
    }
    WindowRecord& w = windowRecords[0];
    int32_t x = 0, y = 0;
    // The host gives client coordinates; mapping them to picture coordinates makes the hit test
    // match the bar drawn into the picture.
    bool known = hostPointerPosition(w.window, x, y);
    if (known)
        windowClientToPicture(w, x, y);
    PixelBuffer& picture = *w.shownLayerSet->pixels;
    MenuBarAction action =
        menuBarStep(menuBarState, set, known, x, y, hostPointerButtonDown(), picture.width, menuTextWidth);
    if (menuBarState.shown) {
        // Clipped so a picture shorter than the bar is not read or written past its last row.
        int32_t rows = std::min(menuBarHeight(), picture.height);
        // The saved rows are kept from frame to frame while the size stays.
        bool sized = underBar.bytes && underBar.width == picture.width && underBar.height == rows;
        // If the saved rows cannot be allocated, the bar is not drawn this frame, so nothing is
        // covered that could not be put back.
        if (sized || pixelBufferAllocate(underBar, picture.width, rows) == 0) {
            // The top rows are copied as one block of width * 4 bytes per row; e.g. width 640 and
            // 20 rows copy 51200 bytes.
            std::memcpy(underBar.bytes, picture.bytes, size_t(picture.width) * 4 * size_t(rows));
            drawMenuBar(picture, set, menuBarState, menuFont());
            // The bounds are inclusive, so rows 0..rows-1 across the full width are reported as
            // changed.
            pictureMarkChanged(*w.shownLayerSet, 0, 0, picture.width - 1, rows - 1);
            barDrawn = true;
        }
    }
    // The action is carried out after drawing; a submenu becomes a popup of set 0 at the place
    // menuBarStep gave.
    if (action.kind == MenuBarAction::openMenu)
        requestPopupMenu(menuSetBar, action.x, action.y, action.menu);
    else if (action.kind == MenuBarAction::command)
        handleWindowCommand(0, uint32_t(action.commandId));
}

void restoreMenuBarArea()
{
    if (!barDrawn)
        return;
    barDrawn = false;
    WindowRecord& w = windowRecords[0];
    // The rows go back only while the picture is still as wide as when they were saved; otherwise
    // they are left unused.
    if (w.shownLayerSet && w.shownLayerSet->pixels && w.shownLayerSet->pixels->width == underBar.width) {
        PixelBuffer& picture = *w.shownLayerSet->pixels;
        int32_t rows = std::min(underBar.height, picture.height);
        std::memcpy(picture.bytes, underBar.bytes, size_t(picture.width) * 4 * size_t(rows));
        pictureMarkChanged(*w.shownLayerSet, 0, 0, picture.width - 1, rows - 1);
    }
}

// Frees the saved rows and resets the state, so the next drawing allocates again and nothing is
// restored.
void releaseMenuBar()
{
    barDrawn = false;
    pixelBufferFree(underBar);
    menuBarState = MenuBarState{};
}
