// How windows see layer sets: a window shows a ShownPicture; for a layer set that is
// its view, kept in step with the set's record once per frame (updateLayerTree) and
// composed from the layer tree when the presenter asks (shownSetComposer).
#pragma once
#include <cstdint>

#include "engine/object_tree.h"
#include "graphics/compositor.h"

struct LayerRecord;
struct ShownPicture;

// Gives the presenter the tree's composer and the window commands the set resolver
// (start-up, with the layer root).
void installLayerHooks();
// Makes window w show the layer set node (its view is made on first use). 0, or -1.
int showLayerSetInWindow(int w, ObjectNode* node);
// The set's view (made on first use), or null for a plain layer or without memory.
ShownPicture* layerViewOf(ObjectNode* node);
// Every window that shows the record's view forgets it; shown is cleared.
void forgetLayerView(LayerRecord& r);
// The layer set whose view picture is, or null.
ObjectNode* layerNodeOfView(const ShownPicture* picture);
// Frees the record's view (the record is being freed).
void releaseLayerView(LayerRecord& r);

// Composes the layer set node. Window mode (windowMode true): nested sets are not
// composed into their own pictures, their children are drawn straight into the
// target. Set mode: a nested set is composed into its own picture first and then
// drawn like a plain layer. Only the set's dirty area within clip is drawn; it is
// merged into the set's present rectangle. 0, or -1 after a report.
int composeLayerSet(ObjectNode* node, bool windowMode, const PixelRect& clip);
// compose set now: the whole set, set mode.
int composeLayerSetNow(ObjectNode* node);
