// The layer tree's dirty-area bookkeeping, record lifetime and composing from the tree.
#include <gtest/gtest.h>

#include "blend_setup.h"
#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "graphics/graphics_steps.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "present/presenter.h"
#include "present/tray_icon.h"
#include "present/window_commands.h"
#include "present/window_record.h"
#include "script/compiled_config.h"

namespace {

class LayerTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        setUpBlending();
        installLayerHooks();
        resetReports();
        stopFlag = 0;
        savedRoot = layerRoot;
        baseline = liveLayerRecords;
        compiledConfiguration.screenWidth = 64;
        compiledConfiguration.screenHeight = 48;
        layerRoot = createRootNode("");
        w0 = createChild(layerRoot, "W0", 2, objectGroup, 1);
        ASSERT_EQ(attachLayerRootRecords(layerRoot, w0), 0);
        ASSERT_EQ(windowRecords[0].shownLayerSet, layerOf(w0)->view);
        clearDirty(w0);
    }
    void TearDown() override
    {
        deleteLayerSubtree(w0);
        delete layerOf(layerRoot);
        --liveLayerRecords;
        deleteNode(layerRoot);
        layerRoot = savedRoot;
        EXPECT_EQ(liveLayerRecords, baseline);
        EXPECT_EQ(windowRecords[0].shownLayerSet, nullptr);
        shownSetComposer = nullptr;
        layerSetResolver = nullptr;
        layerPictureResolver = nullptr;
        stopFlag = 0;
    }

    static void clearDirty(ObjectNode* n)
    {
        LayerRecord* r = layerOf(n);
        r->dirty = 0;
        r->dirtyLeft = r->dirtyTop = 999999999;
        r->dirtyRight = r->dirtyBottom = -999999999;
    }
    static PixelRect dirtyOf(ObjectNode* n)
    {
        LayerRecord* r = layerOf(n);
        if (!r->dirty)
            return emptyPixelRect;
        return {r->dirtyLeft, r->dirtyTop, r->dirtyRight, r->dirtyBottom};
    }
    // A plain layer of w x h filled with one pixel value.
    ObjectNode* plain(const char* path, int64_t key, int32_t w, int32_t h, int64_t x, int64_t y, uint32_t fill)
    {
        ObjectNode* n = createNode(layerRoot, path, objectLeaf, key);
        EXPECT_NE(n, nullptr);
        n->record = newLayerRecord();
        PixelBuffer buf;
        EXPECT_EQ(pixelBufferAllocate(buf, w, h), 0);
        for (int32_t row = 0; row < h; ++row)
            for (int32_t col = 0; col < w; ++col)
                buf.row(row)[col] = fill;
        replaceLayerPicture(*layerOf(n), buf);
        layerOf(n)->x = x;
        layerOf(n)->y = y;
        return n;
    }

    ObjectNode* savedRoot = nullptr;
    ObjectNode* w0 = nullptr;
    int64_t baseline = 0;
};

