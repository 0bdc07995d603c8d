// The layer tree: records, names, the dirty-area bookkeeping, creating layer sets and
// releasing layers.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/text_format.h"
#include "graphics/graphics_steps.h"
#include "graphics/gpu_renderer.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "script/compiled_config.h"

// Raised only in newLayerRecord and lowered wherever such a record is deleted, so any new path
// that deletes a record must also lower it.
int64_t liveLayerRecords = 0;
// Stays null until a player installs a handler; dropRecord then skips the call.
void (*layerReleaseSlot)(ObjectNode* node, LayerRecord& r, bool last) = nullptr;
uint8_t layerRedrawRequested = 0;
ObjectNode* directScreenLayer = nullptr;

namespace {
constexpr int messageOutOfMemory = 100010;
constexpr int messageSpaceInLayerName = 100242;
}

LayerRecord* newLayerRecord()
{
    // The nothrow form turns an allocation failure into null, which is reported instead of thrown;
    // the member defaults give refCount 1 and a 1 x 1 size.
    LayerRecord* r = new (std::nothrow) LayerRecord;
    if (!r) {
        reportAtPlain(messageOutOfMemory, 1);
        return nullptr;
    }
    // Counted only once the record exists, so the failure path leaves the count unchanged.
    ++liveLayerRecords;
    return r;
}

void freeLayerPictures(LayerRecord& r)
{
    releaseLayerPictures(r.pictures);
    // Clears showsProcessed and processedFrame together with the buffers so the record no longer
    // claims a processed copy it has released.
    r.pictures.showsProcessed = false;
    r.pictures.processedFrame = 0;
    gifFrameTableFree(r.pictureLayers);
}

void replaceLayerPicture(LayerRecord& r, PixelBuffer& buf)
{
    releaseLayerPictures(r.pictures);
    // The struct copy hands over the pixel pointer; resetting buf right after leaves the record as
    // the only holder of the bytes.
    r.pictures.source = buf;
    r.pictures.showsProcessed = false;
    r.pictures.processedFrame = 0;
    buf = PixelBuffer{};
    // The size follows the new buffer; createLayerSet overwrites it afterwards with the requested
    // size.
    r.width = r.loadedWidth = r.pictures.source.width;
    r.height = r.loadedHeight = r.pictures.source.height;
}

int resolveLayerPath(char* out, size_t cap, const char* name, bool numbered, int64_t number)
{
    // A layer name never holds a space, plain or not (0x20 is never the second byte of
    // a double-byte character, so a byte scan is exact).
    if (name && std::strchr(name, ' ')) {
        reportAt(messageSpaceInLayerName, 1, {name});
        return -1;
    }
    // Without a number, resolvePath's kind comes back unchanged: 0 plain, 1 set, negative after a
    // report.
    if (!numbered)
        return resolvePath(out, cap, name, layerGroupPath, false);
    // "NAME.N" always names a plain layer.
    char withNumber[4096 + 32];
    // For example, name "bg" with number 3 gives "bg.3"; a null name gives ".3".
    std::snprintf(withNumber, sizeof withNumber, "%s.%" PRId64, name ? name : "", number);
    int kind = resolvePath(out, cap, withNumber, layerGroupPath, false);
    // Any successful kind collapses to 0 because a numbered name is always a plain layer.
    return kind < 0 ? -1 : 0;
}

ObjectNode* findLayerNode(const char* resolved, int setPath)
{
    if (!layerRoot || !resolved || !resolved[0])
        return nullptr;
    // Looks for the kind the path suggests first, then the other one, so a name is still found
    // when the guess is wrong.
    ObjectNode* node = findNode(layerRoot, resolved, setPath ? findGroup : findLeaf);
    if (!node)
        node = findNode(layerRoot, resolved, setPath ? findLeaf : findGroup);
    return node;
}

ObjectNode* findLayerByName(const char* name, int& error)
{
    error = 0;
    char path[objectPathCapacity];
    int kind = resolveLayerPath(path, sizeof path, name);
    if (kind < 0) {
        error = -1;
        return nullptr;
    }
    return findLayerNode(path, kind);
}

void markLayerWhole(LayerRecord& r)
{
    r.dirtyLeft = 0;
    r.dirtyTop = 0;
    // Coordinates are inclusive: a width of 640 gives right 639; a width of 0 gives -1, so left >
    // right marks the rectangle as empty.
    r.dirtyRight = int64_t(r.width) - 1;
    r.dirtyBottom = int64_t(r.height) - 1;
    r.dirty = 1;
}

