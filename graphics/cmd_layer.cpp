// cmdLayer, cmdLayerDelete and cmdLayerGet. Arguments are named by their ids in the
// command catalogue (formats/command_catalogue.cpp).
#include "graphics/layer_commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/report.h"
#include "engine/subsystem_hooks.h"
#include "formats/sjis.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "present/window_record.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace {
constexpr int slotLayer = 1, slotLayerDelete = 3, slotLayerGet = 4;
constexpr int messageNoOrderKey = 100240;
constexpr int messageSizeWithFile = 100243;
constexpr int messageMissingLayer = 101230;
constexpr int messageNoSourceLayer = 101250;
constexpr int messageSetWithPicture = 101280;
constexpr int messagePointMissing = 101295;

bool has(int id) { return argPos[id] != 0; }
int64_t value(int id) { return argInt[argPos[id]]; }
uint8_t op(int id) { return argOp[argPos[id]]; }
const char* text(int id) { return argPos[id] && argText[argPos[id]] ? argText[argPos[id]] : ""; }

// The argument combined with current by its operator.
int64_t combined(int id, int64_t current) { return applyOperator(op(id), current, value(id)); }
int64_t limited(int id, int64_t current, int64_t low, int64_t high)
{
    return applyOperatorClamped(op(id), current, value(id), low, high);
}

// Copies text into a name field, cut to the field (never inside a double-byte character).
void copyName(char (&field)[layerNameCapacity], const char* from)
{
    size_t n = 0;
    while (from[n] && n < layerNameCapacity - 1) {
        size_t step = sjisIsLeadByte(uint8_t(from[n])) ? 2 : 1;
        if (n + step > layerNameCapacity - 1 || (step == 2 && !from[n + 1]))
            break;
        n += step;
    }
    std::memcpy(field, from, n);
    field[n] = 0;
}

// The path of arguments 1 and 2. 0 plain, 1 set, -1 after a report.
int commandPath(char* out, size_t cap)
{
    return resolveLayerPath(out, cap, text(1), has(2), has(2) ? value(2) : 0);
}

// Loads the picture of argument 47 into the record.
int loadPicture(LayerRecord& r)
{
    DecodedPicture picture;
    picture.gifFrames = r.pictureLayers;
    int result = pictureLoadByName(text(47), picture);
    r.pictureLayers = picture.gifFrames;
    if (result != 0) {
        decodedPictureFree(picture);
        return -1;
    }
    replaceLayerPicture(r, picture.pixels);
    r.hasAlpha = int8_t(picture.hasAlpha);
    return 0;
}

// Argument 49: the blue bytes of another layer's picture become this one's alpha.
int takeAlphaFrom(LayerRecord& r)
{
    int error = 0;
    ObjectNode* source = findLayerByName(text(49), error);
    if (error)
        return -1;
    LayerRecord* sr = layerOf(source);
    if (!sr)
        return 0;
    if (sr->width != r.width || sr->height != r.height) {
        showMessageBox(nullptr, "%s", {"レイヤ画像とマスクレイヤ画像のサイズが異なります。"});
        stopFlag = 1;
        return -1;
    }
    const PixelBuffer* from = layerRecordPixels(*sr);
    PixelBuffer* to = layerRecordPixels(r);
    if (from && to && from->width == to->width && from->height == to->height) {
        size_t count = size_t(to->width) * size_t(to->height);
        for (size_t i = 0; i < count; ++i)
            to->bytes[i * 4 + 3] = from->bytes[i * 4];
    }
    r.hasAlpha = 1;
    return 0;
}

// Step 9 with a file: the loaded picture cropped or extended (opaque black) to w x h.
int resizePlainPicture(ObjectNode* node, LayerRecord& r, int64_t w, int64_t h)
{
    markLayerChanged(node);
    PixelBuffer fresh;
    if (w > INT32_MAX || h > INT32_MAX || pixelBufferAllocate(fresh, int32_t(w), int32_t(h)) != 0) {
        if (w > INT32_MAX || h > INT32_MAX)
            pixelBufferAllocate(fresh, 0, 0);  // reports the bad size
        freeLayerPictures(r);
        return -1;
    }
    for (int32_t y = 0; y < fresh.height; ++y) {
        uint32_t* row = fresh.row(y);
        for (int32_t x = 0; x < fresh.width; ++x)
            row[x] = 0xFF000000u;
    }
    const PixelBuffer& old = r.pictures.source;
    if (old.bytes) {
        int32_t cw = old.width < fresh.width ? old.width : fresh.width;
        int32_t ch = old.height < fresh.height ? old.height : fresh.height;
        for (int32_t y = 0; y < ch; ++y)
            std::memcpy(fresh.row(y), old.row(y), size_t(cw) * 4);
    }
    replaceLayerPicture(r, fresh);
    markLayerChanged(node);
    return 0;
}

