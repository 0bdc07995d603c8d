// cmdLayerDraw (slot 2): one operation per call on a rectangle of a source layer's
// picture, written into the first destination (created when missing) or back into
// the source. This file is the command's front: the source, the destinations, the
// rectangle, the dispatch in its fixed order, the level checks and errors, and where
// each result goes. The pixel work is in draw_filters.cpp, draw_scale.cpp,
// draw_rotate.cpp and draw_paste.cpp.
#include "graphics/draw_commands.h"

#include <algorithm>
#include <cstring>

#include "engine/message_box.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "engine/trace.h"
#include "formats/command_slots.h"
#include "graphics/draw_operations.h"
#include "graphics/draw_slots.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/variable_commands.h"

// GPU texture refresh hook, called only by the sprite operation and only when set.
int (*gpuRefreshTexturesSlot)(ObjectNode*, const PixelBuffer&) = nullptr;
// GPU capture hook. While it is null, capture only traces once and succeeds.
int (*gpuCaptureSlot)(ObjectNode*) = nullptr;
// Text hook. The last argument enters as the x where text starts and returns the x it reached,
// which becomes the paste start.
int (*drawTextSlot)(ObjectNode*, const char*, int64_t, int64_t, int64_t, int64_t, int64_t&) = nullptr;
// Optional hook run after copyWithAttributes, moving what belongs to the source node over to the
// first destination.
void (*moveEmotePlayerSlot)(ObjectNode*, ObjectNode*) = nullptr;
// Font slot chosen by the fontSlot row. It persists between calls until cmdLayerDraw resets it to
// 0.
int64_t drawFontSlot = 0;

