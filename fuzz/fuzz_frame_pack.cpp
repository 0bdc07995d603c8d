// Arbitrary bytes as a frame pack: the load checks, then every frame (up to a budget)
// shown into a layer record, with and without its alpha parts.
#include <cstdlib>
#include <cstring>

#include "graphics/layer_record.h"
#include "media/frame_pack.h"
#include "platform/message_box.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    messageBoxSetHeadless(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FramePackHeader header;
    if (framePackCheck(data, size, header) != 0)
        return 0;
    auto* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(bytes, data, size);
    FramePack* pack = framePackCreate(bytes, uint32_t(size), header);
    if (!pack) {
        std::free(bytes);
        return 0;
    }
    LayerRecord* layer = newLayerRecord();
    for (uint32_t k = 0; layer && k < header.count && k < 16; ++k)
        framePackShow(*pack, *layer, k);
    framePackShow(*pack, *layer, -1);
    framePackFree(pack);
    if (layer) {
        freeLayerPictures(*layer);
        delete layer;
        --liveLayerRecords;
    }
    return 0;
}