// Step 8: a set's new size; its buffer is made again, cleared, and composed at once.
int resizeSet(ObjectNode* node, LayerRecord& r)
{
    if (r.width <= 0 || r.height <= 0)
        return 0;
    PixelBuffer fresh;
    if (pixelBufferAllocate(fresh, r.width, r.height) != 0) {
        freeLayerPictures(r);
        return -1;
    }
    int32_t w = r.width, h = r.height;
    replaceLayerPicture(r, fresh);
    r.width = w;
    r.height = h;
    markLayerWhole(r);
    r.dirtyAll = 1;
    markSetChanged(node);
    return composeLayerSetNow(node);
}

template <typename Field>
void setIfDifferent(Field& field, int64_t v, bool& changed)
{
    if (Field(v) != field) {
        field = Field(v);
        changed = true;
    }
}

// Yaw, pitch and roll: the stored float truncated, combined, stored back.
void setAngle(float& field, int id, bool& changed)
{
    int64_t v = combined(id, int64_t(field));
    if (float(v) != field) {
        field = float(v);
        changed = true;
    }
}
}  // namespace

int cmdLayer()
{
    if (evaluateArguments(slotLayer) != 0)
        return -1;
    char path[objectPathCapacity];
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    bool keyGiven = has(2) && value(2) != -1;
    int64_t key = keyGiven ? value(2) : 0;
    ObjectNode* node = findNode(layerRoot, path, kind ? findGroup : findLeaf);
    bool changed = false;

    if (has(7)) {
        int64_t newKey = combined(7, node ? node->orderKey : 1);
        if (op(7) >= 2 && op(7) <= 4 && newKey < 1)
            newKey = 1;
        if (node) {
            setOrderKey(node, newKey);
            changed = true;
        } else {
            key = newKey;
            keyGiven = true;
        }
    }

    if (!node && kind == 0) {
        if (!has(47) && !has(48)) {
            if (commandOptions[slotLayer]) {
                reportAt(messageMissingLayer, 1, {path});
                return -1;
            }
            return 0;
        }
        if (!keyGiven) {
            reportAt(messageNoOrderKey, 1, {"layer", path});
            return -1;
        }
        LayerRecord* shared = nullptr;
        if (!has(47) && text(48)[0]) {
            int error = 0;
            ObjectNode* source = findLayerByName(text(48), error);
            if (error)
                return -1;
            shared = layerOf(source);
            if (!shared) {
                reportAt(messageNoSourceLayer, 1, {text(48)});
                return -1;
            }
        }
        LayerRecord* fresh = has(47) ? newLayerRecord() : nullptr;
        if (has(47) && !fresh)
            return -1;
        node = createNode(layerRoot, path, objectLeaf, key);
        if (!node) {
            if (fresh) {
                delete fresh;
                --liveLayerRecords;
            }
            return -1;
        }
        if (fresh) {
            node->record = fresh;
        } else if (shared) {
            ++shared->refCount;
            node->record = shared;
        }
    } else if (!node) {
        if (has(47) || has(48)) {
            reportAt(messageSetWithPicture, 1, {path});
            return -1;
        }
        if (!has(10) || !has(11) || !keyGiven)
            return 0;
        if (value(10) > INT32_MAX || value(11) > INT32_MAX || value(10) < 1 || value(11) < 1) {
            PixelBuffer refused;
            pixelBufferAllocate(refused, value(10) > INT32_MAX ? INT32_MAX : int32_t(value(10)),
                                value(11) > INT32_MAX ? INT32_MAX : int32_t(value(11)));
            return -1;
        }
        node = createLayerSet(path, int32_t(value(10)), int32_t(value(11)), key);
        if (!node)
            return -1;
    }

    bool isSet = node->kind == objectGroup;
    if (has(47)) {
        if (isSet) {
            reportAt(messageSetWithPicture, 1, {path});
            return -1;
        }
        if (!node->record) {
            node->record = newLayerRecord();
            if (!node->record)
                return -1;
        }
        markLayerChanged(node);
        if (loadPicture(*layerOf(node)) != 0) {
            stopFlag = 1;
            return -1;
        }
        changed = true;
    }
    LayerRecord* r = layerOf(node);
    if (!r)
        return 0;  // a node made as an alias of nothing has no attributes to set
    if (text(49)[0] && takeAlphaFrom(*r) != 0)
        return -1;

    // Step 7: mask name, visibility, opacity, position, colour.
    if (has(52)) {
        char mask[4096 + 32];
        if (has(53))
            std::snprintf(mask, sizeof mask, "%s.%" PRId64, text(52), value(53));
        else
            std::snprintf(mask, sizeof mask, "%s", text(52));
        copyName(r->maskLayerName, mask);
    }
    if (has(3)) {
        int8_t v = int8_t(combined(3, r->visible));
        if (v != r->visible) {
            markLayer(node);
            r->visible = v;
            changed = true;
        }
    }
    if (has(4)) {
        int16_t v = int16_t(limited(4, r->opacity, 0, 256));
        if (v != r->opacity) {
            markLayer(node);
            r->opacity = v;
            changed = true;
        }
    }
    // A move marks the old place here and the new one at the end.
    auto move = [&](int id, int64_t& whole, int64_t& fine, bool isFine) {
        if (!has(id))
            return;
        int64_t v = combined(id, isFine ? fine : whole);
        if (v == (isFine ? fine : whole))
            return;
        markLayer(node);
        if (isFine) {
            fine = v;
            whole = v / 100;
        } else {
            whole = v;
            fine = v * 100;
        }
        changed = true;
    };
    move(5, r->x, r->xFine, false);
    move(29, r->x, r->xFine, true);
    move(6, r->y, r->yFine, false);
    move(30, r->y, r->yFine, true);
    if (has(9))
        setIfDifferent(r->colourTone, limited(9, r->colourTone, 0, 0x1000000), changed);
    if (has(8))
        setIfDifferent(r->saturation, limited(8, r->saturation, 0, 256), changed);

    // Steps 8 and 9: sizes.
    if (isSet) {
        if (has(10)) {
            int64_t w = combined(10, r->width);
            r->width = r->loadedWidth = int32_t(w > INT32_MAX ? INT32_MAX : w);
            if (resizeSet(node, *r) != 0)
                return -1;
        }
        if (has(11)) {
            int64_t h = combined(11, r->height);
            r->height = r->loadedHeight = int32_t(h > INT32_MAX ? INT32_MAX : h);
            if (resizeSet(node, *r) != 0)
                return -1;
        }
    } else if (has(10) || has(11)) {
        if (has(47)) {
            if (!has(10) || !has(11)) {
                reportAt(messageSizeWithFile, 1, {path});
                return -1;
            }
            if (resizePlainPicture(node, *r, value(10), value(11)) != 0)
                return -1;
        }
        changed = true;
    }

    // Step 10: mask settings and blend mode.
    if (has(51))
        setIfDifferent(r->maskLevel, limited(51, r->maskLevel, 0, 256), changed);
    if (has(54))
        setIfDifferent(r->maskSoftness, combined(54, r->maskSoftness), changed);
    if (has(55))
        setIfDifferent(r->blendMode, combined(55, r->blendMode), changed);

    // Steps 11 and 15: the texture upload and the immediate render belong to the GPU
    // renderer and happen only while it draws; this runtime composes on the CPU.
    if (has(27))
        directScreenLayer = value(27) == 1 ? node : (value(27) == 0 ? nullptr : directScreenLayer);

    // Step 13: the GPU renderer's transform.
    if (has(31))
        setIfDifferent(r->scaleX, combined(31, r->scaleX), changed);
    if (has(32))
        setIfDifferent(r->scaleY, combined(32, r->scaleY), changed);
    if (has(33))
        setAngle(r->yaw, 33, changed);
    if (has(34))
        setAngle(r->pitch, 34, changed);
    if (has(35))
        setAngle(r->roll, 35, changed);
    if (has(36))
        setIfDifferent(r->pivotX, combined(36, r->pivotX), changed);
    if (has(37))
        setIfDifferent(r->pivotY, combined(37, r->pivotY), changed);
    if (has(38))
        setIfDifferent(r->viewX, combined(38, r->viewX), changed);
    if (has(39))
        setIfDifferent(r->viewY, combined(39, r->viewY), changed);
    if (has(40))
        setIfDifferent(r->viewZ, combined(40, r->viewZ), changed);

    // Step 14: the GPU renderer's colour and effect settings.
    if (has(41))
        setIfDifferent(r->saturation2, limited(41, r->saturation2, 0, 256), changed);
    if (has(42))
        setIfDifferent(r->colourTone2, limited(42, r->colourTone2, 0, 0x1000000), changed);
    if (has(43))
        setIfDifferent(r->effectByte, int8_t(combined(43, uint8_t(r->effectByte)) & 0xFF), changed);
    if (has(45))
        setIfDifferent(r->effectLevel, limited(45, r->effectLevel, 0, 256), changed);
    if (has(46))
        setIfDifferent(r->smoothFlag, limited(46, r->smoothFlag, 0, 1), changed);
    if (has(44)) {
        copyName(r->companionLayerName, text(44));
        changed = true;
    }

    if (has(57))
        r->userValue1 = combined(57, r->userValue1);
    if (has(58))
        r->userValue2 = combined(58, r->userValue2);

    if (changed) {
        layerRedrawRequested = 1;
        markLayer(node);
    }
    return 0;
}