void mergeLayerDirty(LayerRecord& r, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    if (r.width <= 0 || r.height <= 0)
        return;
    // Rejects rectangles wholly outside the picture and inverted ones before any clipping.
    if (left >= r.width || top >= r.height || right < 0 || bottom < 0 || left > right || top > bottom)
        return;
    // Clips to the picture: with width 100, left -5 and right 120 become 0 and 99.
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > r.width - 1)
        right = r.width - 1;
    if (bottom > r.height - 1)
        bottom = r.height - 1;
    // A pending whole-picture request wins over the given rectangle and is used up here.
    if (r.dirtyAll) {
        r.dirtyAll = 0;
        markLayerWhole(r);
        return;
    }
    // When nothing is dirty yet, or the stored rectangle is inverted (as markLayerWhole leaves it
    // for a zero size), the new rectangle replaces it rather than being merged.
    if (!r.dirty || r.dirtyLeft > r.dirtyRight || r.dirtyTop > r.dirtyBottom) {
        r.dirtyLeft = left;
        r.dirtyTop = top;
        r.dirtyRight = right;
        r.dirtyBottom = bottom;
    } else {
        // Union, for example a dirty 10..20 merged with 5..15 gives 5..20.
        if (left < r.dirtyLeft)
            r.dirtyLeft = left;
        if (top < r.dirtyTop)
            r.dirtyTop = top;
        if (right > r.dirtyRight)
            r.dirtyRight = right;
        if (bottom > r.dirtyBottom)
            r.dirtyBottom = bottom;
    }
    r.dirty = 1;
}

namespace {
// Carries a rectangle in node's coordinates' parent frame upwards: offset by each
// node's position, merged into each ancestor below the root.
void propagate(ObjectNode* node, int64_t left, int64_t top, int64_t right, int64_t bottom)
{
    // Each step shifts the rectangle by the node's position into its parent's frame: a child at x
    // 30 with 0..9 gives 30..39, and a parent at x 100 then passes 130..139 upward.
    for (ObjectNode* cur = node; cur && cur->parent && cur != layerRoot; cur = cur->parent) {
        LayerRecord* own = layerOf(cur);
        LayerRecord* parent = layerOf(cur->parent);
        // The root never receives a rectangle, and a missing record ends the walk.
        if (!own || !parent || cur->parent == layerRoot)
            return;
        left += own->x;
        right += own->x;
        top += own->y;
        bottom += own->y;
        mergeLayerDirty(*parent, left, top, right, bottom);
    }
}

// Whether a plain child contributes its rectangle to its set's change.
bool contributes(const LayerRecord& r)
{
    // Invisible, fully transparent, masked with level 0 or textured children add nothing.
    return r.visible && r.opacity != 0 && !(r.maskLayerName[0] && r.maskLevel == 0) && r.textureState == 0;
}

// Merges the areas of set's children into its dirty rectangle, recursively. A grouping
// set (no size) has no rectangle to merge into: it returns the union of its children's
// areas in its own coordinates, unclipped, for its parent to take instead.
PixelRect gatherChildren(ObjectNode* set)
{
    PixelRect gathered = emptyPixelRect;
    LayerRecord* r = layerOf(set);
    if (!r)
        return gathered;
    const bool groupOnly = layerSetIsGroupOnly(*r);
    for (ObjectNode* c = set->firstChild; c; c = c->next) {
        LayerRecord* cr = layerOf(c);
        if (!cr)
            continue;
        PixelRect area = emptyPixelRect;
        // The child set is gathered first so that its own dirty rectangle is current before it is
        // read.
        if (c->kind == objectGroup) {
            PixelRect inner = gatherChildren(c);
            // A grouping child passes on the union of its children; a sized child passes on only
            // its dirty rectangle.
            if (layerSetIsGroupOnly(*cr))
                area = inner;
            else if (cr->dirty)
                area = {cr->dirtyLeft, cr->dirtyTop, cr->dirtyRight, cr->dirtyBottom};
        } else if (contributes(*cr)) {
            area = {0, 0, int64_t(cr->width) - 1, int64_t(cr->height) - 1};
        }
        if (rectIsEmpty(area))
            continue;
        // Moves the area from the child's frame into this set's frame by the child's position.
        area = {area.left + cr->x, area.top + cr->y, area.right + cr->x, area.bottom + cr->y};
        // A grouping set collects an unclipped union for its caller; a sized set clips it into its
        // own dirty rectangle.
        if (groupOnly)
            mergeRect(gathered, area);
        else
            mergeLayerDirty(*r, area.left, area.top, area.right, area.bottom);
    }
    return gathered;
}
}  // namespace

void markLayerChanged(ObjectNode* node)
{
    LayerRecord* r = layerOf(node);
    if (!r)
        return;
    // A plain layer always reports its whole area; its own dirty rectangle is not used here.
    propagate(node, 0, 0, int64_t(r->width) - 1, int64_t(r->height) - 1);
}

void markSetChanged(ObjectNode* node)
{
    LayerRecord* r = layerOf(node);
    if (!r)
        return;
    PixelRect gathered = gatherChildren(node);
    // A grouping set passes its children's areas on; it has none of its own.
    if (layerSetIsGroupOnly(*r)) {
        if (!rectIsEmpty(gathered))
            propagate(node, gathered.left, gathered.top, gathered.right, gathered.bottom);
    } else if (r->dirty) {
        propagate(node, r->dirtyLeft, r->dirtyTop, r->dirtyRight, r->dirtyBottom);
    }
}

