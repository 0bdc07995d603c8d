// The modal loop of a popup menu over window 0's picture.
#include "present/menu_popup_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/video.h"
#include "platform/window.h"
#include "present/display_geometry.h"
#include "present/menu_bar.h"
#include "present/menu_build.h"
#include "present/menu_draw.h"
#include "present/menu_popup.h"
#include "present/menu_set.h"
#include "present/present_steps.h"
#include "present/presenter.h"
#include "present/window_procedure.h"
#include "present/window_record.h"
#include "present/window_thread.h"
#include "script/cmd_menu.h"

PopupInputSource popupInputSource = hostTakeMenuInput;

namespace {
constexpr uint32_t loopPauseMillis = 10;
bool unansweredSaid = false;

}  // namespace

void windowClientToPicture(const WindowRecord& w, int32_t& x, int32_t& y)
{
    const DisplayGeometry& g = displayGeometry;
    x -= g.pictureOffsetX;
    y -= g.pictureOffsetY;
    if (g.drawWidth > 0 && g.drawHeight > 0 && (g.drawWidth != w.width || g.drawHeight != w.height)) {
        x = int32_t(int64_t(x) * w.width / g.drawWidth);
        y = int32_t(int64_t(y) * w.height / g.drawHeight);
    } else if (w.shownLayerSet) {
        x -= int32_t(w.shownLayerSet->x);
        y -= int32_t(w.shownLayerSet->y);
    }
}

bool popupWindowReady()
{
    const WindowRecord& w = windowRecords[0];
    return !videoIsHeadless() && windowExists[0] == 1 && w.window && w.shownLayerSet && w.shownLayerSet->pixels &&
           w.shownLayerSet->pixels->bytes;
}

bool menuWindowReady() { return popupWindowReady() && !scriptThreadMode; }

