// cmdLayer, cmdLayerDelete and cmdLayerGet. Arguments are named as the command
// catalogue names them.
#include "graphics/layer_commands.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/report.h"
#include "graphics/gpu_renderer.h"
#include "graphics/graphics_steps.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "present/window_record.h"
#include "script/arguments.h"
#include "script/command_table.h"
#include "script/variables.h"

namespace {
namespace layerArg {
constexpr int
    path = argOf(slotLayer, "path"),
    number = argOf(slotLayer, "number"),
    visible = argOf(slotLayer, "visible"),
    opacity = argOf(slotLayer, "opacity"),
    x = argOf(slotLayer, "x"),
    y = argOf(slotLayer, "y"),
    order = argOf(slotLayer, "order"),
    saturation = argOf(slotLayer, "saturation"),
    tone = argOf(slotLayer, "tone"),
    width = argOf(slotLayer, "width"),
    height = argOf(slotLayer, "height"),
    texture = argOf(slotLayer, "texture"),
    directScreen = argOf(slotLayer, "directScreen"),
    render = argOf(slotLayer, "render"),
    xFine = argOf(slotLayer, "xFine"),
    yFine = argOf(slotLayer, "yFine"),
    scaleX = argOf(slotLayer, "scaleX"),
    scaleY = argOf(slotLayer, "scaleY"),
    yaw = argOf(slotLayer, "yaw"),
    pitch = argOf(slotLayer, "pitch"),
    roll = argOf(slotLayer, "roll"),
    pivotX = argOf(slotLayer, "pivotX"),
    pivotY = argOf(slotLayer, "pivotY"),
    viewX = argOf(slotLayer, "viewX"),
    viewY = argOf(slotLayer, "viewY"),
    viewZ = argOf(slotLayer, "viewZ"),
    saturation2 = argOf(slotLayer, "saturation2"),
    tone2 = argOf(slotLayer, "tone2"),
    effect = argOf(slotLayer, "effect"),
    companion = argOf(slotLayer, "companion"),
    effectLevel = argOf(slotLayer, "effectLevel"),
    smooth = argOf(slotLayer, "smooth"),
    file = argOf(slotLayer, "file"),
    alias = argOf(slotLayer, "alias"),
    alphaSource = argOf(slotLayer, "alphaSource"),
    maskLevel = argOf(slotLayer, "maskLevel"),
    mask = argOf(slotLayer, "mask"),
    maskNumber = argOf(slotLayer, "maskNumber"),
    maskSoftness = argOf(slotLayer, "maskSoftness"),
    blendMode = argOf(slotLayer, "blendMode"),
    user1 = argOf(slotLayer, "user1"),
    user2 = argOf(slotLayer, "user2");
}  // namespace layerArg
// The path arguments are shared by the three commands.
static_assert(argOf(slotLayerDelete, "path") == layerArg::path && argOf(slotLayerGet, "path") == layerArg::path);
static_assert(argOf(slotLayerDelete, "number") == layerArg::number && argOf(slotLayerGet, "number") == layerArg::number);
constexpr int messageNoOrderKey = 100240;
constexpr int messageSizeWithFile = 100243;
constexpr int messageMissingLayer = 101230;
constexpr int messageNoSourceLayer = 101250;
constexpr int messageSetWithPicture = 101280;
constexpr int messagePointMissing = 101295;

// Copies text into a name field, cut to the field (never inside a double-byte character).
void copyName(char (&field)[layerNameCapacity], const char* from) { sjisCopyCut(field, sizeof field, from); }

// The path of arguments 1 and 2. 0 plain, 1 set, -1 after a report.
int commandPath(char* out, size_t cap)
{
    // The number goes in as a given flag plus a value, with 0 as the value when the flag is false,
    // so resolveLayerPath can tell an omitted number from a given 0.
    return resolveLayerPath(out, cap, argText(layerArg::path), argGiven(layerArg::number), argGiven(layerArg::number) ? argInteger(layerArg::number) : 0);
}

// Loads the picture of argument 47 into the record.
int loadPicture(LayerRecord& r)
{
    // The record's GIF frame layers go in with the picture and are written back whether or not the
    // load succeeds, so any change pictureLoadByName makes to them is kept.
    DecodedPicture picture;
    picture.gifFrames = r.pictureLayers;
    int result = pictureLoadByName(argText(layerArg::file), picture);
    r.pictureLayers = picture.gifFrames;
    // On failure only the decoded buffers are freed and the record keeps its old picture; the
    // caller sets stopFlag.
    if (result != 0) {
        decodedPictureFree(picture);
        return -1;
    }
    // The pixels pass to replaceLayerPicture, so the decoded picture is not freed here on success.
    replaceLayerPicture(r, picture.pixels);
    r.hasAlpha = int8_t(picture.hasAlpha);
    return 0;
}

// Argument 49: the blue bytes of another layer's picture become this one's alpha.
int takeAlphaFrom(LayerRecord& r)
{
    int error = 0;
    // A nonzero lookup error fails the command; a source without a record returns 0 and leaves
    // this layer unchanged.
    ObjectNode* source = findLayerByName(argText(layerArg::alphaSource), error);
    if (error)
        return -1;
    LayerRecord* sr = layerOf(source);
    if (!sr)
        return 0;
    // The sizes checked are the records' width and height. The copy below also needs the two pixel
    // buffers to agree. When they don't, no alpha is copied, but the processed copy is still
    // dropped and hasAlpha is still set.
    if (sr->width != r.width || sr->height != r.height) {
        showMessageBox(nullptr, "%s", {"レイヤ画像とマスクレイヤ画像のサイズが異なります。"});
        stopFlag = 1;
        return -1;
    }
    // The alpha goes into the source picture: a tone or saturation copy is rebuilt
    // from the source, so it is dropped here and made again with the new alpha.
    const PixelBuffer* from = layerRecordPixels(*sr);
    PixelBuffer* to = r.pictures.source.bytes ? &r.pictures.source : nullptr;
    if (from && to && from->width == to->width && from->height == to->height) {
        size_t count = size_t(to->width) * size_t(to->height);
        // Pixel i's first byte goes into its fourth: for a 2 x 2 picture, bytes 0, 4, 8 and 12 of
        // the source layer fill bytes 3, 7, 11 and 15 here.
        for (size_t i = 0; i < count; ++i)
            to->bytes[i * 4 + 3] = from->bytes[i * 4];
    }
    pixelBufferFree(r.pictures.processed);
    r.pictures.showsProcessed = false;
    r.pictures.processedFrame = 0;
    r.hasAlpha = 1;
    return 0;
}

// Step 9 with a file: the loaded picture cropped or extended (opaque black) to w x h.
int resizePlainPicture(ObjectNode* node, LayerRecord& r, int64_t w, int64_t h)
{
    // Marking both before and after the resize redraws the old area and the new one.
    markLayerChanged(node);
    PixelBuffer fresh;
    // Sizes above INT32_MAX never reach the allocator as given. In every failing case the record's
    // pictures are freed, so the layer is left with no picture.
    if (w > INT32_MAX || h > INT32_MAX || pixelBufferAllocate(fresh, int32_t(w), int32_t(h)) != 0) {
        if (w > INT32_MAX || h > INT32_MAX)
            pixelBufferAllocate(fresh, 0, 0);  // reports the bad size
        freeLayerPictures(r);
        return -1;
    }
    for (int32_t y = 0; y < fresh.height; ++y) {
        uint32_t* row = fresh.row(y);
        // 0xFF000000 gives full alpha and zero colour bytes, so whatever the old picture doesn't
        // cover shows as opaque black.
        for (int32_t x = 0; x < fresh.width; ++x)
            row[x] = 0xFF000000u;
    }
    const PixelBuffer& old = r.pictures.source;
    if (old.bytes) {
        // Only the overlap is copied, top-left aligned: an old 100 x 50 picture resized to 80 x 60
        // keeps columns 0-79 of its 50 rows, and rows 50-59 stay black.
        int32_t cw = old.width < fresh.width ? old.width : fresh.width;
        int32_t ch = old.height < fresh.height ? old.height : fresh.height;
        for (int32_t y = 0; y < ch; ++y)
            std::memcpy(fresh.row(y), old.row(y), size_t(cw) * 4);
    }
    // old refers to r.pictures.source, so the copy must finish before replaceLayerPicture swaps in
    // the new buffer.
    replaceLayerPicture(r, fresh);
    markLayerChanged(node);
    return 0;
}

// Step 8: a set's new size; its buffer is made again, cleared, and composed at once.
int resizeSet(ObjectNode* node, LayerRecord& r)
{
    // A set given a size of 0 becomes a grouping node: its picture goes, and what it
    // showed is marked in the parent before (its children are drawn there from now on).
    if (layerSetIsGroupOnly(r)) {
        if (r.pictures.source.width == 0 && r.pictures.source.height == 0)
            return 0;
        const int32_t newWidth = r.width, newHeight = r.height;
        // The record takes the old picture's size for a moment, so markLayerChanged marks the area
        // that picture covered; the new size is then put back and dirty cleared.
        r.width = r.pictures.source.width;
        r.height = r.pictures.source.height;
        markLayerChanged(node);
        r.width = newWidth;
        r.height = newHeight;
        r.dirty = 0;
    }
    PixelBuffer fresh;
    // Negative sizes are allocated as 0, while the record keeps the values it was given.
    if (allocateSetPicture(fresh, r.width < 0 ? 0 : r.width, r.height < 0 ? 0 : r.height) != 0) {
        freeLayerPictures(r);
        return -1;
    }
    // The requested size is saved and restored around replaceLayerPicture, so the set keeps it
    // whatever that call writes to width and height.
    int32_t w = r.width, h = r.height;
    replaceLayerPicture(r, fresh);
    r.width = w;
    r.height = h;
    if (layerSetIsGroupOnly(r)) {
        markSetChanged(node);
        return 0;
    }
    // Otherwise the whole new buffer is marked dirty and composed from the children at once; the
    // compose result becomes this function's result.
    markLayerWhole(r);
    r.dirtyAll = 1;
    markSetChanged(node);
    return composeLayerSetNow(node);
}

// v is converted to the field's own type before comparing, so changed is set only when the stored
// value really differs after that conversion.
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
    // argCombined receives the current angle cut to a whole number, e.g. 12.7 as 12. The result is
    // stored back as a float, so after this call the angle is always whole.
    int64_t v = argCombined(id, int64_t(field));
    if (float(v) != field) {
        field = float(v);
        changed = true;
    }
}
}  // namespace