int cmdLayerDelete()
{
    if (evaluateArguments(slotLayerDelete) != 0)
        return -1;
    char path[objectPathCapacity];
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    ObjectNode* node = findLayerNode(path, kind);
    if (!node || !node->record)
        return 0;
    markLayerChanged(node);
    if (node->kind == objectGroup)
        deleteLayerSubtree(node);
    else
        releaseLayer(node);
    return 0;
}

namespace {
constexpr int argResult = 34, argStart = 33, argPointX = 35, argPointY = 36;

// Writes the result by the variable's type: a number into a number or real variable,
// its decimal text into a string variable.
int storeNumber(int64_t v)
{
    int p = argPos[argResult];
    VariableRecord* var = findUserVariable(argVar[p]);
    if (var && var->valueType == 2)
        return setRealElement(argVar[p], argElement[p], double(v)) == 0 ? 0 : -1;
    if (var && var->valueType == 3) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%" PRId64, v);
        return setStringElement(argVar[p], argElement[p], digits) == 0 ? 0 : -1;
    }
    return setNumberElement(argVar[p], argElement[p], v) == 0 ? 0 : -1;
}

int storeText(const char* s)
{
    int p = argPos[argResult];
    VariableRecord* var = findUserVariable(argVar[p]);
    if (var && var->valueType != 3)
        return storeNumber(0);
    return setStringElement(argVar[p], argElement[p], s) == 0 ? 0 : -1;
}

