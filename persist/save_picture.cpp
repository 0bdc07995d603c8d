/*
 * Turns a layer's source picture into a zlib-packed picture block, and restores such a block into
 * the layer tree. The raw payload is a u32 header size, a u32 pixel byte count, the 1680-byte
 * layer header, then 4 bytes per pixel. Restoring overwrites a layer set's pixels in place. Any
 * other layer is replaced by a new leaf that keeps the old node's order key.
 */
#include "persist/save_picture.h"

#include <cstring>
#include <vector>

#include "engine/message_box.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "graphics/layer_record.h"

namespace {
// The two u32 lengths take the 8 bytes before the layer header.
constexpr size_t picturePrefix = 8 + pictureHeaderSize;  // 1688

void writeLayerHeader(uint8_t* h, const LayerRecord& r, const PixelBuffer& picture)
{
    // Bytes the code below does not set stay zero.
    std::memset(h, 0, pictureHeaderSize);
    writeLe64(h, uint64_t(r.x));
    writeLe64(h + 8, uint64_t(r.y));
    writeLe32(h + 16, uint32_t(picture.width));
    writeLe32(h + 20, uint32_t(picture.height));
    writeLe16(h + 24, uint16_t(r.opacity));
    h[26] = uint8_t(r.visible);
    h[27] = uint8_t(r.blendMode);
    writeLe32(h + 28, uint32_t(r.saturation));
    writeLe32(h + 32, uint32_t(r.colourTone));
    h[36] = uint8_t(r.hasAlpha);
}
}  // namespace

int buildPictureBlock(const LayerRecord& layer, SaveBlock& block)
{
    const PixelBuffer& picture = layer.pictures.source;
    block.clear();
    if (!picture.bytes || picture.width < 1 || picture.height < 1)
        return -1;
    // Example: 640 x 480 gives 1228800 pixel bytes and a raw payload of 1230488.
    const size_t pixelBytes = size_t(picture.width) * 4 * size_t(picture.height);
    // The raw length must fit in the block header's u32 R.
    if (picturePrefix + pixelBytes > UINT32_MAX)
        return -1;
    std::vector<uint8_t> raw(picturePrefix + pixelBytes);
    writeLe32(raw.data(), pictureHeaderSize);
    writeLe32(raw.data() + 4, uint32_t(pixelBytes));
    writeLayerHeader(raw.data() + 8, layer, picture);
    std::memcpy(raw.data() + picturePrefix, picture.bytes, pixelBytes);
    std::vector<uint8_t> packed;
    if (zlibPack(raw, 9, packed) != 0)
        return -1;
    block.resize(saveBlockHeaderSize);
    writeBlockHeader(block.data(), {blockPicture, 0, uint32_t(packed.size()), uint32_t(raw.size())});
    block.insert(block.end(), packed.begin(), packed.end());
    return 0;
}

int restorePictureBlock(std::span<const uint8_t> block, const char* name, bool numbered, int64_t number)
{
    SaveBlockHeader h = readBlockHeader(block.data());
    // The stored length must match the block exactly, or the payload is refused before unpacking.
    if (h.stored != block.size() - saveBlockHeaderSize)
        return pictureUnpack;
    std::vector<uint8_t> raw;
    if (zlibUnpack(block.subspan(saveBlockHeaderSize), h.raw, raw) != 0)
        return pictureUnpack;
    if (raw.size() < picturePrefix || readLe32(raw.data()) != pictureHeaderSize)
        return pictureBadHeader;
    const uint64_t pixelBytes = readLe32(raw.data() + 4);
    // Width and height sit at bytes 16 and 20 of the layer header, after the 8-byte prefix.
    const int32_t width = readLeI32(raw.data() + 8 + 16), height = readLeI32(raw.data() + 8 + 20);
    if (width < 1 || height < 1 || pixelBytes != uint64_t(width) * 4 * uint64_t(height) ||
        pixelBytes != raw.size() - picturePrefix)
        return pictureBadHeader;
    // A picture too wide for a pixel buffer gets a message box with its size and a report, and
    // returns pictureReported.
    if (width > pixelBufferMaxWidth) {
        showMessageBox(nullptr, "ＣＧサイズが大きすぎます。X=%d, Y=%d", {width, height});
        reportAtPlain(100010, 0);
        return pictureReported;
    }

    char path[objectPathCapacity];
    int kind = resolveLayerPath(path, sizeof path, name, numbered, number);
    if (kind < 0 || !path[0])
        return pictureNoLayer;
    ObjectNode* old = findLayerNode(path, kind);
    const uint8_t* pixels = raw.data() + picturePrefix;
    // A layer set keeps its node only when its current picture has the same width and height; any
    // mismatch returns pictureBadHeader.
    if (old && old->kind == objectGroup) {
        // A layer set keeps its node, its children and its size.
        LayerRecord* set = layerOf(old);
        PixelBuffer* own = set ? &set->pictures.source : nullptr;
        if (!own || !own->bytes || own->width != width || own->height != height)
            return pictureBadHeader;
        std::memcpy(own->bytes, pixels, size_t(pixelBytes));
        markLayerWhole(*set);
        markLayerChanged(old);
        return pictureOk;
    }
    PixelBuffer picture;
    if (pixelBufferAllocate(picture, width, height) != 0)
        return pictureReported;
    std::memcpy(picture.bytes, pixels, size_t(pixelBytes));
    // The old node's order key is carried over so the new leaf takes its place; it is 0 when there
    // was no old node.
    int64_t key = old ? old->orderKey : 0;
    if (old) {
        // Marked changed before release, while the node still exists.
        markLayerChanged(old);
        releaseLayer(old);
    }
    LayerRecord* record = newLayerRecord();
    ObjectNode* node = record ? createNode(layerRoot, path, objectLeaf, key) : nullptr;
    // On failure the new record is deleted with liveLayerRecords lowered, and the pixel buffer is
    // freed, so nothing of the restore remains.
    if (!node) {
        if (record) {
            delete record;
            --liveLayerRecords;
        }
        pixelBufferFree(picture);
        return pictureReported;
    }
    node->record = record;
    replaceLayerPicture(*record, picture);
    // Restored leaves always get hasAlpha set, whatever byte 36 of the saved header holds.
    record->hasAlpha = 1;
    markLayerWhole(*record);
    markLayerChanged(node);
    return pictureOk;
}