namespace {

void sayUnanswered()
{
    if (unansweredSaid)
        return;
    unansweredSaid = true;
    std::fprintf(stderr, "movane: a popup menu cannot be answered without a window; it takes its default answer "
                         "(cancel)\n");
    std::fflush(stderr);
}

// Copies the rectangle a (clipped) from one picture into another of the same size.
void copyArea(PixelBuffer& to, const PixelBuffer& from, const MenuArea& a)
{
    int32_t left = std::max(a.left, 0), right = std::min(a.right, to.width);
    for (int32_t y = std::max(a.top, 0); y < std::min(a.bottom, to.height); ++y)
        if (right > left)
            std::memcpy(to.row(y) + left, from.row(y) + left, size_t(right - left) * 4);
}

MenuArea unite(const MenuArea& a, const MenuArea& b)
{
    if (a.right <= a.left)
        return b;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void present(WindowRecord& w, const MenuArea& changed)
{
    if (!w.shownLayerSet)
        return;
    pictureMarkChanged(*w.shownLayerSet, changed.left, changed.top, changed.right - 1, changed.bottom - 1);
    presentWindow(w);
    // In script-thread mode the menu runs on the main thread, which puts pictures on
    // the host windows itself.
    if (scriptThreadMode)
        flushPresentedWindows();
    pictureClearChange(*w.shownLayerSet);
}

// Takes the waiting input; other events go through the ordinary pump (the window
// keeps being handled). A quit request ends the menu and is posted again for the
// main loop.
void takeEvents(PopupMenuState& state, const WindowRecord& w)
{
    MenuInput in;
    uint32_t ownId = hostWindowId(w.window);
    while (!state.finished && popupInputSource(in)) {
        bool pointer = in.kind == MenuInputKind::pointerMove || in.kind == MenuInputKind::pointerDown ||
                       in.kind == MenuInputKind::pointerUp;
        // Positions over another window (a sub window) mean nothing here.
        if (pointer && in.windowId != 0 && in.windowId != ownId)
            continue;
        if (pointer)
            windowClientToPicture(w, in.x, in.y);
        popupFeed(state, in);
    }
    while (!state.finished && eventPumpPending()) {
        if (eventPumpTake() == pumpQuit) {
            eventPumpPostQuit();
            state.finished = true;
        }
    }
    // A stop, or the window gone (closed by its close box): nobody answers any more.
    if (stopFlag.load() || windowExists[0] != 1)
        state.finished = true;
}

// Runs the menu until it is answered. True when an item was chosen.
bool runModal(WindowRecord& w, const MenuSet& set, int menu, int32_t x, int32_t y, int32_t& chosenId)
{
    PixelBuffer& picture = *w.shownLayerSet->pixels;
    PixelBuffer saved;
    if (pixelBufferAllocate(saved, picture.width, picture.height) != 0)
        return false;
    std::memcpy(saved.bytes, picture.bytes, pixelBufferBytes(picture.width, picture.height));
    PopupMenuState state;
    popupOpen(state, set, menu, x, y, picture.width, picture.height, menuTextWidth);
    HostFont* font = menuFont();
    MenuArea drawn{};
    while (!state.finished) {
        MenuArea now = popupMenuArea(state);
        copyArea(picture, saved, drawn);
        drawPopupMenus(picture, state, font);
        present(w, unite(drawn, now));
        drawn = now;
        clockSleepMillis(loopPauseMillis);
        takeEvents(state, w);
    }
    copyArea(picture, saved, drawn);
    present(w, drawn);
    pixelBufferFree(saved);
    chosenId = state.chosenId;
    return state.chosen;
}
}  // namespace

void popupCursorPosition(int32_t& x, int32_t& y)
{
    const WindowRecord& w = windowRecords[0];
    x = w.mouseX;
    y = w.mouseY;
    int32_t cx = 0, cy = 0;
    if (windowExists[0] == 1 && hostPointerPosition(w.window, cx, cy)) {
        windowClientToPicture(w, cx, cy);
        x = cx;
        y = cy;
    }
}

namespace {
void showRequestedPopup()
{
    if (!popupMenuRequest.pending)
        return;
    popupMenuRequest.pending = false;
    const MenuSet& set = menuSets[popupMenuRequest.set];
    int menu = popupMenuRequest.menu;
    if (menu < 0) {
        // The popup is the submenu of the root's first item.
        if (set.menus.empty() || set.menus[0].entries.empty())
            return;
        menu = set.menus[0].entries[0].submenu;
    }
    if (menu < 0 || size_t(menu) >= set.menus.size() || set.menus[size_t(menu)].entries.empty())
        return;
    WindowRecord& w = windowRecords[0];
    if (!popupWindowReady()) {
        sayUnanswered();
        return;
    }
    int32_t chosenId = 0;
    if (runModal(w, set, menu, popupMenuRequest.x, popupMenuRequest.y, chosenId))
        handleWindowCommand(0, uint32_t(chosenId));
}
}  // namespace

void takeMenuShowRequest()
{
    if (!menuShowRequest.pending)
        return;
    menuShowRequest.pending = false;
    popupMenuRequest.pending = false;  // the previous popup is discarded
    const ObjectNode* group = menuRoot ? findNode(menuRoot, menuShowRequest.path, findAny) : nullptr;
    if (!group || buildMenuSet(menuSets[menuSetPopup], group, true) != 0)
        return;
    int32_t x = 0, y = 0;
    popupCursorPosition(x, y);
    requestPopupMenu(menuSetPopup, x, y);
}

// The frame tick's last drawing step: the popup a script asked for, then the picture
// under the menu bar (drawn for this frame's present) is put back before the next
// compose.
void runPopupMenuRequest()
{
    if (scriptThreadMode && (menuShowRequest.pending || popupMenuRequest.pending)) {
        // The menu runs where the windows live, the main thread, while this thread (the
        // script thread, owner of the picture and the menu tree) waits for its answer.
        auto work = [] {
            takeMenuShowRequest();
            showRequestedPopup();
            return 0;
        };
        onWindowThread(work, 0);
    } else {
        takeMenuShowRequest();
        showRequestedPopup();
    }
    restoreMenuBarArea();
}
