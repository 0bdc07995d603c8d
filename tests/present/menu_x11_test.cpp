// Menus in a real window (run by xvfb-run): the engine draws a popup over the picture
// and presents it while it waits, takes the player's keys, puts the picture back, and
// sends the chosen item to the window procedure; the menu bar shows while the pointer
// is in the top band.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/engine_state.h"
#include "engine/options.h"
#include "engine/report.h"
#include "present/present_steps.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/main_thread_calls.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "present/main_window.h"
#include "present/menu_draw.h"
#include "present/menu_popup_run.h"
#include "present/menu_set.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/window_record.h"
#include "x11_fixture.h"

namespace {

MenuEntry item(const char* caption, int32_t id, int16_t submenu = -1)
{
    MenuEntry e;
    e.caption = caption;
    e.commandId = id;
    e.submenu = submenu;
    return e;
}

// The player: Down, Down, Enter, one per call, after checking what the window shows.
std::vector<MenuInputKind> script;
size_t nextInput = 0;
int framesWithMenu = 0;
constexpr uint32_t menuFace = 0xF2F2F2;

bool player(MenuInput& in)
{
    // The window's screen image shows the menu's face where the menu opened.
    const PixelBuffer& screen = windowRecords[0].screen;
    if (screen.bytes && (screen.row(31)[31] & 0xFFFFFF) == menuFace)
        ++framesWithMenu;
    if (nextInput >= script.size())
        return false;
    in = {script[nextInput++], 0, 0};
    return true;
}

TEST(X11Menu, PopupIsShownChosenByKeysAndTheCommandDelivered)
{
    prepareX11MainWindow(320, 240, "MOVANE menu test");
    if (HasFatalFailure())
        return;
    ASSERT_EQ(openMainWindow(), 0);
    WindowRecord& main = windowRecords[0];
    PixelBuffer picture{};
    ASSERT_EQ(pixelBufferAllocate(picture, 320, 240), 0);
    for (int32_t y = 0; y < 240; ++y)
        for (int32_t x = 0; x < 320; ++x)
            picture.row(y)[x] = 0xFF204060u;
    std::vector<uint8_t> before(picture.bytes, picture.bytes + pixelBufferBytes(320, 240));
    ShownPicture set;
    set.width = 320;
    set.height = 240;
    set.pixels = &picture;
    main.shownLayerSet = &set;
    pictureMarkWhole(set);
    showMainWindowAtFirstFrame();
    presentAllWindows();
    finishPresentedFrame();

    resetMenuSets();
    resetWindowScriptValues();
    MenuSet& menus = menuSets[menuSetPopup];
    menus.menus.resize(2);
    menus.menus[0].entries = {item("MENUSET", 0, 1)};
    menus.menus[1].entries = {item("最初", 101), item("二番目", 102), item("三番目", 103)};
    script = {MenuInputKind::keyDown, MenuInputKind::keyDown, MenuInputKind::keyEnter};
    popupInputSource = player;
    requestPopupMenu(menuSetPopup, 30, 30);
    runPopupMenuRequest();
    popupInputSource = hostTakeMenuInput;

    EXPECT_GE(framesWithMenu, 3);
    EXPECT_EQ(windowScriptValues.lastMenuCommand.load(), 102);
    EXPECT_EQ(std::memcmp(before.data(), picture.bytes, before.size()), 0) << "the picture is put back";
    EXPECT_NE(windowRecords[0].screen.row(31)[31] & 0xFFFFFF, menuFace);
    EXPECT_EQ(reportCount(), 0);

    // Escape sends nothing.
    resetWindowScriptValues();
    script = {MenuInputKind::keyDown, MenuInputKind::keyEscape};
    nextInput = 0;
    popupInputSource = player;
    requestPopupMenu(menuSetPopup, 30, 30);
    runPopupMenuRequest();
    popupInputSource = hostTakeMenuInput;
    EXPECT_EQ(windowScriptValues.lastMenuCommand.load(), 0);

    // The menu bar shows while the pointer is in the top band, over this frame's
    // present only: the picture is put back after it.
    menuSets[menuSetBar].menus.resize(2);
    menuSets[menuSetBar].menus[0].entries = {item("ゲーム", 0, 1), item("Help", 9)};
    menuSets[menuSetBar].menus[1].entries = {item("Quit", 1)};
    hostWindowWarpPointer(main.window, 200, 5);
    bool barShown = false;
    for (int i = 0; i < 100 && !barShown; ++i) {
        while (eventPumpTake() != pumpNothing) {
        }
        updateMenuStrip();
        presentAllWindows();
        finishPresentedFrame();
        barShown = (windowRecords[0].screen.row(5)[200] & 0xFFFFFF) == menuFace;
        runPopupMenuRequest();
        clockSleepMillis(20);
    }
    EXPECT_TRUE(barShown);
    EXPECT_EQ(std::memcmp(before.data(), picture.bytes, before.size()), 0) << "the picture is put back";
    hostWindowWarpPointer(main.window, 200, 150);
    for (int i = 0; i < 20; ++i) {
        while (eventPumpTake() != pumpNothing) {
        }
        updateMenuStrip();
        presentAllWindows();
        finishPresentedFrame();
        runPopupMenuRequest();
    }
    EXPECT_NE(windowRecords[0].screen.row(5)[200] & 0xFFFFFF, menuFace) << "the bar hides below the band";

    // Script-thread mode: the frame tick that asks for the popup runs on another
    // thread; the menu runs on this (the main) thread, which the other waits for, and
    // the chosen item arrives all the same.
    resetWindowScriptValues();
    menuSets[menuSetBar] = MenuSet{};
    script = {MenuInputKind::keyDown, MenuInputKind::keyEnter};
    nextInput = 0;
    framesWithMenu = 0;
    popupInputSource = player;
    scriptThreadMode = 1;
    runningFlag.store(1);
    std::atomic<bool> answered{false};
    std::thread scriptThread([&] {
        requestPopupMenu(menuSetPopup, 30, 30);
        runPopupMenuRequest();
        answered.store(true);
    });
    for (int i = 0; i < 500 && !answered.load(); ++i) {
        runMainThreadCalls();
        clockSleepMillis(2);
    }
    scriptThread.join();
    scriptThreadMode = 0;
    popupInputSource = hostTakeMenuInput;
    EXPECT_GE(framesWithMenu, 1);
    EXPECT_EQ(windowScriptValues.lastMenuCommand.load(), 101);
    EXPECT_EQ(std::memcmp(before.data(), picture.bytes, before.size()), 0) << "the picture is put back";

    main.shownLayerSet = nullptr;
    shutdownWindows();
    pixelBufferFree(picture);
    resetMenuSets();
    closeMenuFont();
}

}  // namespace