bool sameRect(const PixelRect& a, const PixelRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(LayerTree, MovingALayerMarksItsOldAndNewArea)
{
    ObjectNode* l = plain("W0/L", 1, 10, 10, 5, 5, 0xFF0000FFu);
    markLayerChanged(l);
    EXPECT_TRUE(sameRect(dirtyOf(w0), {5, 5, 14, 14}));
    clearDirty(w0);
    // A move marks the layer where it was, then where it is.
    markLayer(l);
    layerOf(l)->x = 30;
    markLayer(l);
    EXPECT_TRUE(sameRect(dirtyOf(w0), {5, 5, 39, 14}));
}

TEST_F(LayerTree, AreasAreClippedOrIgnoredAtTheParentsEdges)
{
    struct Case {
        int64_t x, y;
        PixelRect expected;
    } cases[] = {
        {-4, -3, {0, 0, 5, 6}},        // reaches over the top-left corner
        {60, 44, {60, 44, 63, 47}},    // reaches over the bottom-right corner
        {64, 0, emptyPixelRect},       // wholly to the right
        {-10, 0, emptyPixelRect},      // wholly to the left (right edge at -1)
    };
    ObjectNode* l = plain("W0/L", 1, 10, 10, 0, 0, 0xFF000000u);
    for (const Case& c : cases) {
        clearDirty(w0);
        layerOf(l)->x = c.x;
        layerOf(l)->y = c.y;
        markLayerChanged(l);
        EXPECT_TRUE(sameRect(dirtyOf(w0), c.expected)) << c.x << "," << c.y;
    }
}

TEST_F(LayerTree, HiddenChildrenMarkNothingAndNestedAreasAreOffset)
{
    ObjectNode* s = createLayerSet("W0/S", 20, 20, 1);
    ASSERT_NE(s, nullptr);
    layerOf(s)->x = 10;
    layerOf(s)->y = 4;
    ObjectNode* hidden = plain("W0/S/H", 1, 8, 8, 0, 0, 0xFFFFFFFFu);
    layerOf(hidden)->visible = 0;
    ObjectNode* seeThrough = plain("W0/S/O", 2, 8, 8, 0, 0, 0xFFFFFFFFu);
    layerOf(seeThrough)->opacity = 0;
    plain("W0/S/V", 3, 2, 3, 6, 7, 0xFFFFFFFFu);
    clearDirty(s);
    clearDirty(w0);
    markSetChanged(s);
    EXPECT_TRUE(sameRect(dirtyOf(s), {6, 7, 7, 9}));
    EXPECT_TRUE(sameRect(dirtyOf(w0), {16, 11, 17, 13}));

    // Only hidden children: nothing new is marked anywhere.
    ObjectNode* s2 = createLayerSet("W0/S2", 8, 8, 2);
    ObjectNode* h2 = plain("W0/S2/H", 1, 4, 4, 0, 0, 0xFFFFFFFFu);
    layerOf(h2)->visible = 0;
    clearDirty(s2);
    clearDirty(w0);
    markSetChanged(s2);
    EXPECT_EQ(layerOf(s2)->dirty, 0);
    EXPECT_EQ(layerOf(w0)->dirty, 0);
}

TEST_F(LayerTree, DirtyAllResetsTheNextMergeToTheWholePicture)
{
    ObjectNode* l = plain("W0/L", 1, 2, 2, 3, 3, 0xFF000000u);
    layerOf(w0)->dirtyAll = 1;
    markLayerChanged(l);
    EXPECT_TRUE(sameRect(dirtyOf(w0), {0, 0, 63, 47}));
    EXPECT_EQ(layerOf(w0)->dirtyAll, 0);
}

TEST_F(LayerTree, SetWidthIsLimitedBeforeAnyNodeExists)
{
    EXPECT_EQ(createLayerSet("W0/TOOWIDE", 8193, 2, 1), nullptr);
    EXPECT_EQ(firstReportNumber(), 100010);
    EXPECT_EQ(findNode(layerRoot, "W0/TOOWIDE", findGroup), nullptr);
    resetReports();
    stopFlag = 0;
    ObjectNode* widest = createLayerSet("W0/WIDEST", 8192, 1, 1);
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(layerOf(widest)->width, 8192);
}

TEST_F(LayerTree, CreatingAndDeletingManySetsFreesEverything)
{
    int64_t before = liveLayerRecords;
    for (int i = 0; i < 1000; ++i) {
        ObjectNode* s = createLayerSet("W0/FULL", 64, 48, 1);
        ASSERT_NE(s, nullptr);
        plain("W0/FULL/CHILD", 1, 64, 48, 0, 0, 0xFF000000u);
        deleteLayerSubtree(s);
    }
    EXPECT_EQ(liveLayerRecords, before);
}

TEST_F(LayerTree, AnAliasKeepsTheRecordUntilTheLastNodeGoes)
{
    ObjectNode* a = plain("W0/A", 1, 3, 3, 0, 0, 0xFF112233u);
    ObjectNode* b = createNode(layerRoot, "W0/B", objectLeaf, 2);
    b->record = a->record;
    ++layerOf(a)->refCount;
    int64_t before = liveLayerRecords;
    releaseLayer(a);
    EXPECT_EQ(liveLayerRecords, before);
    ASSERT_NE(layerRecordPixels(*layerOf(b)), nullptr);
    EXPECT_EQ(layerRecordPixels(*layerOf(b))->row(1)[1], 0xFF112233u);
    releaseLayer(b);
    EXPECT_EQ(liveLayerRecords, before - 1);
}

TEST_F(LayerTree, ComposesNestedSetsInWindowAndSetMode)
{
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    plain("W0/BG", 1, 64, 48, 0, 0, red);
    ObjectNode* s = createLayerSet("W0/S", 8, 8, 2);
    layerOf(s)->x = 10;
    layerOf(s)->y = 10;
    plain("W0/S/IN", 1, 4, 4, 2, 2, blue);
    markSetChanged(s);
    markLayerWhole(*layerOf(w0));

    // Window mode: the nested set's children are drawn straight into W0, offset.
    PixelRect whole = {0, 0, 63, 47};
    ASSERT_EQ(composeLayerSet(w0, true, whole), 0);
    const PixelBuffer& screen = layerOf(w0)->pictures.source;
    EXPECT_EQ(screen.row(0)[0], red);
    EXPECT_EQ(screen.row(12)[12], blue);
    EXPECT_EQ(screen.row(15)[15], blue);
    EXPECT_EQ(screen.row(11)[11], red);  // the set's own empty area is not drawn
    EXPECT_EQ(layerOf(w0)->dirty, 0);

    // Set mode: the nested set is composed into its own picture and drawn opaque.
    markLayerWhole(*layerOf(s));
    markLayerWhole(*layerOf(w0));
    ASSERT_EQ(composeLayerSetNow(w0), 0);
    EXPECT_EQ(layerOf(s)->pictures.source.row(2)[2], blue);
    EXPECT_EQ(screen.row(12)[12], blue);
    EXPECT_EQ(screen.row(11)[11], 0u);  // the set's transparent black, drawn as opaque
}

// A set of size 0 has no picture: its children are drawn where it places them, in
// window and set mode alike, and their changes reach the parent through it.
TEST_F(LayerTree, AGroupingSetPlacesItsChildrenInItsParent)
{
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu, green = 0xFF00FF00u;
    ObjectNode* g = createLayerSet("W0/G", 0, 0, 1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(firstReportNumber(), 0);
    layerOf(g)->x = 20;
    layerOf(g)->y = 10;
    ObjectNode* a = plain("W0/G/A", 1, 4, 4, 0, 0, red);
    ObjectNode* inner = createLayerSet("W0/G/IN", 0, 0, 2);
    layerOf(inner)->x = 5;
    plain("W0/G/IN/B", 1, 2, 2, 30, 30, blue);  // reaches past W0's bottom edge
    markSetChanged(g);
    // Children's areas in W0's coordinates: A at 20,10; B at 55,40, clipped to 63,47.
    EXPECT_TRUE(sameRect(dirtyOf(w0), {20, 10, 56, 41}));
    EXPECT_EQ(layerOf(g)->dirty, 0);

    PixelRect whole = {0, 0, 63, 47};
    const PixelBuffer& screen = layerOf(w0)->pictures.source;
    for (bool windowMode : {true, false}) {
        markLayerWhole(*layerOf(w0));
        ASSERT_EQ(composeLayerSet(w0, windowMode, whole), 0);
        EXPECT_EQ(screen.row(10)[20], red) << windowMode;
        EXPECT_EQ(screen.row(41)[56], blue) << windowMode;
        EXPECT_EQ(screen.row(9)[20], 0u) << windowMode;
    }

    // Moving the group marks its children's old and new places.
    clearDirty(w0);
    markLayer(g);
    layerOf(g)->x = 0;
    markLayer(g);
    EXPECT_TRUE(sameRect(dirtyOf(w0), {0, 10, 56, 41}));

    // A set that shrinks to size 0 gives up its picture and becomes a group.
    ObjectNode* s = createLayerSet("W0/S", 8, 8, 3);
    plain("W0/S/C", 1, 2, 2, 1, 1, green);
    layerOf(s)->width = 0;
    PixelBuffer none;
    ASSERT_EQ(allocateSetPicture(none, 0, 0), 0);
    EXPECT_NE(none.bytes, nullptr);
    EXPECT_EQ(none.width, 0);
    pixelBufferFree(none);
    // Negative and too wide sizes keep their refusals.
    EXPECT_LT(allocateSetPicture(none, -1, 0), 0);
    EXPECT_EQ(firstReportNumber(), 104030);
    resetReports();
    EXPECT_LT(allocateSetPicture(none, 8193, 0), 0);
    EXPECT_EQ(firstReportNumber(), 100010);
    resetReports();
    stopFlag = 0;
    releaseLayer(a);
}

// An opaque layer that covers the area inside a nested set hides everything below it,
// the layers beneath the set included, and the area needs no clearing first.
TEST_F(LayerTree, AnOpaqueLayerInANestedSetHidesWhatLiesBelow)
{
    const uint32_t red = 0xFFFF0000u, grey = 0xFF808080u, half = 0x80FFFFFFu;
    plain("W0/OLD", 1, 64, 48, 0, 0, red);
    ObjectNode* scene = createLayerSet("W0/SCENE", 64, 48, 2);
    plain("W0/SCENE/BG", 1, 64, 48, 0, 0, grey);
    ObjectNode* top = plain("W0/TOP", 3, 8, 8, 0, 0, half);
    layerOf(top)->hasAlpha = 1;
    markSetChanged(scene);
    PixelRect whole = {0, 0, 63, 47};
    composeStats = {};
    markLayerWhole(*layerOf(w0));
    ASSERT_EQ(composeLayerSet(w0, true, whole), 0);
    EXPECT_EQ(composeStats.layersBlended, 2u);  // BG and TOP; OLD is hidden
    const PixelBuffer& screen = layerOf(w0)->pictures.source;
    EXPECT_EQ(screen.row(20)[20], grey);
    EXPECT_NE(screen.row(0)[0], grey);  // TOP blended over BG

    // A set smaller than the area hides nothing beyond its own rectangle.
    layerOf(scene)->x = 8;
    markLayerWhole(*layerOf(w0));
    composeStats = {};
    ASSERT_EQ(composeLayerSet(w0, true, whole), 0);
    EXPECT_EQ(composeStats.layersBlended, 3u);
    EXPECT_EQ(screen.row(20)[4], red);
    EXPECT_EQ(screen.row(20)[20], grey);
}

TEST_F(LayerTree, DeletingTheShownSetMakesTheWindowForgetIt)
{
    ObjectNode* s = createLayerSet("W0/S", 4, 4, 2);
    ASSERT_EQ(showLayerSetInWindow(1, s), 0);
    EXPECT_NE(windowRecords[1].shownLayerSet, nullptr);
    deleteLayerSubtree(s);
    EXPECT_EQ(windowRecords[1].shownLayerSet, nullptr);
}

// The tray icon and the window shape are cut from any layer: a plain picture layer is
// found by the layer tree's own resolver, as a layer set is.
TEST_F(LayerTree, TrayIconAndShapeTakeAPlainLayerThroughTheTree)
{
    ObjectNode* icon = plain("W0/ICON", 2, 16, 16, 0, 0, 0x00204080u);
    ASSERT_NE(layerPictureResolver, nullptr);
    EXPECT_EQ(layerPictureResolver("ICON"), layerRecordPixels(*layerOf(icon)));
    EXPECT_EQ(layerPictureResolver("NONE"), nullptr);
    removeTrayIcon();
    ASSERT_EQ(trayIconCommand(WindowCommandArgs{}.set(1, 1).setText(3, "ICON")), 0);
    EXPECT_EQ(trayIcon.applicationIcon, 0);
    EXPECT_EQ(trayIcon.pixels[5 * 16 + 5], 0xFF204080u);
    removeTrayIcon();
    deleteLayerSubtree(icon);
}

}  // namespace