// Creates or updates a layer or layer set and applies each given attribute, returning -1 after an
// error and 0 otherwise; attribute changes set changed, which leads to a single redraw request at
// the end.
int cmdLayer()
{
    // Arguments are evaluated once here, and every later arg* call reads those results.
    if (evaluateArguments(slotLayer) != 0)
        return -1;
    char path[objectPathCapacity];
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    // A number of -1 does not count as an order key. With no key given, key stays 0 unless order
    // supplies one below.
    bool keyGiven = argGiven(layerArg::number) && argInteger(layerArg::number) != -1;
    int64_t key = keyGiven ? argInteger(layerArg::number) : 0;
    // kind chooses whether the lookup searches for a group (set) or a leaf (plain layer).
    ObjectNode* node = findNode(layerRoot, path, kind ? findGroup : findLeaf);
    bool changed = false;

    if (argGiven(layerArg::order)) {
        // With no node, the order value is combined from 1. Operators 2 to 4 raise a result below
        // 1 to 1; other operators keep it as it is.
        int64_t newKey = argCombined(layerArg::order, node ? node->orderKey : 1);
        if (argOperator(layerArg::order) >= 2 && argOperator(layerArg::order) <= 4 && newKey < 1)
            newKey = 1;
        if (node) {
            setOrderKey(node, newKey);
            changed = true;
        } else {
            // For a layer not yet made, the order result becomes its creation key, so order alone
            // can satisfy the key the create branches below demand.
            key = newKey;
            keyGiven = true;
        }
    }

    if (!node && kind == 0) {
        // A missing plain layer is created only from a file or an alias. Otherwise the missing
        // layer is reported when commandOptions asks for it, and if not, the command returns 0 and
        // does nothing.
        if (!argGiven(layerArg::file) && !argGiven(layerArg::alias)) {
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
        // An alias is used only when no file is given and the alias name is not empty; it must
        // name a layer that has a record.
        if (!argGiven(layerArg::file) && argText(layerArg::alias)[0]) {
            int error = 0;
            ObjectNode* source = findLayerByName(argText(layerArg::alias), error);
            if (error)
                return -1;
            shared = layerOf(source);
            if (!shared) {
                reportAt(messageNoSourceLayer, 1, {argText(layerArg::alias)});
                return -1;
            }
        }
        // The record is made before the node so a failed createNode can free it again. It is
        // deleted and the live-record counter lowered because no node ever held it.
        LayerRecord* fresh = argGiven(layerArg::file) ? newLayerRecord() : nullptr;
        if (argGiven(layerArg::file) && !fresh)
            return -1;
        node = createNode(layerRoot, path, objectLeaf, key);
        if (!node) {
            if (fresh) {
                delete fresh;
                --liveLayerRecords;
            }
            return -1;
        }
        // A file gives the node its own record. An alias makes it share the source's record,
        // counted as one more holder in refCount. With neither, the node has no record.
        if (fresh) {
            node->record = fresh;
        } else if (shared) {
            ++shared->refCount;
            node->record = shared;
        }
    } else if (!node) {
        // A set cannot take a picture. A missing set is created only when width, height and an
        // order key are all given, and is silently skipped otherwise.
        if (argGiven(layerArg::file) || argGiven(layerArg::alias)) {
            reportAt(messageSetWithPicture, 1, {path});
            return -1;
        }
        if (!argGiven(layerArg::width) || !argGiven(layerArg::height) || !keyGiven)
            return 0;
        if (argInteger(layerArg::width) > INT32_MAX || argInteger(layerArg::height) > INT32_MAX || argInteger(layerArg::width) < 0 || argInteger(layerArg::height) < 0) {
            // Out-of-range sizes go to pixelBufferAllocate, capped at INT32_MAX, only for the
            // report it makes; the command then fails without making the set.
            PixelBuffer refused;
            pixelBufferAllocate(refused, argInteger(layerArg::width) > INT32_MAX ? INT32_MAX : int32_t(argInteger(layerArg::width)),
                                argInteger(layerArg::height) > INT32_MAX ? INT32_MAX : int32_t(argInteger(layerArg::height)));
            return -1;
        }
        node = createLayerSet(path, int32_t(argInteger(layerArg::width)), int32_t(argInteger(layerArg::height)), key);
        if (!node)
            return -1;
    }

    bool isSet = node->kind == objectGroup;
    if (argGiven(layerArg::file)) {
        if (isSet) {
            reportAt(messageSetWithPicture, 1, {path});
            return -1;
        }
        // A leaf without a record, such as one made from an empty alias, gets its own record
        // before the load.
        if (!node->record) {
            node->record = newLayerRecord();
            if (!node->record)
                return -1;
        }
        // Marking before the load lets the old picture's place be redrawn too.
        markLayerChanged(node);
        if (loadPicture(*layerOf(node)) != 0) {
            stopFlag = 1;
            return -1;
        }
        changed = true;
    }
    LayerRecord* r = layerOf(node);
    // This is worked out before the record check, so a texture request for a node without a record
    // is an error, but only while the GPU renderer is active.
    const bool uploadAsked = argGiven(layerArg::texture) && argInteger(layerArg::texture) == 1 && gpuRendererActive();
    if (!r) {
        if (uploadAsked) {
            showMessageBox("Error", "CG_TEX エラー.");
            return -1;
        }
        return 0;  // a node made as an alias of nothing has no attributes to set
    }
    // This runs after the file load, so the alpha goes into the newly loaded picture; the command
    // fails if takeAlphaFrom does.
    if (argText(layerArg::alphaSource)[0] && takeAlphaFrom(*r) != 0)
        return -1;

    // Step 7: mask name, visibility, opacity, position, colour.
    if (argGiven(layerArg::mask)) {
        // The name is built as mask or mask.number, e.g. base with maskNumber 3 gives base.3.
        // copyName then cuts it to the record's field.
        char mask[4096 + 32];
        if (argGiven(layerArg::maskNumber))
            std::snprintf(mask, sizeof mask, "%s.%" PRId64, argText(layerArg::mask), argInteger(layerArg::maskNumber));
        else
            std::snprintf(mask, sizeof mask, "%s", argText(layerArg::mask));
        copyName(r->maskLayerName, mask);
    }
    if (argGiven(layerArg::visible)) {
        // markLayer runs before the new value is stored, so the area is marked in its old state;
        // opacity below does the same.
        int8_t v = int8_t(argCombined(layerArg::visible, r->visible));
        if (v != r->visible) {
            markLayer(node);
            r->visible = v;
            changed = true;
        }
    }
    if (argGiven(layerArg::opacity)) {
        int16_t v = int16_t(argClamped(layerArg::opacity, r->opacity, 0, 256));
        if (v != r->opacity) {
            markLayer(node);
            r->opacity = v;
            changed = true;
        }
    }
    // A move marks the old place here and the new one at the end.
    auto move = [&](int id, int64_t& whole, int64_t& fine, bool isFine) {
        if (!argGiven(id))
            return;
        int64_t v = argCombined(id, isFine ? fine : whole);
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
    // x is applied before xFine and y before yFine, so when both forms are given the fine one
    // decides the final position.
    move(layerArg::x, r->x, r->xFine, false);
    move(layerArg::xFine, r->x, r->xFine, true);
    move(layerArg::y, r->y, r->yFine, false);
    move(layerArg::yFine, r->y, r->yFine, true);
    if (argGiven(layerArg::tone))
        setIfDifferent(r->colourTone, argClamped(layerArg::tone, r->colourTone, 0, 0x1000000), changed);
    if (argGiven(layerArg::saturation))
        setIfDifferent(r->saturation, argClamped(layerArg::saturation, r->saturation, 0, 256), changed);

    // Steps 8 and 9: sizes.
    if (isSet) {
        // Width and height each rebuild the set through resizeSet, so giving both rebuilds it
        // twice, first at the new width and old height. Values are capped at INT32_MAX here, and
        // negatives are left to resizeSet.
        if (argGiven(layerArg::width)) {
            int64_t w = argCombined(layerArg::width, r->width);
            r->width = r->loadedWidth = int32_t(w > INT32_MAX ? INT32_MAX : w);
            if (resizeSet(node, *r) != 0)
                return -1;
        }
        if (argGiven(layerArg::height)) {
            int64_t h = argCombined(layerArg::height, r->height);
            r->height = r->loadedHeight = int32_t(h > INT32_MAX ? INT32_MAX : h);
            if (resizeSet(node, *r) != 0)
                return -1;
        }
    } else if (argGiven(layerArg::width) || argGiven(layerArg::height)) {
        // For a plain layer only a file load can resize the picture. Both sizes are then required
        // and used as plain values, not combined. Without a file, a size argument only sets
        // changed.
        if (argGiven(layerArg::file)) {
            if (!argGiven(layerArg::width) || !argGiven(layerArg::height)) {
                reportAt(messageSizeWithFile, 1, {path});
                return -1;
            }
            if (resizePlainPicture(node, *r, argInteger(layerArg::width), argInteger(layerArg::height)) != 0)
                return -1;
        }
        changed = true;
    }

    // Step 10: mask settings and blend mode.
    if (argGiven(layerArg::maskLevel))
        setIfDifferent(r->maskLevel, argClamped(layerArg::maskLevel, r->maskLevel, 0, 256), changed);
    if (argGiven(layerArg::maskSoftness))
        setIfDifferent(r->maskSoftness, argCombined(layerArg::maskSoftness, r->maskSoftness), changed);
    if (argGiven(layerArg::blendMode))
        setIfDifferent(r->blendMode, argCombined(layerArg::blendMode, r->blendMode), changed);

    // The texture upload: only while the GPU renderer draws (tiles of at most 512 x 256;
    // the slot is not used). It sets the pivot, so pivot arguments below still apply.
    if (uploadAsked) {
        // A textureState of 0 moves to 1 before the upload; any other state is kept.
        if (r->textureState == 0)
            r->textureState = 1;
        if (uploadLayerTextures(*r, 512, 256) != 0)
            return -1;
        changed = true;
    }
    if (argGiven(layerArg::directScreen))
        directScreenLayer = argInteger(layerArg::directScreen) == 1 ? node : (argInteger(layerArg::directScreen) == 0 ? nullptr : directScreenLayer);

    // Step 13: the GPU renderer's transform.
    if (argGiven(layerArg::scaleX))
        setIfDifferent(r->scaleX, argCombined(layerArg::scaleX, r->scaleX), changed);
    if (argGiven(layerArg::scaleY))
        setIfDifferent(r->scaleY, argCombined(layerArg::scaleY, r->scaleY), changed);
    if (argGiven(layerArg::yaw))
        setAngle(r->yaw, layerArg::yaw, changed);
    if (argGiven(layerArg::pitch))
        setAngle(r->pitch, layerArg::pitch, changed);
    if (argGiven(layerArg::roll))
        setAngle(r->roll, layerArg::roll, changed);
    if (argGiven(layerArg::pivotX))
        setIfDifferent(r->pivotX, argCombined(layerArg::pivotX, r->pivotX), changed);
    if (argGiven(layerArg::pivotY))
        setIfDifferent(r->pivotY, argCombined(layerArg::pivotY, r->pivotY), changed);
    if (argGiven(layerArg::viewX))
        setIfDifferent(r->viewX, argCombined(layerArg::viewX, r->viewX), changed);
    if (argGiven(layerArg::viewY))
        setIfDifferent(r->viewY, argCombined(layerArg::viewY, r->viewY), changed);
    if (argGiven(layerArg::viewZ))
        setIfDifferent(r->viewZ, argCombined(layerArg::viewZ, r->viewZ), changed);

    // Step 14: the GPU renderer's colour and effect settings.
    if (argGiven(layerArg::saturation2))
        setIfDifferent(r->saturation2, argClamped(layerArg::saturation2, r->saturation2, 0, 256), changed);
    if (argGiven(layerArg::tone2))
        setIfDifferent(r->colourTone2, argClamped(layerArg::tone2, r->colourTone2, 0, 0x1000000), changed);
    if (argGiven(layerArg::effect))
        setIfDifferent(r->effectByte, int8_t(argCombined(layerArg::effect, uint8_t(r->effectByte)) & 0xFF), changed);
    if (argGiven(layerArg::effectLevel))
        setIfDifferent(r->effectLevel, argClamped(layerArg::effectLevel, r->effectLevel, 0, 256), changed);
    if (argGiven(layerArg::smooth))
        setIfDifferent(r->smoothFlag, argClamped(layerArg::smooth, r->smoothFlag, 0, 1), changed);
    if (argGiven(layerArg::companion)) {
        // The companion name always counts as a change, even when it is the same as before.
        copyName(r->companionLayerName, argText(layerArg::companion));
        changed = true;
    }

    // User values are stored without setting changed, so they cause no redraw.
    if (argGiven(layerArg::user1))
        r->userValue1 = argCombined(layerArg::user1, r->userValue1);
    if (argGiven(layerArg::user2))
        r->userValue2 = argCombined(layerArg::user2, r->userValue2);

    // Render draws a frame at once only while the GPU renderer is active; otherwise it is ignored.
    if (argGiven(layerArg::render) && gpuRendererActive()) {
        renderGpuFrame();
        changed = true;
    }

    if (changed) {
        // One redraw request and one mark cover all the changes above.
        layerRedrawRequested = 1;
        markLayer(node);
    }
    return 0;
}

// Removes a layer or layer set. A path that finds nothing, or a node without a record, is ignored
// and returns 0.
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
    // The area is marked before removal so what the layer showed is redrawn. A set goes with its
    // whole subtree, a leaf through releaseLayer.
    markLayerChanged(node);
    if (node->kind == objectGroup)
        deleteLayerSubtree(node);
    else
        releaseLayer(node);
    return 0;
}

namespace {
namespace layerGetArg {
// Selector indices of the get command; cmdLayerGet tests them in a fixed order and answers only
// the first one given.
constexpr int
    exists = argOf(slotLayerGet, "exists"),
    visible = argOf(slotLayerGet, "visible"),
    opacity = argOf(slotLayerGet, "opacity"),
    x = argOf(slotLayerGet, "x"),
    y = argOf(slotLayerGet, "y"),
    order = argOf(slotLayerGet, "order"),
    maskLevel = argOf(slotLayerGet, "maskLevel"),
    mask = argOf(slotLayerGet, "mask"),
    maskSoftness = argOf(slotLayerGet, "maskSoftness"),
    blendMode = argOf(slotLayerGet, "blendMode"),
    width = argOf(slotLayerGet, "width"),
    height = argOf(slotLayerGet, "height"),
    scaleX = argOf(slotLayerGet, "scaleX"),
    scaleY = argOf(slotLayerGet, "scaleY"),
    viewX = argOf(slotLayerGet, "viewX"),
    viewY = argOf(slotLayerGet, "viewY"),
    viewZ = argOf(slotLayerGet, "viewZ"),
    textureState = argOf(slotLayerGet, "textureState"),
    windowColour = argOf(slotLayerGet, "windowColour"),
    windowAlpha = argOf(slotLayerGet, "windowAlpha"),
    windowPixel = argOf(slotLayerGet, "windowPixel"),
    pixel = argOf(slotLayerGet, "pixel"),
    opaqueBox = argOf(slotLayerGet, "opaqueBox"),
    user1 = argOf(slotLayerGet, "user1"),
    user2 = argOf(slotLayerGet, "user2"),
    findChild = argOf(slotLayerGet, "findChild"),
    childCount = argOf(slotLayerGet, "childCount"),
    childName = argOf(slotLayerGet, "childName"),
    childIsSet = argOf(slotLayerGet, "childIsSet"),
    start = argOf(slotLayerGet, "start"),
    result = argOf(slotLayerGet, "result"),
    pointX = argOf(slotLayerGet, "pointX"),
    pointY = argOf(slotLayerGet, "pointY");
}  // namespace layerGetArg

// The K-th child from the top, or null.
ObjectNode* childFromTop(ObjectNode* set, int64_t k)
{
    // lastChild is the top child, so k = 1 returns it and each further step follows prev. With 3
    // children, k = 3 is the bottom one, and k = 0 or 4 gives null.
    if (k < 1 || k > set->childCount)
        return nullptr;
    ObjectNode* c = set->lastChild;
    for (int64_t i = 1; c && i < k; ++i)
        c = c->prev;
    return c;
}

// Returns the 1-based position, counted from the top, of the first child from start downward whose
// user1 matches, and user2 too when given. Returns 0 when user1 is not given and -1 when nothing
// matches.
int64_t findByUserValues(ObjectNode* set)
{
    if (!argGiven(layerGetArg::user1))
        return 0;
    int64_t start = argGiven(layerGetArg::start) ? argInteger(layerGetArg::start) : 1;
    // A start below 1 counts as 1. A start past the last child makes childFromTop null, so the
    // loop never runs and -1 results.
    if (start < 1)
        start = 1;
    int64_t position = start;
    for (ObjectNode* c = childFromTop(set, start); c; c = c->prev, ++position) {
        // Children without a record are skipped. Example: children A, B, C from the top with only
        // C's user1 equal to 7; user1 7 gives 3 for start 1 and for start 3 alike.
        LayerRecord* cr = layerOf(c);
        if (!cr || cr->userValue1 != argInteger(layerGetArg::user1))
            continue;
        if (argGiven(layerGetArg::user2) && cr->userValue2 != argInteger(layerGetArg::user2))
            continue;
        return position;
    }
    return -1;
}

// The pixel of r at (x, y) of its own picture, or false outside it.
bool pixelAt(LayerRecord& r, int64_t x, int64_t y, uint32_t& pixel)
{
    const PixelBuffer* p = layerRecordPixels(r);
    // No picture, or a point outside it, gives false and leaves pixel unset.
    if (!p || x < 0 || y < 0 || x >= p->width || y >= p->height)
        return false;
    pixel = p->row(int32_t(y))[x];
    return true;
}

// Selectors 22-24: the layer's pixel under a point of window W - 1, W the selector's
// own value (values above 3 count as 3, so window 3 is never read this way).
int64_t windowPixel(ObjectNode* node, LayerRecord& r, int selector)
{
    constexpr int64_t highestWindowArgument = 3;
    int64_t w = argInteger(selector);
    // Selector value 5 is capped to 3 and reads windowRecords[2]; values below 1 give -1.
    if (w > highestWindowArgument)
        w = highestWindowArgument;
    if (w < 1)
        return -1;
    const WindowRecord& window = windowRecords[w - 1];
    // The point defaults to the window's mouse position; a point outside the window gives -1.
    int64_t px = argGiven(layerGetArg::pointX) ? argInteger(layerGetArg::pointX) : window.mouseX;
    int64_t py = argGiven(layerGetArg::pointY) ? argInteger(layerGetArg::pointY) : window.mouseY;
    if (px < 0 || py < 0 || px >= window.width || py >= window.height)
        return -1;
    // The offsets of the node and of each ancestor with a record, up to the root, are taken off.
    // Point (100, 80), with the layer at (30, 20) inside a set at (10, 10), gives (60, 50) in the
    // layer's picture.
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
    // windowColour keeps the low 24 bits, windowAlpha the top 8, and windowPixel the whole 32-bit
    // value.
    if (selector == layerGetArg::windowColour)
        return pixel & 0xFFFFFF;
    if (selector == layerGetArg::windowAlpha)
        return pixel >> 24;
    return int64_t(pixel);
}

// Selector 26: the bounding box of the pixels whose alpha is above a threshold.
int64_t opaqueBox(LayerRecord& r)
{
    // pointY serves as the alpha threshold, 0 by default, and only alpha strictly above it counts.
    int64_t threshold = argGiven(layerGetArg::pointY) ? argInteger(layerGetArg::pointY) : 0;
    const PixelBuffer* p = layerRecordPixels(r);
    int64_t top = -1, bottom = -1, left = -1, right = -1;
    if (p) {
        for (int32_t y = 0; y < p->height; ++y) {
            const uint32_t* row = p->row(y);
            for (int32_t x = 0; x < p->width; ++x) {
                // top is the first row holding a counted pixel, bottom the last, and left and
                // right the smallest and largest columns: counted pixels at (2, 3) and (7, 5) give
                // top 3, bottom 5, left 2, right 7.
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
    // No picture, or no counted pixel, gives -1 whatever edge is asked for.
    if (top < 0)
        return -1;
    // pointX picks the edge, 1 to 4 for top, bottom, left and right; any other value gives 0.
    switch (argGiven(layerGetArg::pointX) ? argInteger(layerGetArg::pointX) : 0) {
    case 1: return top;
    case 2: return bottom;
    case 3: return left;
    case 4: return right;
    }
    return 0;
}
}  // namespace

// Stores one attribute of a layer or set into the result argument. Without result nothing is read,
// and a path that finds no record stores an empty text.
int cmdLayerGet()
{
    if (evaluateArguments(slotLayerGet) != 0)
        return -1;
    char path[objectPathCapacity];
    int kind = commandPath(path, sizeof path);
    if (kind < 0)
        return -1;
    if (!argGiven(layerGetArg::result))
        return 0;
    ObjectNode* node = findLayerNode(path, kind);
    LayerRecord* r = layerOf(node);
    if (!r)
        return storeTextOrZero(layerGetArg::result, "");
    bool isSet = node->kind == objectGroup;

    // exists stores 1 whenever the layer has a record; a missing layer has already stored empty
    // text above.
    if (argGiven(layerGetArg::exists))
        return storeNumberOrDigits(layerGetArg::result, 1);
    if (argGiven(layerGetArg::visible))
        return storeNumberOrDigits(layerGetArg::result, r->visible);
    if (argGiven(layerGetArg::opacity))
        return storeNumberOrDigits(layerGetArg::result, r->opacity);
    if (argGiven(layerGetArg::maskLevel))
        return storeNumberOrDigits(layerGetArg::result, r->maskLevel);
    if (argGiven(layerGetArg::mask))
        return storeTextOrZero(layerGetArg::result, r->maskLayerName);
    if (argGiven(layerGetArg::maskSoftness))
        return storeNumberOrDigits(layerGetArg::result, r->maskSoftness);
    if (argGiven(layerGetArg::x))
        return storeNumberOrDigits(layerGetArg::result, r->x);
    if (argGiven(layerGetArg::y))
        return storeNumberOrDigits(layerGetArg::result, r->y);
    if (argGiven(layerGetArg::order))
        return storeNumberOrDigits(layerGetArg::result, node->orderKey);
    if (argGiven(layerGetArg::blendMode))
        return storeNumberOrDigits(layerGetArg::result, r->blendMode);
    if (argGiven(layerGetArg::width))
        return storeNumberOrDigits(layerGetArg::result, r->width);
    if (argGiven(layerGetArg::height))
        return storeNumberOrDigits(layerGetArg::result, r->height);
    if (argGiven(layerGetArg::scaleX))
        return storeNumberOrDigits(layerGetArg::result, r->scaleX);
    if (argGiven(layerGetArg::scaleY))
        return storeNumberOrDigits(layerGetArg::result, r->scaleY);
    if (argGiven(layerGetArg::viewX))
        return storeNumberOrDigits(layerGetArg::result, r->viewX);
    if (argGiven(layerGetArg::viewY))
        return storeNumberOrDigits(layerGetArg::result, r->viewY);
    if (argGiven(layerGetArg::viewZ))
        return storeNumberOrDigits(layerGetArg::result, r->viewZ);
    if (argGiven(layerGetArg::textureState))
        return storeNumberOrDigits(layerGetArg::result, r->textureState);
    // Child selectors apply only to sets; on a plain layer they fall through to later tests,
    // usually ending with 0 stored.
    if (isSet && argGiven(layerGetArg::findChild))
        return storeNumberOrDigits(layerGetArg::result, findByUserValues(node));
    if (argGiven(layerGetArg::user1))
        return storeNumberOrDigits(layerGetArg::result, r->userValue1);
    if (argGiven(layerGetArg::user2))
        return storeNumberOrDigits(layerGetArg::result, r->userValue2);
    if (isSet && argGiven(layerGetArg::childCount))
        return storeNumberOrDigits(layerGetArg::result, node->childCount);
    // start defaults to 0, which childFromTop turns into null, so childName and childIsSet without
    // start fall through to later selectors.
    int64_t k = argGiven(layerGetArg::start) ? argInteger(layerGetArg::start) : 0;
    if (isSet && argGiven(layerGetArg::childName)) {
        if (ObjectNode* c = childFromTop(node, k))
            return storeTextOrZero(layerGetArg::result, c->name);
    }
    if (isSet && argGiven(layerGetArg::childIsSet)) {
        if (ObjectNode* c = childFromTop(node, k))
            return storeNumberOrDigits(layerGetArg::result, c->kind == objectGroup ? 1 : 0);
    }
    for (int selector : {layerGetArg::windowColour, layerGetArg::windowAlpha, layerGetArg::windowPixel})
        if (argGiven(selector))
            return storeNumberOrDigits(layerGetArg::result, windowPixel(node, *r, selector));
    if (argGiven(layerGetArg::pixel)) {
        // The pixel selector needs both point arguments; it stores the colour's low 24 bits, or -1
        // outside the picture.
        if (!argGiven(layerGetArg::pointX) || !argGiven(layerGetArg::pointY)) {
            reportAtPlain(messagePointMissing, 1);
            return -1;
        }
        uint32_t pixel;
        return storeNumberOrDigits(layerGetArg::result, pixelAt(*r, argInteger(layerGetArg::pointX), argInteger(layerGetArg::pointY), pixel) ? int64_t(pixel & 0xFFFFFF) : -1);
    }
    if (argGiven(layerGetArg::opaqueBox))
        return storeNumberOrDigits(layerGetArg::result, opaqueBox(*r));
    // Reached when no selector matched, or a child selector found no child.
    return storeNumberOrDigits(layerGetArg::result, 0);
}
