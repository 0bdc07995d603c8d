// The menu tree commands: creating, changing, querying and deleting items, their
// messages, and the popup menu that the show command builds and requests.
#include <string>

#include "engine/object_tree.h"
#include "present/present_steps.h"
#include "script/script_steps.h"
#include "present/menu_popup_run.h"
#include "present/menu_build.h"
#include "present/menu_bar.h"
#include "present/menu_set.h"
#include "script/cmd_menu.h"
#include "tests/script/script_test_support.h"

using namespace scripttest;

namespace {


Argument textArg(uint16_t id, const std::string& s) { return {id, exprKindIntegerText, Code().text(s)}; }
// The optional op byte is used only by the order tests: 1 adds the value to the current key and 2
// subtracts it.
Argument intArg(uint16_t id, int64_t v, uint8_t op = 0) { return {id, exprKindInteger, Code().i64(v), op}; }
Argument varArg(uint16_t id, uint16_t n) { return {id, exprKindInteger, Code().var(n)}; }

// Each test starts from an unnamed root holding one group M0 that is attached as the menu root,
// plus cleared menu sets. TearDown releases the sets, menus and tree in reverse order.
struct MenuCommandsTest : ScriptFixture {
    void SetUp() override
    {
        ScriptFixture::SetUp();
        menuRoot = createRootNode("");
        ObjectNode* m0 = createChild(menuRoot, "M0", 2, objectGroup, 0);
        ASSERT_EQ(attachMenuRootRecords(menuRoot, m0), 0);
        resetMenuSets();
    }
    void TearDown() override
    {
        releaseMenuSets();
        destroyMenus();
        deleteGroup(menuRoot);
        menuRoot = nullptr;
        ScriptFixture::TearDown();
    }
    // Parses a one-instruction script for the slot followed by an end instruction, and positions
    // execution at it. It then calls the command's table entry directly and returns its result.
    // Reports, stopFlag and loaded scripts are cleared first, so each call is checked on its own.
    int run(uint8_t slot, const std::vector<Argument>& args)
    {
        resetReports();
        stopFlag = 0;
        resetLoadedScripts();
        EXPECT_EQ(parse(0, {{slot, args}, endInstruction()}), 0);
        runAt(0, 0);
        return commandTable[slot]();
    }
    // menuItem path = ..., caption = ..., order = ..., plus more.
    int item(const std::string& path, const std::string& caption, int64_t order, std::vector<Argument> more = {})
    {
        // Path, caption and order go in front as arguments 0, 1 and 2, and any extras in more keep
        // their own ids.
        more.insert(more.begin(), {textArg(0, path), textArg(1, caption), intArg(2, order)});
        return run(slotMenuItem, more);
    }
    // menuQuery result = variable 1000 (integer), 1001 (real) or 1002 (text).
    int64_t queryInt(const std::string& path, uint16_t selector)
    {
        // The variable is recreated holding -99 on every call, so the value read back comes from
        // this query alone.
        makeIntegerVariable(1000, {1}, -99);
        EXPECT_EQ(run(slotMenuQuery, {varArg(0, 1000), textArg(1, path), intArg(selector, 1)}), 0);
        return findUserVariable(1000)->integers[0];
    }
    std::string queryText(const std::string& path)
    {
        makeStringVariable(1002, {1}, "unset");
        EXPECT_EQ(run(slotMenuQuery, {varArg(0, 1002), textArg(1, path), intArg(2, 1)}), 0);
        return getStringElement(1002, 0);
    }
    ObjectNode* node(const char* path, int mode = findAny) { return findNode(menuRoot, path, mode); }
};

TEST_F(MenuCommandsTest, ItemsAreCreatedChangedAndQueried)
{
    ASSERT_EQ(item("file/", "ファイル(&F)", 1), 0);
    ASSERT_EQ(item("file/open", "開く", 5, {intArg(6, 101)}), 0);
    ASSERT_EQ(item("file/quit", "終了", 9, {intArg(3, 0), intArg(4, 0), intArg(5, 1), intArg(6, 70001)}), 0);
    ASSERT_EQ(firstMessage(), 0);
    ASSERT_NE(node("M0/file", findGroup), nullptr);

    struct Case {
        const char* path;
        uint16_t selector;
        int64_t expected;
    };
    // Selector 3 is existence, and selectors 4 to 8 read back item arguments 2 to 6. file/open set
    // only argument 6, so it reads the defaults 1, 256 and 0 for the others. Missing items read 0.
    const Case cases[] = {
        {"file/open", 3, 1},   {"file/open", 4, 5},   {"file/open", 5, 1},   {"file/open", 6, 256},
        {"file/open", 7, 0},   {"file/open", 8, 101}, {"file/quit", 5, 0},   {"file/quit", 6, 0},
        {"file/quit", 7, 1},   {"file/quit", 8, 70001}, {"file/", 4, 1},     {"file/nothing", 3, 0},
        {"file/nothing", 8, 0}, {"file", 3, 0},  // a leaf path does not find the group
    };
    for (const Case& c : cases)
        EXPECT_EQ(queryInt(c.path, c.selector), c.expected) << c.path << " selector " << c.selector;
    EXPECT_EQ(queryText("file/open"), "開く");
    EXPECT_EQ(queryText("file/nothing"), "");
    // Existence into a real variable is 1.0; the caption into a number variable is 0.
    makeRealVariable(1001, {1}, -1.0);
    EXPECT_EQ(run(slotMenuQuery, {varArg(0, 1001), textArg(1, "file/open"), intArg(3, 1)}), 0);
    EXPECT_DOUBLE_EQ(findUserVariable(1001)->reals[0], 1.0);
    EXPECT_EQ(queryInt("file/open", 2), 0);

    // An existing item takes a new caption and flags without needing an order key.
    EXPECT_EQ(run(slotMenuItem, {textArg(0, "file/open"), textArg(1, "Open..."), intArg(5, 1)}), 0);
    EXPECT_EQ(queryText("file/open"), "Open...");
    EXPECT_EQ(queryInt("file/open", 7), 1);
    // Order operators: 5 + 10, then 15 - 40 becomes 1 (keys below 1 are not kept).
    EXPECT_EQ(run(slotMenuItem, {textArg(0, "file/open"), intArg(2, 10, 1)}), 0);
    EXPECT_EQ(queryInt("file/open", 4), 15);
    // Key 15 is above quit's 9, so open becomes the group's last child.
    EXPECT_EQ(node("M0/file")->lastChild, node("M0/file/open"));
    EXPECT_EQ(run(slotMenuItem, {textArg(0, "file/open"), intArg(2, 40, 2)}), 0);
    EXPECT_EQ(queryInt("file/open", 4), 1);
    // 15 - 40 is kept as 1, which moves open to the front of the group.
    EXPECT_EQ(node("M0/file")->firstChild, node("M0/file/open"));
    // Absolute paths bypass the default group.
    EXPECT_EQ(queryInt(":M0/file/quit", 8), 70001);
}

TEST_F(MenuCommandsTest, CaptionsAreCutAtTheRecordWithoutSplittingACharacter)
{
    std::string longCaption = "a";
    for (int i = 0; i < 140; ++i)
        longCaption += "あ";  // 281 bytes: the cut falls inside the 130th character
    ASSERT_EQ(item("long", longCaption, 1), 0);
    // 259 bytes is 'a' plus 129 two-byte characters, the longest prefix that ends on a whole
    // character.
    std::string stored = queryText("long");
    EXPECT_EQ(stored.size(), 259u);
    EXPECT_EQ(stored, longCaption.substr(0, 259));
}

TEST_F(MenuCommandsTest, NewItemsNeedCaptionOrderKeyAndParent)
{
    struct Case {
        std::vector<Argument> args;
        int message;
    };
    const Case cases[] = {
        {{textArg(0, "x"), intArg(2, 1)}, 100260},
        {{textArg(0, "x"), textArg(1, "X")}, 100240},
        {{textArg(0, "x")}, 100260},  // the caption is checked first
        {{textArg(0, "nogroup/x"), textArg(1, "X"), intArg(2, 1)}, 100230},
        {{textArg(0, "sub/bad path"), textArg(1, "X"), intArg(2, 1)}, 100242},
    };
    // Every failure returns -1, reports the row's message and sets stopFlag, and no item x is left
    // under M0.
    for (const Case& c : cases) {
        EXPECT_EQ(run(slotMenuItem, c.args), -1);
        EXPECT_EQ(firstMessage(), c.message);
        EXPECT_EQ(stopFlag.load(), 1);
        EXPECT_EQ(node("M0/x"), nullptr);
    }
}

TEST_F(MenuCommandsTest, DeleteRemovesAGroupWithItsItemsAndIgnoresMissingOnes)
{
    ASSERT_EQ(item("edit/", "Edit", 1), 0);
    ASSERT_EQ(item("edit/copy", "Copy", 1), 0);
    ASSERT_EQ(item("edit/more/", "More", 2), 0);
    ASSERT_EQ(item("edit/more/x", "X", 1), 0);
    ASSERT_EQ(item("help", "Help", 2), 0);
    // A missing path is deleted silently with result 0, as is a leaf path that names only a group.
    EXPECT_EQ(run(slotMenuDelete, {textArg(0, "nothing")}), 0);
    EXPECT_EQ(run(slotMenuDelete, {textArg(0, "edit")}), 0);  // a leaf path: no such leaf
    EXPECT_NE(node("M0/edit"), nullptr);
    EXPECT_EQ(run(slotMenuDelete, {textArg(0, "edit/")}), 0);
    EXPECT_EQ(node("M0/edit"), nullptr);
    EXPECT_EQ(run(slotMenuDelete, {textArg(0, "help")}), 0);
    EXPECT_EQ(node("M0")->childCount, 0);
    EXPECT_EQ(firstMessage(), 0);
    EXPECT_EQ(objectIndexCheck(node("M0")), 0);
}

TEST_F(MenuCommandsTest, ShowBuildsThePopupFromVisibleItemsAndRequestsIt)
{
    // Orders differ from creation order, and the group includes a blank caption, a hidden item, a
    // disabled one, a subgroup and an empty group. The built popup lists six entries in key order
    // without the hidden one.
    ASSERT_EQ(item("pop/", "Pop", 1), 0);
    ASSERT_EQ(item("pop/b", "B", 2, {intArg(6, 2), intArg(5, 1)}), 0);
    ASSERT_EQ(item("pop/a", "A", 1, {intArg(6, 1)}), 0);
    ASSERT_EQ(item("pop/line", "", 3), 0);
    ASSERT_EQ(item("pop/hidden", "Hidden", 4, {intArg(3, 0)}), 0);
    ASSERT_EQ(item("pop/grey", "Grey", 5, {intArg(4, 0), intArg(6, 5)}), 0);
    ASSERT_EQ(item("pop/sub/", "Sub", 6), 0);
    ASSERT_EQ(item("pop/sub/deep", "Deep", 1, {intArg(6, 61)}), 0);
    ASSERT_EQ(item("pop/empty/", "Empty group", 7, {intArg(6, 7)}), 0);

    // Only show = 1 shows; the request becomes a popup at the end of the frame.
    EXPECT_EQ(run(slotMenuShow, {textArg(0, "pop/"), intArg(1, 2)}), 0);
    EXPECT_FALSE(menuShowRequest.pending);
    EXPECT_EQ(run(slotMenuShow, {textArg(0, "pop/"), intArg(1, 1)}), 0);
    EXPECT_TRUE(menuShowRequest.pending);
    // Taking the show request clears it and leaves a pending popup request for menuSetPopup.
    takeMenuShowRequest();
    EXPECT_FALSE(menuShowRequest.pending);
    EXPECT_TRUE(popupMenuRequest.pending);
    EXPECT_EQ(popupMenuRequest.set, menuSetPopup);

    // Menu 0 holds only the MENUSET entry leading to menu 1, which holds pop's items; the
    // subgroup's items become menu 2.
    const MenuSet& set = menuSets[menuSetPopup];
    ASSERT_EQ(set.menus.size(), 3u);
    ASSERT_EQ(set.menus[0].entries.size(), 1u);
    EXPECT_EQ(set.menus[0].entries[0].caption, "MENUSET");
    ASSERT_EQ(set.menus[0].entries[0].submenu, 1);
    const auto& items = set.menus[1].entries;
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].caption, "A");
    EXPECT_EQ(items[0].commandId, 1);
    EXPECT_EQ(items[1].caption, "B");
    EXPECT_EQ(items[1].checked, 1);
    EXPECT_EQ(items[2].separator, 1);
    EXPECT_EQ(items[3].caption, "Grey");
    EXPECT_EQ(items[3].disabled, 1);
    EXPECT_EQ(items[4].caption, "Sub");
    ASSERT_EQ(items[4].submenu, 2);
    EXPECT_EQ(set.menus[2].entries[0].commandId, 61);
    EXPECT_EQ(items[5].submenu, -1);  // a group without items is a plain item
    EXPECT_EQ(items[5].commandId, 7);

    // A missing group shows nothing and leaves the request alone.
    resetMenuSets();
    EXPECT_EQ(run(slotMenuShow, {textArg(0, "nothing/"), intArg(1, 1)}), 0);
    takeMenuShowRequest();
    EXPECT_FALSE(popupMenuRequest.pending);
    EXPECT_EQ(firstMessage(), 0);
}

