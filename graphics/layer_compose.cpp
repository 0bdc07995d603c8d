// Composing the layer tree, and the windows' views of layer sets. The compositor's
// pieces (compositor.h) draw flat runs of layers; this walk feeds them a set's children
// bottom to top, descending into nested sets as the mode asks.
#include <new>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "graphics/blend_kernels.h"
#include "graphics/graphics_steps.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "present/presenter.h"
#include "present/window_commands.h"
#include "present/window_record.h"

namespace {
// A set's view: the ShownPicture comes first so the presenter's pointer leads back here.
struct LayerView {
    ShownPicture picture;
    ObjectNode* node = nullptr;
    LayerView* next = nullptr;
};
LayerView* views = nullptr;

LayerView* viewOfPicture(ShownPicture* p)
{
    for (LayerView* v = views; v; v = v->next)
        if (&v->picture == p)
            return v;
    return nullptr;
}

void syncView(LayerView& v)
{
    LayerRecord* r = layerOf(v.node);
    if (!r)
        return;
    v.picture.shown = uint8_t(r->shown);
    v.picture.visible = uint8_t(r->visible);
    v.picture.x = r->x;
    v.picture.y = r->y;
    v.picture.width = r->width;
    v.picture.height = r->height;
    v.picture.pixels = r->pictures.source.bytes ? &r->pictures.source : nullptr;
    if (r->dirty)
        v.picture.dirty = 1;
}

// The layers of the runs being drawn; grows to the largest tree seen, then reused.
std::vector<ComposeLayer> runLayers;

ComposeLayer describe(ObjectNode* child, LayerRecord& r, int64_t offsetX, int64_t offsetY, int& error)
{
    ComposeLayer l;
    l.name = child->name;
    l.pictures = &r.pictures;
    l.x = offsetX + r.x;
    l.y = offsetY + r.y;
    l.opacity = r.opacity;
    l.blendMode = uint8_t(r.blendMode);
    l.visible = uint8_t(r.visible);
    l.hasAlpha = uint8_t(r.hasAlpha);
    l.textureState = uint8_t(r.textureState);
    l.colourTone = r.colourTone;
    l.saturation = r.saturation;
    l.maskName = r.maskLayerName;
    l.maskLevel = r.maskLevel;
    l.maskSoftness = r.maskSoftness;
    error = 0;
    if (r.maskLayerName[0]) {
        ObjectNode* mask = findLayerByName(r.maskLayerName, error);
        LayerRecord* mr = layerOf(mask);
        l.mask = mr ? &mr->pictures : nullptr;
        if (!l.mask)
            l.maskName = "";  // a name that names no layer counts as no mask
    }
    return l;
}

// Adds set's children to the run, bottom first, offset by (offsetX, offsetY) and
// limited to clip (target coordinates). Window mode flattens nested sets into the
// run, each child limited to its set's rectangle; set mode composes a nested set into
// its own picture and adds it like a plain layer. A grouping set (no size) is always
// flattened, without a rectangle of its own. One flat run lets the occlusion search
// find a covering layer inside nested sets too. 0, or -1 after a report.
int appendChildren(ObjectNode* set, int64_t offsetX, int64_t offsetY, const PixelRect& clip, bool windowMode)
{
    for (ObjectNode* c = set->firstChild; c; c = c->next) {
        LayerRecord* cr = layerOf(c);
        if (!cr)
            continue;
        if (c->kind == objectGroup && (windowMode || layerSetIsGroupOnly(*cr))) {
            PixelRect inner = clip;
            if (!layerSetIsGroupOnly(*cr))
                inner = intersectRects(clip, {offsetX + cr->x, offsetY + cr->y, offsetX + cr->x + cr->width - 1,
                                              offsetY + cr->y + cr->height - 1});
            // The nested set keeps its change: another window may show it this frame.
            // Every set's change is cleared once the frame is presented.
            if (!rectIsEmpty(inner) && appendChildren(c, offsetX + cr->x, offsetY + cr->y, inner, windowMode) != 0)
                return -1;
            continue;
        }
        if (c->kind == objectGroup) {
            size_t keep = runLayers.size();
            PixelRect whole = {0, 0, int64_t(cr->width) - 1, int64_t(cr->height) - 1};
            if (composeLayerSet(c, false, whole) != 0)
                return -1;
            runLayers.resize(keep);
            cr->hasAlpha = 0;  // a set composed on its own counts as opaque when drawn
        }
        int error = 0;
        ComposeLayer l = describe(c, *cr, offsetX, offsetY, error);
        if (error)
            return -1;
        l.clip = clip;
        runLayers.push_back(l);
    }
    return 0;
}
}  // namespace

