// The engine-drawn popup menu: its answers to keys and the pointer, where its menus
// sit, how it looks (golden picture), and the headless default answer.
#include <gtest/gtest.h>

#include <cstring>

#include "present/present_steps.h"
#include "platform/font.h"
#include "present/menu_bar.h"
#include "present/menu_draw.h"
#include "present/menu_popup.h"
#include "present/menu_popup_run.h"
#include "present/menu_set.h"
#include "present/window_record.h"
#include "tests/graphics/golden_frame.h"

namespace {

MenuEntry item(const char* caption, int32_t id, uint8_t disabled = 0, uint8_t checked = 0, int16_t submenu = -1)
{
    MenuEntry e;
    e.caption = caption;
    e.commandId = id;
    e.disabled = disabled;
    e.checked = checked;
    e.submenu = submenu;
    return e;
}
MenuEntry separator()
{
    MenuEntry e;
    e.separator = 1;
    return e;
}

// Menu 0 (the popup): Open, a line, Grey (disabled), Sub (submenu 1), Quit.
// Menu 1: A, B (checked), C (disabled).
MenuSet sampleSet()
{
    MenuSet set;
    set.menus.resize(2);
    set.menus[0].entries = {item("Open", 1), separator(), item("Grey", 2, 1), item("Sub", 0, 0, 0, 1), item("Quit", 3)};
    set.menus[1].entries = {item("A", 10), item("B", 11, 0, 1), item("C", 12, 1)};
    return set;
}

// Seven pixels per byte, so layouts do not depend on fonts.
int32_t fixedWidth(const std::string& s) { return int32_t(s.size()) * 7; }

MenuInput key(MenuInputKind k) { return {k, 0, 0}; }
MenuInput pointer(MenuInputKind k, int32_t x, int32_t y) { return {k, x, y}; }

struct PopupTest : ::testing::Test {
    MenuSet set = sampleSet();
    PopupMenuState s;
    void SetUp() override { ASSERT_EQ(popupOpen(s, set, 0, 40, 30, 320, 240, fixedWidth), 0); }
    void feed(std::initializer_list<MenuInput> inputs)
    {
        for (const MenuInput& in : inputs)
            popupFeed(s, in);
    }
    void keys(std::initializer_list<MenuInputKind> ks)
    {
        for (MenuInputKind k : ks)
            popupFeed(s, key(k));
    }
    // The middle of entry i of open level l.
    MenuInput at(MenuInputKind k, int l, int i)
    {
        const OpenMenu& o = s.levels[l];
        const MenuEntry& e = popupMenuList(s, o).entries[size_t(i)];
        return pointer(k, o.x + o.width / 2, popupEntryTop(s, o, i) + popupEntryHeight(e) / 2);
    }
    int lit(int l) const { return s.levels[l].highlighted; }
};

TEST_F(PopupTest, KeysStepOverSeparatorsAndDisabledItemsAndEnterSubmenus)
{
    keys({MenuInputKind::keyDown});
    EXPECT_EQ(lit(0), 0);
    keys({MenuInputKind::keyDown});  // over the line and Grey
    EXPECT_EQ(lit(0), 3);
    keys({MenuInputKind::keyDown, MenuInputKind::keyDown});  // Quit, then round to Open
    EXPECT_EQ(lit(0), 0);
    keys({MenuInputKind::keyUp});
    EXPECT_EQ(lit(0), 4);
    keys({MenuInputKind::keyUp, MenuInputKind::keyRight});
    ASSERT_EQ(s.depth, 2);
    EXPECT_EQ(lit(1), 0);
    keys({MenuInputKind::keyDown, MenuInputKind::keyDown});  // B, then round past C to A
    EXPECT_EQ(lit(1), 0);
    keys({MenuInputKind::keyLeft});
    EXPECT_EQ(s.depth, 1);
    EXPECT_EQ(lit(0), 3);
    keys({MenuInputKind::keyEnter});  // Enter on a submenu item opens it
    ASSERT_EQ(s.depth, 2);
    keys({MenuInputKind::keyDown, MenuInputKind::keyEnter});
    EXPECT_TRUE(s.finished);
    EXPECT_TRUE(s.chosen);
    EXPECT_EQ(s.chosenId, 11);
}

TEST_F(PopupTest, EscapeCancelsAndEnterWithoutALitItemDoesNothing)
{
    keys({MenuInputKind::keyEnter, MenuInputKind::keyLeft, MenuInputKind::keyRight});
    EXPECT_FALSE(s.finished);
    keys({MenuInputKind::keyUp, MenuInputKind::keyUp, MenuInputKind::keyRight, MenuInputKind::keyEscape});
    EXPECT_TRUE(s.finished);
    EXPECT_FALSE(s.chosen);
    // Nothing more happens after the answer.
    keys({MenuInputKind::keyDown, MenuInputKind::keyEnter});
    EXPECT_FALSE(s.chosen);
}

TEST_F(PopupTest, PointerLightsChoosesAndOpensSubmenus)
{
    // The release of the click that opened the menu, at its corner, chooses nothing.
    feed({pointer(MenuInputKind::pointerUp, 41, 31)});
    EXPECT_FALSE(s.finished);
    // Hovering a disabled item or a line lights nothing; releasing there chooses nothing.
    feed({at(MenuInputKind::pointerMove, 0, 2)});
    EXPECT_EQ(lit(0), -1);
    feed({at(MenuInputKind::pointerUp, 0, 1), at(MenuInputKind::pointerUp, 0, 2)});
    EXPECT_FALSE(s.finished);
    // Hovering Sub opens its menu; moving back onto Sub keeps it open.
    feed({at(MenuInputKind::pointerMove, 0, 3)});
    ASSERT_EQ(s.depth, 2);
    feed({at(MenuInputKind::pointerMove, 1, 2), at(MenuInputKind::pointerMove, 0, 3)});
    EXPECT_EQ(s.depth, 2);
    EXPECT_EQ(lit(1), -1);
    // Another item closes it.
    feed({at(MenuInputKind::pointerMove, 0, 0)});
    EXPECT_EQ(s.depth, 1);
    EXPECT_EQ(lit(0), 0);
    // Leaving every menu clears the light.
    feed({pointer(MenuInputKind::pointerMove, 5, 5)});
    EXPECT_EQ(lit(0), -1);
    // Into the submenu and a click on B.
    feed({at(MenuInputKind::pointerMove, 0, 3), at(MenuInputKind::pointerMove, 1, 1)});
    EXPECT_EQ(lit(1), 1);
    feed({at(MenuInputKind::pointerDown, 1, 1), at(MenuInputKind::pointerUp, 1, 1)});
    EXPECT_TRUE(s.chosen);
    EXPECT_EQ(s.chosenId, 11);
}

TEST_F(PopupTest, AClickOutsideCancels)
{
    feed({at(MenuInputKind::pointerMove, 0, 4), pointer(MenuInputKind::pointerDown, 300, 200)});
    EXPECT_TRUE(s.finished);
    EXPECT_FALSE(s.chosen);
}

TEST(PopupPlacement, MenusStayInsideThePicture)
{
    MenuSet set = sampleSet();
    PopupMenuState s;
    // Opened near the bottom-right corner: moved in; the submenu has no room on the
    // right and opens to the left of its parent.
    ASSERT_EQ(popupOpen(s, set, 0, 310, 230, 320, 240, fixedWidth), 0);
    const OpenMenu& top = s.levels[0];
    EXPECT_EQ(top.x + top.width, 320);
    EXPECT_EQ(top.y + top.height, 240);
    popupFeed(s, {MenuInputKind::keyUp});
    popupFeed(s, {MenuInputKind::keyUp});
    popupFeed(s, {MenuInputKind::keyRight});
    ASSERT_EQ(s.depth, 2);
    const OpenMenu& sub = s.levels[1];
    EXPECT_LE(sub.x + sub.width, top.x + menuMetrics.border);
    EXPECT_LE(sub.y + sub.height, 240);
    EXPECT_GE(sub.x, 0);
    // A menu larger than the picture starts at its top-left corner.
    ASSERT_EQ(popupOpen(s, set, 0, 50, 50, 40, 40, fixedWidth), 0);
    EXPECT_EQ(s.levels[0].x, 0);
    EXPECT_EQ(s.levels[0].y, 0);
    EXPECT_EQ(popupOpen(s, set, 2, 0, 0, 320, 240, fixedWidth), -1);
}

TEST(MenuCaption, MarksAndShortcutsAreSplit)
{
    struct Case {
        const char* caption;
        const char* label;
        const char* shortcut;
    };
    const Case cases[] = {
        {"&File", "File", ""},
        {"Save && Quit\tCtrl+Q", "Save & Quit", "Ctrl+Q"},
        {"終了(&X)", "終了(X)", ""},
        {"表\tA", "表", "A"},  // 0x95 0x5C: the second byte is no escape
        {"&", "", ""},
    };
    std::string label, shortcut;
    for (const Case& c : cases) {
        splitMenuCaption(c.caption, label, shortcut);
        EXPECT_EQ(label, c.label) << c.caption;
        EXPECT_EQ(shortcut, c.shortcut) << c.caption;
    }
}

// The first output of the drawing, checked by eye: a popup with a check mark, a
// line, a grey item, a shortcut and an open submenu, over a dark picture.
TEST(MenuDrawing, GoldenPopup)
{
    HostFont* font = menuFont();
    ASSERT_NE(font, nullptr) << "the menu fonts (fonts-ipafont-gothic, fonts-dejavu-core) are installed";
    MenuSet set;
    set.menus.resize(2);
    set.menus[0].entries = {item("ファイルを開く(&O)\tCtrl+O", 1, 0, 1), separator(), item("Disabled", 2, 1),
                            item("サブメニュー", 0, 0, 0, 1), item("終了", 3)};
    set.menus[1].entries = {item("Alpha", 10), item("ベータ", 11, 0, 1)};
    PixelBuffer picture;
    ASSERT_EQ(pixelBufferAllocate(picture, 360, 160), 0);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            picture.row(y)[x] = 0xFF000000u | uint32_t(0x203040 + (x / 40) * 0x000008);
    PopupMenuState s;
    ASSERT_EQ(popupOpen(s, set, 0, 12, 10, picture.width, picture.height, menuTextWidth), 0);
    popupFeed(s, {MenuInputKind::keyUp});
    popupFeed(s, {MenuInputKind::keyUp});
    popupFeed(s, {MenuInputKind::keyRight});
    popupFeed(s, {MenuInputKind::keyDown});
    ASSERT_EQ(s.depth, 2);
    drawPopupMenus(picture, s, font);
    EXPECT_EQ(compareWithGolden("menu_popup", picture), "");
    pixelBufferFree(picture);
    closeMenuFont();
}

TEST(MenuBar, ShowsInTheTopBandAndActsOnAPress)
{
    // The bar: File (submenu 1), a line, Help (command 9), Grey (disabled).
    MenuSet set;
    set.menus.resize(2);
    set.menus[0].entries = {item("File", 0, 0, 0, 1), separator(), item("Help", 9), item("Grey", 8, 1)};
    set.menus[1].entries = {item("Open", 1)};
    int32_t fileLeft = 0, fileRight = 0, helpLeft = 0, helpRight = 0, greyLeft = 0, greyRight = 0;
    menuBarItemSpan(set, 0, fixedWidth, fileLeft, fileRight);
    menuBarItemSpan(set, 2, fixedWidth, helpLeft, helpRight);
    menuBarItemSpan(set, 3, fixedWidth, greyLeft, greyRight);
    EXPECT_EQ(fileRight - fileLeft, 4 * 7 + 2 * menuBarPadding);
    EXPECT_LT(fileRight, helpLeft);
    const int32_t band = menuBarHeight();

    struct Step {
        bool known;
        int32_t x, y;
        bool button;
        bool shown;
        int hot;
        MenuBarAction::Kind action;
    };
    const Step steps[] = {
        {false, fileLeft + 1, 1, false, false, -1, MenuBarAction::none},     // pointer elsewhere
        {true, fileLeft + 1, band, false, false, -1, MenuBarAction::none},   // just below the band
        {true, fileLeft + 1, band - 1, false, true, 0, MenuBarAction::none},
        {true, fileLeft + 1, 1, true, true, 0, MenuBarAction::openMenu},     // a press
        {true, helpLeft + 1, 1, true, true, 2, MenuBarAction::none},         // still held
        {true, helpLeft + 1, 1, false, true, 2, MenuBarAction::none},
        {true, helpLeft + 1, 1, true, true, 2, MenuBarAction::command},
        {true, greyLeft + 1, 1, false, true, -1, MenuBarAction::none},
        {true, greyLeft + 1, 1, true, true, -1, MenuBarAction::none},        // disabled
        {true, greyRight + 50, 1, false, true, -1, MenuBarAction::none},     // past the items
    };
    MenuBarState bar;
    for (const Step& st : steps) {
        MenuBarAction a = menuBarStep(bar, set, st.known, st.x, st.y, st.button, 320, fixedWidth);
        EXPECT_EQ(bar.shown, st.shown) << st.x << "," << st.y;
        EXPECT_EQ(bar.hot, st.hot) << st.x << "," << st.y;
        ASSERT_EQ(a.kind, st.action) << st.x << "," << st.y;
        if (a.kind == MenuBarAction::openMenu) {
            EXPECT_EQ(a.menu, 1);
            EXPECT_EQ(a.x, fileLeft);
            EXPECT_EQ(a.y, band);
        }
        if (a.kind == MenuBarAction::command) {
            EXPECT_EQ(a.commandId, 9);
        }
    }
    // Without menus the bar never shows.
    MenuSet none;
    EXPECT_EQ(menuBarStep(bar, none, true, 1, 1, true, 320, fixedWidth).kind, MenuBarAction::none);
    EXPECT_FALSE(bar.shown);
}

TEST(MenuRun, HeadlessPopupIsCancelledAndSaysSoOnce)
{
    resetMenuSets();
    resetWindowScriptValues();
    MenuSet& set = menuSets[menuSetPopup];
    set = sampleSet();
    // The popup's root: one item whose submenu is the sample's menu 0 (moved to 1).
    set.menus.insert(set.menus.begin(), MenuList{});
    set.menus[0].entries = {item("MENUSET", 0, 0, 0, 1)};
    set.menus[1].entries[3].submenu = 2;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 2; ++i) {
        requestPopupMenu(menuSetPopup, 5, 5);
        runPopupMenuRequest();
        EXPECT_FALSE(popupMenuRequest.pending);
    }
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("popup menu cannot be answered"), std::string::npos) << said;
    EXPECT_EQ(said.find("popup menu", said.find("popup menu") + 1), std::string::npos) << said;
    EXPECT_EQ(windowScriptValues.lastMenuCommand.load(), 0);
    resetMenuSets();
}

}  // namespace