TEST_F(MenuCommandsTest, TheWindowMenuBarIsBuiltFromANamedGroup)
{
    ASSERT_EQ(item("bar/", "Bar", 1), 0);
    ASSERT_EQ(item("bar/file/", "File", 1), 0);
    ASSERT_EQ(item("bar/file/open", "Open", 1, {intArg(6, 5)}), 0);
    ASSERT_EQ(item("bar/help", "Help", 2, {intArg(6, 9)}), 0);
    resetReports();
    // The bar lists file as submenu 1, help's command 9, a separator and command 30001. An empty
    // name empties the set again, and an unknown group returns -1 with message 101250.
    ASSERT_EQ(attachWindowMenu("bar/"), 0);
    const MenuSet& set = menuSets[menuSetBar];
    ASSERT_EQ(set.menus.size(), 2u);
    // No "MENUSET" item on a bar; it ends with the window-size reset, after a separator.
    ASSERT_EQ(set.menus[0].entries.size(), 4u);
    EXPECT_EQ(set.menus[0].entries[0].submenu, 1);
    EXPECT_EQ(set.menus[0].entries[1].commandId, 9);
    EXPECT_EQ(set.menus[0].entries[2].separator, 1);
    EXPECT_EQ(set.menus[0].entries[3].commandId, 30001);
    EXPECT_EQ(attachWindowMenu(""), 0);
    EXPECT_TRUE(set.menus.empty());
    EXPECT_EQ(firstMessage(), 0);
    EXPECT_EQ(attachWindowMenu("nothing/"), -1);
    EXPECT_EQ(firstMessage(), 101250);
}