int allocateSetPicture(PixelBuffer& buf, int32_t w, int32_t h)
{
    // Only a zero width or height, with both sizes non-negative and the width within the limit,
    // takes the grouping path; every other size goes to the allocator, which reports refusals.
    if (w < 0 || h < 0 || w > pixelBufferMaxWidth || (w > 0 && h > 0))
        return pixelBufferAllocate(buf, w, h);
    pixelBufferFree(buf);
    // A grouping buffer holds only the zeroed spare pixel, the size pixelBufferBytes gives for 0 x
    // 0.
    buf.bytes = static_cast<uint8_t*>(std::calloc(1, pixelBufferBytes(0, 0)));
    if (!buf.bytes) {
        char detail[128];
        formatText(detail, sizeof detail, "メモリ確保エラーです。[%s](%d, %d)", {"", w, h});
        report(104030, 1, {detail});
        return pixelBufferNoMemory;
    }
    return 0;
}

void markLayer(ObjectNode* node)
{
    // A null node falls through to markLayerChanged, which returns because it finds no record.
    if (node && node->kind == objectGroup)
        markSetChanged(node);
    else
        markLayerChanged(node);
}

ObjectNode* createLayerSet(const char* resolved, int32_t w, int32_t h, int64_t key)
{
    // Refuse the size before the node exists, so a failure leaves no empty set behind.
    PixelBuffer buf;
    if (allocateSetPicture(buf, w, h) != 0)
        return nullptr;
    LayerRecord* r = newLayerRecord();
    if (!r) {
        pixelBufferFree(buf);
        return nullptr;
    }
    ObjectNode* node = createNode(layerRoot, resolved, objectGroup, key);
    if (!node) {
        pixelBufferFree(buf);
        // The record never reached a node, so it is deleted here and the counter lowered by hand.
        delete r;
        --liveLayerRecords;
        return nullptr;
    }
    node->record = r;
    replaceLayerPicture(*r, buf);
    // Restores the requested size after replaceLayerPicture took the buffer's size.
    r->width = r->loadedWidth = w;
    r->height = r->loadedHeight = h;
    // A grouping set gets no rectangle; markLayerWhole would store an inverted one.
    if (!layerSetIsGroupOnly(*r))
        markLayerWhole(*r);
    markSetChanged(node);
    return node;
}

namespace {
void dropRecord(ObjectNode* node)
{
    LayerRecord* r = layerOf(node);
    // The node lets go of the record first; aliases may still hold it.
    node->record = nullptr;
    if (node == directScreenLayer)
        directScreenLayer = nullptr;
    if (!r)
        return;
    if (r->shown)
        forgetLayerView(*r);
    // The handler sees last before the decrement, so it is true only for the final holder.
    if (layerReleaseSlot)
        layerReleaseSlot(node, *r, r->refCount <= 1);
    if (--r->refCount > 0)
        return;
    freeLayerPictures(*r);
    // Freeing GPU textures asks the renderer to redraw.
    if (r->textures) {
        releaseLayerTextures(*r);
        layerRedrawRequested = 1;
    }
    r->textureState = 0;
    releaseLayerView(*r);
    delete r;
    --liveLayerRecords;
}
}  // namespace

void releaseLayer(ObjectNode* node)
{
    if (!node)
        return;
    dropRecord(node);
    // The record is dropped first because dropRecord reads node->record.
    deleteNode(node);
}

void deleteLayerSubtree(ObjectNode* node)
{
    if (!node)
        return;
    // dropRecord runs as deleteGroup's per-node callback for the subtree.
    deleteGroup(node, dropRecord);
}

// The root's record has the screen size; W0 is a screen-sized set shown by window 0.
int attachLayerRootRecords(ObjectNode* root, ObjectNode* w0)
{
    // Falls back to 640 x 480 when the configured screen size is not positive.
    int32_t w = compiledConfiguration.screenWidth > 0 ? compiledConfiguration.screenWidth : 640;
    int32_t h = compiledConfiguration.screenHeight > 0 ? compiledConfiguration.screenHeight : 480;
    LayerRecord* rootRecord = newLayerRecord();
    if (!rootRecord)
        return -1;
    rootRecord->width = rootRecord->loadedWidth = w;
    rootRecord->height = rootRecord->loadedHeight = h;
    root->record = rootRecord;
    PixelBuffer buf;
    if (pixelBufferAllocate(buf, w, h) != 0)
        return -1;
    LayerRecord* set = newLayerRecord();
    if (!set) {
        pixelBufferFree(buf);
        return -1;
    }
    w0->record = set;
    replaceLayerPicture(*set, buf);
    markLayerWhole(*set);
    // Later layer names resolve against W0.
    std::strcpy(layerGroupPath, "W0");
    return showLayerSetInWindow(0, w0);
}