namespace {
namespace drawArg {
// Argument indexes are looked up by name at compile time. isScale, isPasteRow and the unclamped
// loop in cmdLayerDraw compare id ranges, so scaleNearest..scaleLanczos and paste..margins must
// stay contiguous in the catalogue.
constexpr int
    source = argOf(slotDraw, "source"), dest = argOf(slotDraw, "dest"), dest2 = argOf(slotDraw, "dest2"),
    dest3 = argOf(slotDraw, "dest3"), sourceNumber = argOf(slotDraw, "sourceNumber"),
    destNumber = argOf(slotDraw, "destNumber"), dest2Number = argOf(slotDraw, "dest2Number"),
    dest3Number = argOf(slotDraw, "dest3Number"), level = argOf(slotDraw, "level"), value2 = argOf(slotDraw, "value2"),
    text = argOf(slotDraw, "text"), left = argOf(slotDraw, "left"), top = argOf(slotDraw, "top"),
    right = argOf(slotDraw, "right"), bottom = argOf(slotDraw, "bottom"), width = argOf(slotDraw, "width"),
    height = argOf(slotDraw, "height"), leftFine = argOf(slotDraw, "leftFine"), topFine = argOf(slotDraw, "topFine"),
    rightFine = argOf(slotDraw, "rightFine"), bottomFine = argOf(slotDraw, "bottomFine"),
    widthFine = argOf(slotDraw, "widthFine"), heightFine = argOf(slotDraw, "heightFine"),
    scaleNearest = argOf(slotDraw, "scaleNearest"), scaleBilinear = argOf(slotDraw, "scaleBilinear"),
    scaleBicubic = argOf(slotDraw, "scaleBicubic"), scaleParallel = argOf(slotDraw, "scaleParallel"),
    scaleLanczos = argOf(slotDraw, "scaleLanczos"), rotate = argOf(slotDraw, "rotate"),
    rotateSmooth = argOf(slotDraw, "rotateSmooth"), saturation = argOf(slotDraw, "saturation"),
    tone = argOf(slotDraw, "tone"), sepia = argOf(slotDraw, "sepia"), paste = argOf(slotDraw, "paste"),
    paste2 = argOf(slotDraw, "paste2"), crossFade = argOf(slotDraw, "crossFade"), nothing = argOf(slotDraw, "nothing"),
    differenceCopy = argOf(slotDraw, "differenceCopy"), equalityCopy = argOf(slotDraw, "equalityCopy"),
    crop = argOf(slotDraw, "crop"), margins = argOf(slotDraw, "margins"), brightness = argOf(slotDraw, "brightness"),
    threshold = argOf(slotDraw, "threshold"), flip = argOf(slotDraw, "flip"), mirror = argOf(slotDraw, "mirror"),
    mosaic = argOf(slotDraw, "mosaic"), blur = argOf(slotDraw, "blur"), blurHorizontal = argOf(slotDraw, "blurHorizontal"),
    blurVertical = argOf(slotDraw, "blurVertical"), blurBox = argOf(slotDraw, "blurBox"),
    softShadow = argOf(slotDraw, "softShadow"), shadowBlur = argOf(slotDraw, "shadowBlur"),
    shuffle = argOf(slotDraw, "shuffle"), waveHorizontal = argOf(slotDraw, "waveHorizontal"),
    waveVertical = argOf(slotDraw, "waveVertical"), wave = argOf(slotDraw, "wave"), negative = argOf(slotDraw, "negative"),
    fill = argOf(slotDraw, "fill"), alpha = argOf(slotDraw, "alpha"), fillPixel = argOf(slotDraw, "fillPixel"),
    alphaRamp = argOf(slotDraw, "alphaRamp"), swirl = argOf(slotDraw, "swirl"), fontSlot = argOf(slotDraw, "fontSlot"),
    drawText = argOf(slotDraw, "drawText"), copyWithAttributes = argOf(slotDraw, "copyWithAttributes"),
    copy = argOf(slotDraw, "copy"), swap = argOf(slotDraw, "swap"), swap2 = argOf(slotDraw, "swap2"),
    sprite = argOf(slotDraw, "sprite"), capture = argOf(slotDraw, "capture");
}  // namespace drawArg

// Report numbers passed to reportAt. The range report takes command name, argument name, value,
// low and high.
constexpr int messageRange = 101000;
constexpr int messageSwapRect = 101281;
constexpr int messageRotateRect = 101282;
constexpr int messageMosaicRect = 101283;
constexpr int messageShuffleRect = 101284;
constexpr int messageDestIsSet = 101291;
constexpr int messageNoCopyDest = 101296;
constexpr int messageNoSwapDest = 101297;
constexpr int messageNoPasteDest = 101298;

// The operations in the order the first present one is chosen.
constexpr int dispatchOrder[] = {
    drawArg::scaleNearest, drawArg::scaleBilinear, drawArg::scaleBicubic, drawArg::scaleParallel, drawArg::scaleLanczos,
    drawArg::rotate, drawArg::rotateSmooth, drawArg::saturation, drawArg::tone, drawArg::sepia, drawArg::brightness,
    drawArg::threshold, drawArg::flip, drawArg::mirror, drawArg::mosaic, drawArg::blur, drawArg::blurHorizontal,
    drawArg::blurVertical, drawArg::blurBox, drawArg::softShadow, drawArg::shadowBlur, drawArg::shuffle,
    drawArg::waveHorizontal, drawArg::waveVertical, drawArg::wave, drawArg::swirl, drawArg::negative, drawArg::fill,
    drawArg::alpha, drawArg::fillPixel, drawArg::alphaRamp, drawArg::fontSlot, drawArg::drawText, drawArg::paste,
    drawArg::paste2, drawArg::crossFade, drawArg::nothing, drawArg::differenceCopy, drawArg::equalityCopy, drawArg::crop,
    drawArg::margins, drawArg::copyWithAttributes, drawArg::copy, drawArg::swap, drawArg::swap2, drawArg::sprite,
    drawArg::capture,
};

// One call's layers and rectangles.
struct DrawCall {
    ObjectNode* sourceNode = nullptr;
    // Stays null when the path names no layer record; cmdLayerDraw then returns 0 without
    // reporting.
    LayerRecord* source = nullptr;
    // Each entry is null when its destination argument pair is absent.
    ObjectNode* dest[3] = {};
    int destCount = 0;
    PixelRect rect{};       // pixels, inclusive
    PixelRect fine{};       // hundredths of a pixel
    bool rectGiven = false;  // any of the rectangle arguments
    // The raw level argument. Each operation range-checks or clamps it itself.
    int64_t level = 0;
    int64_t pasteX = 0;  // where pastes start: argument 13, or after drawn text
};

// The bounds are inclusive. On failure the range report is issued and false tells the caller to
// return -1.
bool inRange(int id, int64_t value, int64_t lo, int64_t hi)
{
    if (value >= lo && value <= hi)
        return true;
    reportAt(messageRange, 1,
             {commandName(slotDraw), argumentName(slotDraw, id), static_cast<long long>(value), static_cast<long long>(lo),
              static_cast<long long>(hi)});
    return false;
}

// A destination argument: its node, created as a plain layer with key 1 when missing.
// 0 (node may stay null when the argument is absent), or -1 after a report.
int takeDestination(int pathId, int numberId, ObjectNode*& node)
{
    // Cleared first, so a destination that is absent or fails leaves null behind.
    node = nullptr;
    if (!argGiven(pathId) && !argGiven(numberId))
        return 0;
    char path[objectPathCapacity];
    int kind = resolveLayerPath(path, sizeof path, argText(pathId), argGiven(numberId), argInteger(numberId));
    if (kind < 0)
        return -1;
    // A path of kind 1 is refused with messageDestIsSet; only kind 0 paths become destinations.
    if (kind == 1) {
        reportAt(messageDestIsSet, 1, {path});
        return -1;
    }
    // A missing destination is created as a leaf with key 1 under layerRoot.
    node = findNode(layerRoot, path, findLeaf);
    if (!node) {
        node = createNode(layerRoot, path, objectLeaf, 1);
        if (!node)
            return -1;
    }
    // A node without a record gets a new one, so later layerOf dereferences of destinations always
    // have a record.
    if (!node->record) {
        node->record = newLayerRecord();
        if (!node->record)
            return -1;
    }
    // Every destination taken is marked changed before any operation runs, even one that later
    // does nothing.
    markLayerChanged(node);
    return 0;
}

// The rectangle rules: given values clamped into the picture, unless the operation
// (scaling, rotation, pastes) uses them as they are.
void takeRectangle(DrawCall& c, bool unclamped)
{
    // For an empty picture, lastX is -1; clampRect raises the bound to 0, so coordinates then
    // clamp to 0.
    const int64_t lastX = int64_t(c.source->loadedWidth) - 1, lastY = int64_t(c.source->loadedHeight) - 1;
    auto value = [](int id, int64_t fallback) { return argGiven(id) ? argInteger(id) : fallback; };
    PixelRect& r = c.rect;
    // Missing edges default to the whole picture.
    r = {value(drawArg::left, 0), value(drawArg::top, 0), value(drawArg::right, lastX), value(drawArg::bottom, lastY)};
    auto clampRect = [](PixelRect& q, int64_t maxX, int64_t maxY) {
        // Example: in a 640-wide picture, left -5 becomes 0 and right 1000 becomes 639.
        q.left = std::clamp<int64_t>(q.left, 0, std::max<int64_t>(maxX, 0));
        q.top = std::clamp<int64_t>(q.top, 0, std::max<int64_t>(maxY, 0));
        q.right = std::clamp<int64_t>(q.right, 0, std::max<int64_t>(maxX, 0));
        q.bottom = std::clamp<int64_t>(q.bottom, 0, std::max<int64_t>(maxY, 0));
    };
    if (!unclamped)
        clampRect(r, lastX, lastY);
    // Hundredths default to the pixel values; far script values are held where x 100
    // cannot overflow.
    const int64_t limit = int64_t(1) << 40;
    auto hundredths = [&](int64_t v) { return std::clamp<int64_t>(v, -limit, limit) * 100; };
    PixelRect& f = c.fine;
    // Fine edges default to the pixel edges x 100, so right 639 becomes 63900. Given fine edges
    // replace them and, when clamping applies, are clamped to lastX x 100, which is also 63900.
    f = {value(drawArg::leftFine, hundredths(r.left)), value(drawArg::topFine, hundredths(r.top)),
         value(drawArg::rightFine, hundredths(r.right)), value(drawArg::bottomFine, hundredths(r.bottom))};
    if (!unclamped)
        clampRect(f, lastX * 100, lastY * 100);
    // Any of the eight edge arguments counts, even a value equal to its default. Rotation, mosaic,
    // shuffle and swap refuse this.
    for (int id : {drawArg::left, drawArg::top, drawArg::right, drawArg::bottom, drawArg::leftFine, drawArg::topFine,
                   drawArg::rightFine, drawArg::bottomFine})
        c.rectGiven = c.rectGiven || argGiven(id);
}

// The layer a result goes to: the first destination, or the source.
ObjectNode* targetNode(const DrawCall& c) { return c.dest[0] ? c.dest[0] : c.sourceNode; }

// The picture after colour processing (what the compositor shows), or null.
const PixelBuffer* shownPixels(LayerRecord& r)
{
    // A colour preparation failure yields null, which every caller treats as nothing to do and
    // returns 0.
    if (prepareLayerColours(r.pictures, r.colourTone, r.saturation, frameCount) != 0)
        return nullptr;
    return layerPixels(r.pictures);
}

// Makes result the target's picture, with hasAlpha, and marks it changed.
void deliver(ObjectNode* node, PixelBuffer& result, int hasAlpha)
{
    // Nodes reaching here always have a record: either takeDestination created one, or
    // cmdLayerDraw checked the source's.
    LayerRecord& r = *layerOf(node);
    markLayerChanged(node);
    // The picture is handed over here, so callers free result only on their failure paths, never
    // after deliver.
    replaceLayerPicture(r, result);
    r.hasAlpha = int8_t(hasAlpha);
    markLayer(node);
    layerRedrawRequested = 1;
}

// A paste drew into the target's own picture: the colour-processed copy is stale.
void pictureDrawnOn(ObjectNode* node)
{
    LayerRecord& r = *layerOf(node);
    // The colour-processed copy is freed and its frame reset, and markLayerWhole marks the whole
    // layer.
    pixelBufferFree(r.pictures.processed);
    r.pictures.showsProcessed = false;
    r.pictures.processedFrame = 0;
    markLayerWhole(r);
    markLayer(node);
    layerRedrawRequested = 1;
}

bool rectCoversPicture(const PixelRect& r, const PixelBuffer& p)
{
    // The edges are inclusive: a 640 x 480 picture is covered only by left <= 0, top <= 0, right
    // >= 639 and bottom >= 479.
    return r.left <= 0 && r.top <= 0 && r.right >= int64_t(p.width) - 1 && r.bottom >= int64_t(p.height) - 1;
}

// ---- scaling ----
int runScale(DrawCall& c, int id)
{
    // Fine widths truncate, so 12345 becomes 123. Without any width argument, the rectangle width
    // is used, so left 10 and right 19 give 10.
    int64_t w = argGiven(drawArg::widthFine) ? argInteger(drawArg::widthFine) / 100
                : argGiven(drawArg::width)   ? argInteger(drawArg::width)
                                             : c.rect.right - c.rect.left + 1;
    int64_t h = argGiven(drawArg::heightFine) ? argInteger(drawArg::heightFine) / 100
                : argGiven(drawArg::height)   ? argInteger(drawArg::height)
                                              : c.rect.bottom - c.rect.top + 1;
    // A failed check reports under the fine argument when it was given. Height is also bounded by
    // pixelBufferMaxWidth.
    if (!inRange(argGiven(drawArg::widthFine) ? drawArg::widthFine : drawArg::width, w, 1, pixelBufferMaxWidth) ||
        !inRange(argGiven(drawArg::heightFine) ? drawArg::heightFine : drawArg::height, h, 1, pixelBufferMaxWidth))
        return -1;
    // scaleNearest runs whenever it is given. The other methods run only when their value is 1,
    // yet size errors are still reported first.
    if (id != drawArg::scaleNearest && argInteger(id) != 1)
        return 0;  // no method chosen: the destination stays as it is
    ScaleMethod method = id == drawArg::scaleNearest    ? ScaleMethod::nearest
                         : id == drawArg::scaleBilinear ? ScaleMethod::bilinear
                         : id == drawArg::scaleBicubic  ? ScaleMethod::bicubic
                         : id == drawArg::scaleParallel ? ScaleMethod::bilinearParallel
                                                        : ScaleMethod::lanczos;
    // Nearest scaling reads the shown, colour-processed picture. The other methods read the
    // unprocessed source picture.
    const PixelBuffer* from = method == ScaleMethod::nearest ? shownPixels(*c.source) : &c.source->pictures.source;
    if (!from || !from->bytes)
        return 0;
    ObjectNode* node = targetNode(c);
    LayerRecord& t = *layerOf(node);
    // A destination that already has the size keeps its buffer.
    PixelBuffer& own = t.pictures.source;
    // Reuse needs a real destination whose picture has the target size, is not the buffer being
    // read, and is not shown processed.
    if (c.dest[0] && own.bytes && own.width == w && own.height == h && own.bytes != from->bytes && !t.pictures.showsProcessed) {
        if (scaleRectangle(*from, c.fine, own, method) != 0)
            return -1;
        t.hasAlpha = c.source->hasAlpha;
        pictureDrawnOn(node);
        return 0;
    }
    PixelBuffer out;  // every scaler writes every target pixel
    // An uncleared allocation suffices because the scalers write every pixel.
    if (pixelBufferAllocateUncleared(out, int32_t(w), int32_t(h)) != 0)
        return -1;
    if (scaleRectangle(*from, c.fine, out, method) != 0) {
        // out was never handed over, so it is freed here.
        pixelBufferFree(out);
        return -1;
    }
    deliver(node, out, c.source->hasAlpha);
    return 0;
}

// ---- rotation ----
int runRotate(DrawCall& c, int id)
{
    // Rotation always works on the whole picture, so any rectangle argument is an error.
    if (c.rectGiven) {
        reportAtPlain(messageRotateRect, 1);
        return -1;
    }
    const PixelBuffer* from = shownPixels(*c.source);
    if (!from)
        return 0;
    // The form is clamped to -1..4; rotateSmooth always uses form 3.
    int form = id == drawArg::rotateSmooth ? 3 : int(std::clamp<int64_t>(argInteger(id), -1, 4));
    // Only multiples of 180 keep the source's alpha flag. Example: level 360 keeps it, while level
    // 90 sets it to 1.
    int hasAlpha = c.level % 180 == 0 ? c.source->hasAlpha : 1;
    ObjectNode* node = targetNode(c);
    LayerRecord& t = *layerOf(node);
    PixelBuffer& own = t.pictures.source;
    if (c.dest[0] && own.bytes && own.width == from->width && own.height == from->height && own.bytes != from->bytes &&
        !t.pictures.showsProcessed) {
        rotatePicture(*from, own, c.level, form);
        t.hasAlpha = int8_t(hasAlpha);
        pictureDrawnOn(node);
        return 0;
    }
    PixelBuffer out;
    // Unlike scaling, this allocation is cleared before rotatePicture writes into it.
    if (pixelBufferAllocate(out, from->width, from->height) != 0)
        return -1;
    rotatePicture(*from, out, c.level, form);
    deliver(node, out, hasAlpha);
    return 0;
}

// ---- filters ----
// The level range of each filter; lo > hi: no check.
struct LevelRange {
    // The argument id whose presence selects the row, and its inclusive level bounds.
    int id;
    int64_t lo, hi;
};
// Operations missing from this table, such as fill, alpha, wave or swirl, get no level check.
constexpr LevelRange filterRanges[] = {
    {drawArg::saturation, 0, 256},   {drawArg::tone, 0, 0xFFFFFF},     {drawArg::sepia, 0, 0xFFFFFF},
    {drawArg::brightness, 0, 256},   {drawArg::threshold, 0, 256},     {drawArg::flip, 0, 1},
    {drawArg::mirror, 0, 1},         {drawArg::mosaic, 0, 256},        {drawArg::blur, 0, 256},
    {drawArg::blurHorizontal, 0, 256}, {drawArg::blurVertical, 0, 256}, {drawArg::blurBox, 0, 256},
    {drawArg::softShadow, 0, 256},   {drawArg::shadowBlur, 0, 256},    {drawArg::shuffle, 0, 256},
    {drawArg::negative, 0, 1},
};

// Copies every attribute of from to to, except the pictures, the tree links, the
// reference count, the dirty state and the window view.
void copyAttributes(const LayerRecord& from, LayerRecord& to)
{
    // The target's own fields are saved before the whole-record copy overwrites them, then written
    // back one by one.
    LayerRecord kept = to;
    to = from;
    to.shown = kept.shown;
    to.presentLeft = kept.presentLeft, to.presentTop = kept.presentTop;
    to.presentRight = kept.presentRight, to.presentBottom = kept.presentBottom;
    to.dirtyLeft = kept.dirtyLeft, to.dirtyTop = kept.dirtyTop, to.dirtyRight = kept.dirtyRight, to.dirtyBottom = kept.dirtyBottom;
    to.dirty = kept.dirty;
    to.dirtyAll = kept.dirtyAll;
    to.refCount = kept.refCount;
    to.width = kept.width, to.height = kept.height;
    to.pictures = kept.pictures;
    to.loadedWidth = kept.loadedWidth, to.loadedHeight = kept.loadedHeight;
    to.pictureLayers = kept.pictureLayers;
    to.view = kept.view;
    to.framePack = kept.framePack;
}

int runFilter(DrawCall& c, int id)
{
    // The level is checked against the row of the operation being run; ids with no row pass.
    for (const LevelRange& r : filterRanges)
        if (r.id == id && !inRange(drawArg::level, c.level, r.lo, r.hi))
            return -1;
    if (id == drawArg::mosaic && c.rectGiven) {
        reportAtPlain(messageMosaicRect, 1);
        return -1;
    }
    if (id == drawArg::shuffle && c.rectGiven) {
        reportAtPlain(messageShuffleRect, 1);
        return -1;
    }
    // copy and copyWithAttributes reach runFilter and deliver the copied rectangle, but only into
    // a destination, never back into the source.
    if ((id == drawArg::copy || id == drawArg::copyWithAttributes) && !c.dest[0]) {
        reportAt(messageNoCopyDest, 1, {argumentName(slotDraw, id)});
        return -1;
    }
    // Clamping can leave right < left when the given edges cross; nothing is written in that case.
    if (rectIsEmpty(c.rect))
        return 0;  // clamping left nothing to work on
    const PixelBuffer& from = c.source->pictures.source;
    if (!from.bytes)
        return 0;
    PixelBuffer out;
    // out holds the rectangle; every filter below changes it in place, and it then replaces the
    // target's picture.
    if (copyRectangle(from, c.rect, out) != 0)
        return -1;
    const bool hasAlpha = c.source->hasAlpha != 0;
    const uint32_t blurBytes = hasAlpha ? 0xFu : 0x7u;
    // Filters taking 32-bit levels get the level clamped; shuffle and wave take the raw 64-bit
    // level.
    const auto n = int32_t(std::clamp<int64_t>(c.level, INT32_MIN, INT32_MAX));
    const bool partial = !rectCoversPicture(c.rect, from);
    // An operation value of 2 or more forces the alpha flag on for fill, alpha and fillPixel.
    const bool forceAlpha = argInteger(id) >= 2;
    int resultAlpha = c.source->hasAlpha;
    int rc = 0;
    // Wave and swirl read from a fresh copy of out while writing into out, so they never read
    // pixels they have already moved.
    auto remap = [&](auto fn) {
        PixelBuffer in;
        if (copyRectangle(out, {0, 0, int64_t(out.width) - 1, int64_t(out.height) - 1}, in) != 0)
            return -1;
        int r = fn(in);
        pixelBufferFree(in);
        return r;
    };
    if (id == drawArg::saturation) applySaturation(out, out, n);
    else if (id == drawArg::tone) applyColourTone(out, out, n);
    else if (id == drawArg::sepia) filterSepia(out);
    else if (id == drawArg::brightness) filterBrightness(out, n);
    else if (id == drawArg::threshold) filterThreshold(out, n);
    else if (id == drawArg::flip) filterFlip(out);
    else if (id == drawArg::mirror) filterMirror(out);
    else if (id == drawArg::mosaic) filterMosaic(out, n);
    else if (id == drawArg::blur) rc = filterWeightedBlur(out, n, blurBytes);
    else if (id == drawArg::blurHorizontal) rc = filterBoxBlur(out, n, true, false, blurBytes);
    else if (id == drawArg::blurVertical) rc = filterBoxBlur(out, n, false, true, blurBytes);
    else if (id == drawArg::blurBox) rc = filterBoxBlur(out, n, true, true, blurBytes);
    else if (id == drawArg::softShadow) rc = filterSoftShadow(out, n);
    else if (id == drawArg::shadowBlur) rc = filterShadowBlur(out, n, hasAlpha);
    else if (id == drawArg::shuffle) filterShuffle(out, c.level, mathRandomNext);
    else if (id == drawArg::waveHorizontal || id == drawArg::waveVertical || id == drawArg::wave) {
        bool h = id != drawArg::waveVertical, v = id != drawArg::waveHorizontal;
        rc = remap([&](const PixelBuffer& in) {
            filterWave(in, out, c.level, argInteger(drawArg::value2), h, v);
            return 0;
        });
    } else if (id == drawArg::swirl) {
        rc = remap([&](const PixelBuffer& in) { return filterSwirl(in, out, c.level); });
    } else if (id == drawArg::negative) filterNegative(out);
    else if (id == drawArg::fill) {
        // Only the colour bytes of the level are used and alpha is made opaque. Example:
        // 0x12345678 fills with 0xFF345678.
        fillPixels(out, uint32_t(c.level & 0xFFFFFF) | 0xFF000000u);
        resultAlpha = forceAlpha ? 1 : resultAlpha;
    } else if (id == drawArg::alpha) {
        auto a = uint8_t(c.level & 0xFF);
        setAlphaBytes(out, a);
        // The flag is cleared only for opaque alpha over the whole picture without forcing. Any
        // partial rectangle keeps it on, because untouched pixels fall outside out.
        resultAlpha = forceAlpha || a != 255 || partial ? 1 : 0;
    } else if (id == drawArg::fillPixel) {
        fillPixels(out, uint32_t(c.level));
        // Any pixel value whose top byte is below 0xFF counts as transparent. Example: 0xFF000000
        // over the whole picture clears the flag.
        resultAlpha = forceAlpha || uint32_t(c.level) <= 0xFEFFFFFFu || partial ? 1 : 0;
    } else if (id == drawArg::alphaRamp) {
        filterAlphaRamp(out, c.level, argInteger(drawArg::value2));
        resultAlpha = 1;
    } else if (id == drawArg::copyWithAttributes) {
        // The attributes are copied first; the rectangle in out then still replaces the
        // destination's picture below.
        copyAttributes(*c.source, *layerOf(c.dest[0]));
        if (moveEmotePlayerSlot)
            moveEmotePlayerSlot(c.sourceNode, c.dest[0]);
    }
    if (rc != 0) {
        pixelBufferFree(out);
        return -1;
    }
    // Goes to the first destination or back into the source. The copy operations always reach a
    // destination because of the earlier check.
    deliver(targetNode(c), out, resultAlpha);
    return 0;
}

// ---- pastes, frames, copies of whole pictures ----
int runPaste(DrawCall& c, int id)
{
    // nothing succeeds before any destination check.
    if (id == drawArg::nothing)
        return 0;
    // crossFade needs both a first and a second destination; the other pastes need only the first.
    if (!c.dest[0] || (id == drawArg::crossFade && !c.dest[1])) {
        reportAt(messageNoPasteDest, 1, {argumentName(slotDraw, id)});
        return -1;
    }
    const PixelBuffer* from = shownPixels(*c.source);
    if (!from)
        return 0;
    if (id == drawArg::crossFade) {
        const PixelBuffer* first = shownPixels(*layerOf(c.dest[0]));
        LayerRecord& out = *layerOf(c.dest[1]);
        if (!first || !out.pictures.source.bytes)
            return 0;
        // The weight is the level + 1 clamped to 0..256. Example: level 255 gives 256, and level
        // -5 gives 0.
        int32_t w = int32_t(std::clamp<int64_t>(c.level + 1, 0, 256));
        // The result is written into the second destination's own picture, with no new buffer
        // allocated.
        crossFade(*from, *first, out.pictures.source, c.rect, w);
        out.hasAlpha = 1;
        pictureDrawnOn(c.dest[1]);
        return 0;
    }
    LayerRecord& d = *layerOf(c.dest[0]);
    if (!d.pictures.source.bytes)
        return 0;
    // top is used unclamped, because paste rows turn clamping off. x may have moved past drawn
    // text.
    int64_t y = argInteger(drawArg::top);
    if (id == drawArg::paste)
        pasteOver(*from, d.pictures.source, c.pasteX, y, c.source->opacity);
    else if (id == drawArg::paste2)
        pasteOverFolded(*from, d.pictures.source, c.pasteX, y, c.source->opacity, d.opacity);
    else
        compareCopy(*from, d.pictures.source, c.pasteX, y, id == drawArg::equalityCopy);
    d.hasAlpha = 1;
    pictureDrawnOn(c.dest[0]);
    return 0;
}

int runCrop(DrawCall& c)
{
    // The level is range-checked before the picture is looked at.
    if (!inRange(drawArg::level, c.level, 0, 15))
        return -1;
    const PixelBuffer& from = c.source->pictures.source;
    if (!from.bytes)
        return 0;
    PixelRect box;
    // When no bounds are found, a destination still receives a copy of the whole picture.
    if (!opaqueBounds(from, argInteger(drawArg::value2), c.level, box)) {
        if (!c.dest[0])
            return 0;  // no pixel above the threshold: the picture stays as it is
        box = {0, 0, int64_t(from.width) - 1, int64_t(from.height) - 1};
    }
    PixelBuffer out;
    if (copyRectangle(from, box, out) != 0)
        return -1;
    deliver(targetNode(c), out, c.source->hasAlpha);
    return 0;
}

int runMargins(DrawCall& c)
{
    const PixelBuffer& from = c.source->pictures.source;
    if (!from.bytes)
        return 0;
    // Margins are held at 2^40 so the size sums cannot overflow. Example: width 640 with left 10
    // and right -20 gives 630; negative margins trim.
    const int64_t limit = int64_t(1) << 40;
    auto margin = [&](int id) { return std::clamp<int64_t>(argInteger(id), -limit, limit); };
    int64_t left = margin(drawArg::left), top = margin(drawArg::top);
    int64_t w = from.width + left + margin(drawArg::right), h = from.height + top + margin(drawArg::bottom);
    if (w <= 0 || h <= 0) {
        // A result of zero or negative size shows a message box and fails, without producing a
        // picture.
        showMessageBox(nullptr, "%s", {"リサイズ後のサイズが不正です。"});
        return -1;
    }
    PixelBuffer out;
    // Sizes past the 32-bit range are capped before allocation.
    if (pixelBufferAllocateUncleared(out, int32_t(std::min<int64_t>(w, INT32_MAX)), int32_t(std::min<int64_t>(h, INT32_MAX))) != 0)
        return -1;
    placeOnCanvas(from, out, left, top);
    deliver(targetNode(c), out, c.source->hasAlpha);
    return 0;
}

int runSwap(DrawCall& c, int id)
{
    if (c.rectGiven) {
        reportAtPlain(messageSwapRect, 1);
        return -1;
    }
    if (!c.dest[0]) {
        reportAtPlain(messageNoSwapDest, 1);
        return -1;
    }
    // Both nodes are marked both before and after swapNodeNames. The third argument is true for
    // swap and false for swap2.
    markLayer(c.sourceNode);
    markLayer(c.dest[0]);
    swapNodeNames(c.sourceNode, c.dest[0], id == drawArg::swap);
    markLayer(c.sourceNode);
    markLayer(c.dest[0]);
    layerRedrawRequested = 1;
    return 0;
}

int runGpu(DrawCall& c, int id)
{
    // The texture refresh runs only with a hook, a shown picture and a first destination, yet a
    // redraw is always requested.
    if (id == drawArg::sprite) {
        const PixelBuffer* from = shownPixels(*c.source);
        if (gpuRefreshTexturesSlot && from && c.dest[0])
            gpuRefreshTexturesSlot(c.dest[0], *from);
        layerRedrawRequested = 1;
        return 0;
    }
    // A negative hook result becomes the command's failure.
    if (gpuCaptureSlot)
        return gpuCaptureSlot(c.sourceNode) < 0 ? -1 : 0;
    // The trace is issued once per process.
    static bool told = false;
    if (!told) {
        trace("draw capture: no GPU renderer runs; the layer keeps its picture");
        told = true;
    }
    return 0;
}

// The text rows: 64 selects the font slot, 65 draws the text; the pastes then start
// at the x the text reached.
int runText(DrawCall& c, int id)
{
    if (id == drawArg::fontSlot) {
        // The selector's own value is the slot, so one command selects and draws.
        int64_t slot = argInteger(drawArg::fontSlot);
        // Slots run from 0 to 7.
        if (!inRange(drawArg::fontSlot, slot, 0, 7))
            return -1;
        drawFontSlot = slot;
        return 0;
    }
    if (!drawTextSlot)
        return 0;
    // When the hook fails, pasteX keeps its value and the command returns -1.
    int64_t advanced = c.pasteX;
    if (drawTextSlot(targetNode(c), argText(drawArg::text), argInteger(drawArg::left), argInteger(drawArg::top), drawFontSlot,
                     c.level, advanced) != 0)
        return -1;
    c.pasteX = advanced;
    return 0;
}

// Relies on the scale ids being contiguous in the catalogue.
bool isScale(int id) { return id >= drawArg::scaleNearest && id <= drawArg::scaleLanczos; }
// Covers the catalogue ids from paste to margins. Crop and margins are caught before this test in
// runOperation.
bool isPasteRow(int id) { return id >= drawArg::paste && id <= drawArg::margins; }

// The order of the tests matters: crop and margins lie inside the paste-row range, and every id
// not matched here is treated as a filter.
int runOperation(DrawCall& c, int id)
{
    if (isScale(id))
        return runScale(c, id);
    if (id == drawArg::rotate || id == drawArg::rotateSmooth)
        return runRotate(c, id);
    if (id == drawArg::crop)
        return runCrop(c);
    if (id == drawArg::margins)
        return runMargins(c);
    if (isPasteRow(id))
        return runPaste(c, id);
    if (id == drawArg::swap || id == drawArg::swap2)
        return runSwap(c, id);
    if (id == drawArg::sprite || id == drawArg::capture)
        return runGpu(c, id);
    return runFilter(c, id);
}

}  // namespace

