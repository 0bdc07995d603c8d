// The layer model: every picture the engine shows is a node of the layer tree (the
// object tree below layerRoot). A plain layer (leaf node) holds a picture; a layer set
// (group node) holds a picture composed from its children. A node's record may be
// shared by several nodes (aliases); refCount counts them and the last one frees it.
//
// The picture fields of the record are the compositor's LayerPictures: pictures.source
// is sourcePixels (the owner of the loaded or drawn picture), pictures.processed is
// processedPixels, and layerPixels(pictures) is pixels, the buffer the compositor reads.
#pragma once
#include <cstdint>

#include "engine/object_tree.h"
#include "graphics/colour_process.h"
#include "graphics/compositor.h"
#include "graphics/picture.h"

struct ShownPicture;
struct GpuTextureSet;
struct FramePack;

constexpr int layerNameCapacity = 261;  // 260 characters and the terminator

struct LayerRecord {
    int8_t shown = 0;  // a window shows this layer set
    int64_t presentLeft = 0, presentTop = 0, presentRight = 0, presentBottom = 0;
    int64_t dirtyLeft = 0, dirtyTop = 0, dirtyRight = 0, dirtyBottom = 0;
    int8_t dirty = 0;
    int8_t dirtyAll = 0;
    char maskLayerName[layerNameCapacity] = {};
    int64_t refCount = 1;
    int64_t userValue1 = 0, userValue2 = 0;
    int64_t x = 0, y = 0;
    int32_t saturation = neutralSaturation;
    int32_t colourTone = neutralColourTone;
    int32_t width = 1, height = 1;
    int16_t opacity = 256;
    int16_t maskLevel = 256;
    int16_t maskSoftness = 0;
    int8_t hasAlpha = 0;
    int8_t blendMode = 0;
    int8_t visible = 1;
    LayerPictures pictures;  // sourcePixels, processedPixels, processedFrame; pixels
    int32_t loadedWidth = 1, loadedHeight = 1;
    int8_t smoothFlag = 0;
    GifFrameTable* pictureLayers = nullptr;
    int8_t textureState = 0;
    int8_t textureSlot = 0;
    int32_t textureTileSize = 0, textureParam = 0;
    int64_t xFine = 0, yFine = 0;
    int64_t scaleX = 10000, scaleY = 10000;
    int64_t pivotX = 0, pivotY = 0;
    int64_t viewX = 0, viewY = 0, viewZ = 0;
    float yaw = 0, pitch = 0, roll = 0;
    int32_t saturation2 = neutralSaturation;
    int32_t colourTone2 = neutralColourTone;
    int8_t effectByte = 0;
    char companionLayerName[layerNameCapacity] = {};
    int16_t effectLevel = 0;
    // The window view of a shown layer set (layer_compose.cpp), null until a window
    // shows it; freed with the record.
    ShownPicture* view = nullptr;
    // The GPU renderer's textures of the picture (gpu_textures.cpp), null until an
    // upload; released with the record.
    GpuTextureSet* textures = nullptr;
    // The frame pack attached by the frame-pack command (media/), or null; freed
    // through layerReleaseSlot when the record goes.
    FramePack* framePack = nullptr;
};

// The buffer the compositor reads (the source, or the processed copy), or null.
inline PixelBuffer* layerRecordPixels(LayerRecord& r)
{
    return const_cast<PixelBuffer*>(layerPixels(r.pictures));
}

// Called for every node that drops its record (deleted, or its record replaced),
// before the record is freed; last is true when no other node shares the record. The
// movie and frame-pack players fill it (a movie forgets its target, a pack is freed).
// Empty: nothing to detach.
extern void (*layerReleaseSlot)(ObjectNode* node, LayerRecord& r, bool last);

// Records alive now (tests check that a create/delete loop frees every one).
extern int64_t liveLayerRecords;
// Set when anything of a layer changed: the GPU renderer redraws (its redraw request).
extern uint8_t layerRedrawRequested;
// The node the GPU renderer draws straight to the screen, or null.
extern ObjectNode* directScreenLayer;

// A new record with the defaults, or null after reporting 100010.
LayerRecord* newLayerRecord();
inline LayerRecord* layerOf(const ObjectNode* node) { return node ? static_cast<LayerRecord*>(node->record) : nullptr; }

// Frees the record's buffers and GIF frame table (not the record).
void freeLayerPictures(LayerRecord& r);
// Makes buf the record's picture: frees source and processed, takes buf (left empty),
// sets width, height, loadedWidth, loadedHeight to its size and processedFrame to 0.
void replaceLayerPicture(LayerRecord& r, PixelBuffer& buf);

// Resolves a layer name against the current layer path into out; with numbered, the
// number is appended after a full stop (the name then always names a plain layer).
// 0 plain layer path, 1 layer-set path, -1 after a report.
int resolveLayerPath(char* out, size_t cap, const char* name, bool numbered = false, int64_t number = 0);
// The node at a resolved path of that kind, or null. kindHint 1 looks for a set first.
ObjectNode* findLayerNode(const char* resolved, int setPath);
// Resolves and finds in one (mask and source names); null when it names no layer;
// error is set to -1 after a reported path error.
ObjectNode* findLayerByName(const char* name, int& error);

// Dirty-area bookkeeping.
// Merges an inclusive rectangle (in r's own coordinates) into r's dirty rectangle:
// ignored when r has no size or the rectangle lies wholly outside; clipped otherwise.
void mergeLayerDirty(LayerRecord& r, int64_t left, int64_t top, int64_t right, int64_t bottom);
// Marks the whole area of node's picture dirty in every ancestor below the root.
void markLayerChanged(ObjectNode* node);
// Merges the areas of the set's children into its own dirty rectangle (recursively),
// then propagates that rectangle to every ancestor below the root.
void markSetChanged(ObjectNode* node);
// markLayerChanged for a plain layer, markSetChanged for a set.
void markLayer(ObjectNode* node);
// Sets the dirty rectangle to the whole picture and the dirty flag.
void markLayerWhole(LayerRecord& r);

// A layer set whose width or height is 0 is a grouping node: it has no picture of its
// own, and its children are drawn straight into the picture it sits in.
inline bool layerSetIsGroupOnly(const LayerRecord& r) { return r.width <= 0 || r.height <= 0; }
// The buffer of a set of w x h: a cleared picture, or for a grouping node (a size of 0)
// only the spare pixel every buffer has, with width and height 0. Negative or too wide
// sizes are refused with the buffer's reports. 0, or a negative value.
int allocateSetPicture(PixelBuffer& buf, int32_t w, int32_t h);

// Creates a layer set at a resolved path: buffer of w x h, cleared, wholly dirty and
// propagated. Null after a report.
ObjectNode* createLayerSet(const char* resolved, int32_t w, int32_t h, int64_t key);
// Drops node's reference to its record (freeing it at the last one) and frees the node.
void releaseLayer(ObjectNode* node);
// Releases every descendant depth first, then the node.
void deleteLayerSubtree(ObjectNode* node);