TEST_F(MenuCommandsTest, ASetHoldsAtMost128Menus)
{
    // A chain of nested groups, each holding the next: one menu per group.
    auto chain = [&](int groups) {
        // Menus and the old tree are destroyed before rebuilding, in the same order TearDown uses.
        destroyMenus();
        deleteGroup(menuRoot);
        menuRoot = createRootNode("");
        ObjectNode* m0 = createChild(menuRoot, "M0", 2, objectGroup, 0);
        attachMenuRootRecords(menuRoot, m0);
        std::string path = "g";
        for (int i = 0; i < groups; ++i) {
            EXPECT_EQ(item(path + "/", "G", 1), 0);
            path += "/g";
        }
        EXPECT_EQ(item(path, "leaf", 1), 0);
        return findNode(menuRoot, "M0", findGroup);
    };
    MenuSet set;
    // The popup's root and its "MENUSET" menu leave room for 126 submenus.
    EXPECT_EQ(buildMenuSet(set, chain(126), true), 0);
    EXPECT_EQ(set.menus.size(), 128u);
    EXPECT_EQ(buildMenuSet(set, chain(127), true), -1);
    EXPECT_TRUE(set.menus.empty());
    EXPECT_EQ(buildMenuSet(set, chain(127), false), 0);
    EXPECT_EQ(buildMenuSet(set, chain(128), false), -1);
}

}  // namespace