// A missing layer: 0, 0.0 or the empty text by the variable's type.
int storeNothing()
{
    int p = argPos[argResult];
    VariableRecord* var = findUserVariable(argVar[p]);
    if (var && var->valueType == 3)
        return storeText("");
    return storeNumber(0);
}

// The K-th child from the top, or null.
ObjectNode* childFromTop(ObjectNode* set, int64_t k)
{
    if (k < 1 || k > set->childCount)
        return nullptr;
    ObjectNode* c = set->lastChild;
    for (int64_t i = 1; c && i < k; ++i)
        c = c->prev;
    return c;
}

int64_t findByUserValues(ObjectNode* set)
{
    if (!has(27))
        return 0;
    int64_t start = has(argStart) ? value(argStart) : 1;
    if (start < 1)
        start = 1;
    int64_t position = start;
    for (ObjectNode* c = childFromTop(set, start); c; c = c->prev, ++position) {
        LayerRecord* cr = layerOf(c);
        if (!cr || cr->userValue1 != value(27))
            continue;
        if (has(28) && cr->userValue2 != value(28))
            continue;
        return position;
    }
    return -1;
}

// The pixel of r at (x, y) of its own picture, or false outside it.
bool pixelAt(LayerRecord& r, int64_t x, int64_t y, uint32_t& pixel)
{
    const PixelBuffer* p = layerRecordPixels(r);
    if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height)
        return false;
    pixel = p->row(int32_t(y))[x];
    return true;
}