int cmdLayerDraw()
{
    // Every argument is evaluated before any layer is looked up.
    if (evaluateArguments(slotDraw) != 0)
        return -1;
    DrawCall c;
    char path[objectPathCapacity];
    int kind = resolveLayerPath(path, sizeof path, argText(drawArg::source), argGiven(drawArg::sourceNumber),
                                argInteger(drawArg::sourceNumber));
    if (kind < 0)
        return -1;
    c.sourceNode = findLayerNode(path, kind);
    c.source = layerOf(c.sourceNode);
    if (!c.source)
        return 0;
    // A group source is composed first; a failure aborts before any destination is taken.
    if (c.sourceNode->kind == objectGroup && composeLayerSetNow(c.sourceNode) != 0)
        return -1;
    const int destIds[3][2] = {{drawArg::dest, drawArg::destNumber}, {drawArg::dest2, drawArg::dest2Number}, {drawArg::dest3, drawArg::dest3Number}};
    // Destinations are taken in order. A failure on a later one leaves earlier ones already
    // created and marked changed.
    for (int i = 0; i < 3; ++i) {
        if (takeDestination(destIds[i][0], destIds[i][1], c.dest[i]) != 0)
            return -1;
        c.destCount += c.dest[i] ? 1 : 0;
    }
    bool unclamped = false;
    // Any scale or paste-row argument given turns clamping off, even when another operation is
    // dispatched first.
    for (int id = drawArg::scaleNearest; id <= drawArg::margins; ++id)
        unclamped = unclamped || (argGiven(id) && (isScale(id) || isPasteRow(id)));
    takeRectangle(c, unclamped);
    c.level = argInteger(drawArg::level);
    // Pastes start at the raw left edge unless drawn text moves them on.
    c.pasteX = argInteger(drawArg::left);

    bool textRow = false;
    // Only the first given operation in dispatchOrder runs and returns. The text rows come before
    // the pastes, so fontSlot, drawText and a paste can all run in one call.
    for (int id : dispatchOrder) {
        if (!argGiven(id))
            continue;
        if (id == drawArg::fontSlot || id == drawArg::drawText) {
            textRow = true;
            if (runText(c, id) != 0)
                return -1;
            continue;
        }
        return runOperation(c, id);
    }
    // Without an operation, or after text that no paste follows, the slot goes back to 0.
    if (!textRow || argGiven(drawArg::drawText))
        drawFontSlot = 0;
    return 0;
}
