// The frame-pack commands: attach a pack to a layer and show its frames, free it, and
// read its header values.
#include <cstdlib>

#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "graphics/layer_record.h"
#include "media/frame_pack.h"
#include "media/media_commands.h"
#include "resource/file_request.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"

namespace {
namespace packArg {
// Argument indices of each command, looked up by name in its slot at compile time.
constexpr int layer = argOf(slotFramePack, "layer"), number = argOf(slotFramePack, "number"),
              file = argOf(slotFramePack, "file"), frame = argOf(slotFramePack, "frame");
}
namespace freeArg {
constexpr int layer = argOf(slotFramePackFree, "layer"), number = argOf(slotFramePackFree, "number");
}
namespace getArg {
constexpr int layer = argOf(slotFramePackGet, "layer"), number = argOf(slotFramePackGet, "number"),
              result = argOf(slotFramePackGet, "result"), frameCount = argOf(slotFramePackGet, "frameCount"),
              valueA = argOf(slotFramePackGet, "valueA"), valueB = argOf(slotFramePackGet, "valueB"),
              valueC = argOf(slotFramePackGet, "valueC");
}

constexpr int messageOutOfMemory = 100010;
constexpr int messageCannotRead = 104010;
constexpr int messageNoLayer = 101250;

// The layer a command names; null after reporting 101250 (or a path error).
ObjectNode* namedLayer(int slot, int layerId, int numberId, bool quiet = false)
{
    // resolveLayerPath builds the layer path from the name and the optional number. A negative
    // kind returns null without message 101250.
    const char* name = argText(layerId);
    char resolved[objectPathCapacity];
    int kind = resolveLayerPath(resolved, sizeof resolved, name, argGiven(numberId), argInteger(numberId));
    if (kind < 0)
        return nullptr;
    ObjectNode* node = findLayerNode(resolved, kind);
    // quiet is for the query, where a missing layer reads 0 instead of being reported.
    if (!layerOf(node) && !quiet)
        reportAt(messageNoLayer, 1, {commandName(slot), name});
    return layerOf(node) ? node : nullptr;
}

// Reads and checks the file, then replaces the layer's pack. 0 or -1 (reported); a
// failure keeps the previous pack.
int loadPack(LayerRecord& layer, const char* path)
{
    char canonical[objectPathCapacity];
    // A name that cannot be made canonical is reported as unreadable under the name as given.
    if (canonicalName(path, canonical, sizeof canonical) != 0) {
        report(messageCannotRead, 1, {path});
        return -1;
    }
    FileRequest request;
    // A negative result returns at once. 0 (not found) sends the request to the loose reader, so
    // loadFile reports the missing file.
    int found = locateFile(request, canonical, true);
    if (found < 0)
        return -1;
    if (found == 0)
        request.source = fileSourceLoose;  // the loose reader reports the missing file
    if (loadFile(request, canonical) != 0)
        return -1;
    FramePackHeader header;
    // The header and every frame's extent are checked while the old pack is still attached. The
    // buffer is freed here because no pack owns it yet.
    if (framePackCheck(request.data, request.size, header) != 0) {
        std::free(request.data);
        report(messageCannotRead, 1, {canonical});
        return -1;
    }
    framePackFree(layer.framePack);
    // On success the new pack owns request.data, and framePackFree releases it later.
    layer.framePack = framePackCreate(request.data, request.size, header);
    if (!layer.framePack) {
        std::free(request.data);
        reportPlain(messageOutOfMemory, 1);
        return -1;
    }
    return 0;
}
}  // namespace

int cmdFramePack()
{
    if (evaluateArguments(slotFramePack) != 0)
        return -1;
    // Without a layer the command only evaluates its arguments and succeeds.
    if (!argGiven(packArg::layer))
        return 0;
    ObjectNode* node = namedLayer(slotFramePack, packArg::layer, packArg::number);
    if (!node)
        return -1;
    LayerRecord& layer = *layerOf(node);
    if (argGiven(packArg::file) && loadPack(layer, argText(packArg::file)) != 0)
        return -1;
    // A frame with no pack on the layer is ignored. framePackShow clamps the number, so frame 10
    // on a four-frame pack shows frame 3 and -5 shows frame 0.
    if (argGiven(packArg::frame) && layer.framePack) {
        int shown = framePackShow(*layer.framePack, layer, argInteger(packArg::frame));
        if (shown < 0)
            return -1;
        // 0 means nothing was drawn, so the layer is left unmarked.
        if (shown > 0) {
            // The source picture changed: the colour-processed copy is rebuilt.
            layer.pictures.processedFrame = 0;
            // Both the layer's whole area and its tree node are marked, and a redraw is requested.
            markLayerWhole(layer);
            markLayer(node);
            layerRedrawRequested = 1;
        }
    }
    return 0;
}

int cmdFramePackFree()
{
    if (evaluateArguments(slotFramePackFree) != 0)
        return -1;
    if (!argGiven(freeArg::layer))
        return 0;
    ObjectNode* node = namedLayer(slotFramePackFree, freeArg::layer, freeArg::number);
    if (!node)
        return -1;
    // On a layer without a pack this does nothing; the pointer is left null afterwards.
    framePackFree(layerOf(node)->framePack);
    return 0;
}

int cmdFramePackGet()
{
    if (evaluateArguments(slotFramePackGet) != 0)
        return -1;
    // A missing layer, or one without a pack, reads 0.
    ObjectNode* node = argGiven(getArg::layer) ? namedLayer(slotFramePackGet, getArg::layer, getArg::number, true) : nullptr;
    const FramePack* pack = node ? layerOf(node)->framePack : nullptr;
    int64_t value = 0;
    if (pack) {
        // Only the first given selector is read, in this order; with none given, or no pack, 0 is
        // stored.
        if (argGiven(getArg::frameCount))
            value = pack->header.count;
        else if (argGiven(getArg::valueA))
            value = pack->header.valueA;
        else if (argGiven(getArg::valueB))
            value = pack->header.valueB;
        else if (argGiven(getArg::valueC))
            value = pack->header.valueC;
    }
    return storeResult(getArg::result, value);
}