// Selectors 22-24: the layer's pixel under a point of a window.
int64_t windowPixel(ObjectNode* node, LayerRecord& r, int selector)
{
    int64_t w = value(22);
    if (w > windowCount)
        w = windowCount;
    if (w < 1)
        return -1;
    const WindowRecord& window = windowRecords[w - 1];
    int64_t px = has(argPointX) ? value(argPointX) : window.mouseX;
    int64_t py = has(argPointY) ? value(argPointY) : window.mouseY;
    if (px < 0 || py < 0 || px >= window.width || py >= window.height)
        return -1;
    for (ObjectNode* n = node; n && n != layerRoot; n = n->parent) {
        LayerRecord* nr = layerOf(n);
        if (nr) {
            px -= nr->x;
            py -= nr->y;
        }
    }
    uint32_t pixel;
    if (!pixelAt(r, px, py, pixel))
        return -1;
    if (selector == 22)
        return pixel & 0xFFFFFF;
    if (selector == 23)
        return pixel >> 24;
    return int64_t(pixel);
}

// Selector 26: the bounding box of the pixels whose alpha is above a threshold.
int64_t opaqueBox(LayerRecord& r)
{
    int64_t threshold = has(argPointY) ? value(argPointY) : 0;
    const PixelBuffer* p = layerRecordPixels(r);
    int64_t top = -1, bottom = -1, left = -1, right = -1;
    if (p) {
        for (int32_t y = 0; y < p->height; ++y) {
            const uint32_t* row = p->row(y);
            for (int32_t x = 0; x < p->width; ++x) {
                if (int64_t(row[x] >> 24) <= threshold)
                    continue;
                if (top < 0)
                    top = y;
                bottom = y;
                if (left < 0 || x < left)
                    left = x;
                if (x > right)
                    right = x;
            }
        }
    }
    if (top < 0)
        return -1;
    switch (has(argPointX) ? value(argPointX) : 0) {
    case 1: return top;
    case 2: return bottom;
    case 3: return left;
    case 4: return right;
    }
    return 0;
}
}  // namespace

int cmdLayerGet()
{
    if (evaluateArguments(slotLayerGet) != 0)
        return -1;
    char path[objectPathCapacity];
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    if (!has(argResult))
        return 0;
    ObjectNode* node = findLayerNode(path, kind);
    LayerRecord* r = layerOf(node);
    if (!r)
        return storeNothing();
    bool isSet = node->kind == objectGroup;

    if (has(3))
        return storeNumber(1);
    if (has(4))
        return storeNumber(r->visible);
    if (has(5))
        return storeNumber(r->opacity);
    if (has(10))
        return storeNumber(r->maskLevel);
    if (has(11))
        return storeText(r->maskLayerName);
    if (has(12))
        return storeNumber(r->maskSoftness);
    if (has(6))
        return storeNumber(r->x);
    if (has(7))
        return storeNumber(r->y);
    if (has(8))
        return storeNumber(node->orderKey);
    if (has(13))
        return storeNumber(r->blendMode);
    if (has(14))
        return storeNumber(r->width);
    if (has(15))
        return storeNumber(r->height);
    if (has(16))
        return storeNumber(r->scaleX);
    if (has(17))
        return storeNumber(r->scaleY);
    if (has(18))
        return storeNumber(r->viewX);
    if (has(19))
        return storeNumber(r->viewY);
    if (has(20))
        return storeNumber(r->viewZ);
    if (has(21))
        return storeNumber(r->textureState);
    if (isSet && has(29))
        return storeNumber(findByUserValues(node));
    if (has(27))
        return storeNumber(r->userValue1);
    if (has(28))
        return storeNumber(r->userValue2);
    if (isSet && has(30))
        return storeNumber(node->childCount);
    int64_t k = has(argStart) ? value(argStart) : 0;
    if (isSet && has(31)) {
        if (ObjectNode* c = childFromTop(node, k))
            return storeText(c->name);
    }
    if (isSet && has(32)) {
        if (ObjectNode* c = childFromTop(node, k))
            return storeNumber(c->kind == objectGroup ? 1 : 0);
    }
    for (int selector : {22, 23, 24})
        if (has(selector))
            return storeNumber(windowPixel(node, *r, selector));
    if (has(25)) {
        if (!has(argPointX) || !has(argPointY)) {
            reportAtPlain(messagePointMissing, 1);
            return -1;
        }
        uint32_t pixel;
        return storeNumber(pixelAt(*r, value(argPointX), value(argPointY), pixel) ? int64_t(pixel & 0xFFFFFF) : -1);
    }
    if (has(26))
        return storeNumber(opaqueBox(*r));
    return storeNumber(0);
}