int composeLayerSet(ObjectNode* node, bool windowMode, const PixelRect& clip)
{
    LayerRecord* r = layerOf(node);
    if (!r || !r->pictures.source.bytes)
        return 0;
    r->hasAlpha = windowMode ? 1 : 0;
    // A grouping set has no picture to compose into: its parent draws its children.
    if (!r->dirty || layerSetIsGroupOnly(*r))
        return 0;
    PixelRect dirty = {r->dirtyLeft, r->dirtyTop, r->dirtyRight, r->dirtyBottom};
    PixelRect present = {r->presentLeft, r->presentTop, r->presentRight, r->presentBottom};
    PixelRect area = takeDirtyArea(dirty, clip, present);
    r->presentLeft = present.left;
    r->presentTop = present.top;
    r->presentRight = present.right;
    r->presentBottom = present.bottom;
    r->dirty = 0;
    r->dirtyAll = 0;
    r->dirtyLeft = r->dirtyTop = emptyPixelRect.left;
    r->dirtyRight = r->dirtyBottom = emptyPixelRect.right;
    if (rectIsEmpty(area))
        return 0;
    PixelBuffer& target = r->pictures.source;
    const size_t from = runLayers.size();
    int result = appendChildren(node, 0, 0, area, windowMode);
    // The area is cleared only where no layer of the run covers it (composeLayers).
    if (result == 0 && runLayers.size() > from)
        result = composeLayers(target, area,
                               std::span<const ComposeLayer>(runLayers.data() + from, runLayers.size() - from),
                               frameCount, true);
    else if (result == 0)
        clearArea(target, area);
    runLayers.resize(from);
    if (r->view)
        pictureMarkChanged(*r->view, area.left, area.top, area.right, area.bottom);
    return result;
}

int composeLayerSetNow(ObjectNode* node)
{
    LayerRecord* r = layerOf(node);
    if (!r)
        return 0;
    PixelRect whole = {0, 0, int64_t(r->width) - 1, int64_t(r->height) - 1};
    return composeLayerSet(node, false, whole);
}

ShownPicture* layerViewOf(ObjectNode* node)
{
    LayerRecord* r = layerOf(node);
    if (!r || node->kind != objectGroup)
        return nullptr;
    if (!r->view) {
        LayerView* v = new (std::nothrow) LayerView;
        if (!v)
            return nullptr;
        v->node = node;
        v->next = views;
        views = v;
        r->view = &v->picture;
        if (!layerSetIsGroupOnly(*r))
            markLayerWhole(*r);
    }
    syncView(*static_cast<LayerView*>(viewOfPicture(r->view)));
    return r->view;
}

int showLayerSetInWindow(int w, ObjectNode* node)
{
    if (w < 0 || w >= windowCount)
        return -1;
    ShownPicture* p = layerViewOf(node);
    if (!p)
        return -1;
    layerOf(node)->shown = 1;
    p->shown = 1;
    windowRecords[w].shownLayerSet = p;
    return 0;
}

void forgetLayerView(LayerRecord& r)
{
    r.shown = 0;
    if (!r.view)
        return;
    r.view->shown = 0;
    for (WindowRecord& w : windowRecords) {
        if (w.shownLayerSet == r.view)
            w.shownLayerSet = nullptr;
        if (w.boundLayer == r.view)
            w.boundLayer = nullptr;
    }
}

void releaseLayerView(LayerRecord& r)
{
    if (!r.view)
        return;
    forgetLayerView(r);
    for (LayerView** link = &views; *link; link = &(*link)->next) {
        if (&(*link)->picture == r.view) {
            LayerView* dead = *link;
            *link = dead->next;
            delete dead;
            break;
        }
    }
    r.view = nullptr;
}

ObjectNode* layerNodeOfView(const ShownPicture* picture)
{
    LayerView* v = viewOfPicture(const_cast<ShownPicture*>(picture));
    return v ? v->node : nullptr;
}

namespace {
// The presenter's composer: window mode for the set a window shows.
int composeShownSet(ShownPicture& picture)
{
    LayerView* v = viewOfPicture(&picture);
    // Until the blend routines are selected at start-up there is nothing to draw with.
    if (!v || !primitives.copyBytes)
        return 0;
    LayerRecord* r = layerOf(v->node);
    if (!r)
        return 0;
    PixelRect whole = {0, 0, int64_t(r->width) - 1, int64_t(r->height) - 1};
    return composeLayerSet(v->node, true, whole);
}

// The window commands name the set to show by a layer path.
ShownPicture* resolveShownSet(const char* name)
{
    int error = 0;
    ObjectNode* node = findLayerByName(name, error);
    if (!node || node->kind != objectGroup)
        return nullptr;
    ShownPicture* p = layerViewOf(node);
    if (p)
        layerOf(node)->shown = 1;
    return p;
}

// The shape and icon commands take the picture of any layer.
const PixelBuffer* resolveLayerPicture(const char* name)
{
    int error = 0;
    LayerRecord* r = layerOf(findLayerByName(name, error));
    return r ? layerRecordPixels(*r) : nullptr;
}
}  // namespace

// Once per frame, after the task walk: the windows' views take the sets' state.
void installLayerHooks()
{
    shownSetComposer = composeShownSet;
    layerSetResolver = resolveShownSet;
    layerPictureResolver = resolveLayerPicture;
}

namespace {
void clearSetChanges(ObjectNode* set)
{
    for (ObjectNode* c = set->firstChild; c; c = c->next)
        if (c->kind == objectGroup)
            clearSetChanges(c);
    if (LayerRecord* r = layerOf(set)) {
        r->dirty = 0;
        r->dirtyLeft = r->dirtyTop = emptyPixelRect.left;
        r->dirtyRight = r->dirtyBottom = emptyPixelRect.right;
    }
}
}  // namespace

void clearLayerSetChanges()
{
    if (layerRoot)
        clearSetChanges(layerRoot);
}

void updateLayerTree()
{
    for (LayerView* v = views; v; v = v->next)
        syncView(*v);
}
