// The save-data commands: saveData builds pending blocks and writes them to a file or a
// memory slot, loadData restores one block, discardPendingData drops the pending ones.
// Their reports are not fatal: the command ends the task's turn (-1) and the title
// goes on. Every image read back is checked whole before anything is written.
#include "persist/save_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/message_box.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "graphics/layer_record.h"
#include "graphics/layer_view.h"
#include "persist/engine_config.h"
#include "persist/save_image.h"
#include "persist/save_picture.h"
#include "persist/save_state.h"
#include "persist/save_variables.h"
#include "platform/host_files.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/variables.h"

namespace {
namespace saveArg {
// buildPendingBlock treats every argument id from int1 through text4 as a group flag, in order.
constexpr int file = argOf(slotSaveData, "file"), slot = argOf(slotSaveData, "slot"),
              data = argOf(slotSaveData, "data"), variable = argOf(slotSaveData, "variable"),
              layer = argOf(slotSaveData, "layer"), layerNumber = argOf(slotSaveData, "layerNumber"),
              firstFlag = argOf(slotSaveData, "int1"), lastFlag = argOf(slotSaveData, "text4");
}
namespace loadArg {
constexpr int file = argOf(slotLoadData, "file"), slot = argOf(slotLoadData, "slot"),
              data = argOf(slotLoadData, "data"), variable = argOf(slotLoadData, "variable"),
              layer = argOf(slotLoadData, "layer"), layerNumber = argOf(slotLoadData, "layerNumber");
}

// This slot value does not select a memory slot: on save it packs all memory slots into the
// pending snapshot block and writes nothing.
constexpr int snapshotSlotValue = 99999;
constexpr size_t maxSaveNameBytes = 32;
// Bytes read from a save file are capped at 2^31.
constexpr uint64_t saveFileLimit = uint64_t(1) << 31;
// The name shown for a load from a memory slot, in place of a file name.
constexpr const char* memoryName = "(mem)";

constexpr int msgRange = 101000;
constexpr int msgNoVariable = 108010;
constexpr int msgWrongType = 101140;
constexpr int msgNoLayer = 101250;
constexpr int msgCannotOpen = 102100;
constexpr int msgNoRecord = 102110;
constexpr int msgBackslash = 102150;
constexpr int msgNameTooLong = 102160;
constexpr int msgAlreadyPending = 102170;
constexpr int msgForeign = 108030;
constexpr int msgVersion = 108040;
constexpr int msgPictureIntoVariable = 108050;
constexpr int msgTooLarge = 108070;
constexpr int msgDimensionCount = 108080;
constexpr int msgDimensionSize = 108090;
constexpr int msgVariableIntoLayer = 108100;
constexpr int msgBadPicture = 108110;

// Reports the command, the argument, the value and the inclusive bounds, and returns -1 so callers
// can return its result directly.
int failRange(int slot, int id, int64_t value, int low, int high)
{
    reportAt(msgRange, 0, {commandName(slot), argumentName(slot, id), static_cast<long long>(value), low, high});
    return -1;
}

// The save file name: ASCII letters lowered, '/' read as '\', which no name may hold,
// at most 32 bytes, ".sd" added when missing; then its host form in the save folder.
// 0, or -1 after 102150, 102160 or 102100.
int saveFilePath(int slot, const char* given, std::string& sjisName, std::string& hostPath)
{
    sjisName = given;
    // The scan steps by Shift JIS character length, so the second byte of a double-byte character
    // is never tested as '/' or '\'.
    sjisLowerInPlace(sjisName.data(), sjisName.size());
    for (size_t i = 0; i < sjisName.size(); i += sjisCharLength(sjisName.data(), i, sjisName.size())) {
        if (sjisName[i] == '/' || sjisName[i] == '\\') {
            reportAtPlain(msgBackslash, 0);
            return -1;
        }
    }
    // The limit is checked before the suffix is added, so a 32-byte name becomes 35 bytes.
    if (sjisName.size() > maxSaveNameBytes) {
        reportAtPlain(msgNameTooLong, 0);
        return -1;
    }
    if (!endsWithNoCase(sjisName, ".sd"))
        sjisName += ".sd";
    std::string hostName;
    // A name that is only ".sd" after the suffix step, or one that will not convert to UTF-8, is
    // reported as unopenable.
    if (sjisName == ".sd" || sjisToUtf8(sjisName, hostName) != 0) {
        reportAt(msgCannotOpen, 0, {commandName(slot), given, sjisName.c_str()});
        return -1;
    }
    hostPath = saveFolderHostPath() + hostName;
    return 0;
}

// Reports an image check's failure (108030, 108040); on a save a record above 1024
// shows its own box.
int reportImageCheck(int check, uint32_t badNumber, bool saving)
{
    // A version mismatch has its own message. A bad data number gets its own box only on a save;
    // on a load it falls to the foreign-data message, like any other failed check.
    if (check == saveImageOtherVersion) {
        reportAtPlain(msgVersion, 0);
        return -1;
    }
    if (check == saveImageBadNumber && saving) {
        showMessageBox(nullptr, "( DNO = %d ) 不正なDNO番号を検出しました。", {static_cast<long long>(badNumber)});
        return -1;
    }
    reportAtPlain(msgForeign, 0);
    return -1;
}

// ---- saveData ----

// Builds the block of data number n from the arguments; an argument set with nothing
// to store builds nothing. 0, or -1 after a report.
int noMemoryForBlock(SaveBlock& block)
{
    // Clears the partly built block so it does not stay pending, then shows the out-of-memory box.
    block.clear();
    showMessageBox(nullptr, "メモリ不足です.");
    return -1;
}

// Only one source builds, in this priority: the first given group flag, then a layer, then a
// variable. With none of them given, the block stays empty, which counts as not pending, and 0 is
// returned.
int buildPendingBlock(uint32_t n)
{
    SaveBlock& block = pendingSaveBlocks[n];
    for (int id = saveArg::firstFlag; id <= saveArg::lastFlag; ++id) {
        if (!argGiven(id))
            continue;
        // Four kind bytes per value type: integers, reals, texts.
        const int index = id - saveArg::firstFlag;
        // The first value cycles 1-4 within each run of four flags and the second counts runs from
        // 1. For example, index 5 gives (2, 2). Any later flag is ignored.
        return buildGroupBlock(uint8_t(index % 4 + 1), uint8_t(index / 4 + 1), block) == 0 ? 0 : noMemoryForBlock(block);
    }
    if (argGiven(saveArg::layer)) {
        char path[objectPathCapacity];
        int kind = resolveLayerPath(path, sizeof path, argText(saveArg::layer), argGiven(saveArg::layerNumber),
                                    argInteger(saveArg::layerNumber));
        // A layer path that does not resolve gives a null node, which is reported as a missing
        // layer below.
        ObjectNode* node = kind < 0 ? nullptr : findLayerNode(path, kind);
        // A layer set is stored as it looks now: composed first.
        if (node && node->kind == objectGroup)
            composeLayerSetNow(node);
        const LayerRecord* layer = layerOf(node);
        if (!layer || !layer->pictures.source.bytes) {
            reportAt(msgNoLayer, 0, {argText(saveArg::layer)});
            return -1;
        }
        return buildPictureBlock(*layer, block) == 0 ? 0 : noMemoryForBlock(block);
    }
    if (argGiven(saveArg::variable)) {
        const ElementReference target = argReference(saveArg::variable);
        // Set when the variable argument named the whole variable rather than one element.
        const bool whole = argVarFlag[argPos[saveArg::variable]] != 0;
        const VariableRecord* v = findUserVariable(target.variable);
        if (!v) {
            reportAtPlain(msgNoVariable, 0);
            return -1;
        }
        // An element outside the variable stores nothing, as a result outside it does.
        if (!whole && (target.element < 0 || target.element >= v->elementCount))
            return -1;
        return buildVariableBlock(target.variable, target.element, whole, block) == 0 ? 0 : noMemoryForBlock(block);
    }
    return 0;
}

int writeSaveFile(const char* given)
{
    std::string sjisName, hostPath;
    if (saveFilePath(slotSaveData, given, sjisName, hostPath) != 0)
        return -1;
    std::vector<uint8_t> old;
    // The existing file is read first so the new blocks merge into the blocks it holds. A missing
    // file starts a fresh image. Any other read failure is reported before anything is written.
    int read = hostReadFile(hostPath, old, saveFileLimit);
    std::vector<uint8_t> image;
    if (read == hostOk) {
        SaveImageIndex index;
        uint32_t badNumber = 0;
        int check = parseSaveImage(old, index, &badNumber);
        // An existing file that fails its check is reported and left as it is.
        if (check != saveImageOk)
            return reportImageCheck(check, badNumber, true);
        image = mergeSaveImage(old, index, pendingSaveBlocks);
    } else if (read == hostNotFound) {
        image = buildSaveImage(pendingSaveBlocks);
    } else {
        reportAt(msgCannotOpen, 0, {commandName(slotSaveData), given, sjisName.c_str()});
        return -1;
    }
    // The save folder and any missing level above it are made at the first save.
    hostMakeDirs(saveFolderHostPath());
    // A failed write is reported with the same message as a failed open.
    if (hostWriteFileAtomic(hostPath, image.data(), image.size()) != hostOk) {
        reportAt(msgCannotOpen, 0, {commandName(slotSaveData), given, sjisName.c_str()});
        return -1;
    }
    return 0;
}

int writeMemorySlot(int64_t slot)
{
    if (slot < 0 || slot >= memorySlotCount)
        return failRange(slotSaveData, saveArg::slot, slot, 0, memorySlotCount - 1);
    // Data numbers 1023 and 1024 are never kept in a memory slot.
    std::vector<uint8_t> image = buildSaveImage(pendingSaveBlocks, 1, saveDataNumberLimit - 2);
    // The slot's buffer grows, never shrinks, so quick saves of one size reuse it.
    std::vector<uint8_t>& target = memorySlots[size_t(slot)];
    // The reserve is header plus four bytes per data number 1 through saveDataNumberLimit - 1,
    // plus every pending block's size, and never less than memorySlotMinimumCapacity.
    size_t capacity = saveImageHeaderSize + 4 * (saveDataNumberLimit - 1);
    for (uint32_t n = 1; n < saveDataNumberLimit; ++n)
        capacity += pendingSaveBlocks[n].size();
    if (capacity < memorySlotMinimumCapacity)
        capacity = memorySlotMinimumCapacity;
    if (target.capacity() < capacity)
        target.reserve(capacity);
    // assign copies into the capacity already reserved, so the buffer is kept.
    target.assign(image.begin(), image.end());
    return 0;
}

// ---- loadData ----

// The image to load from: a file's bytes, or a memory slot's. 0, or -1 after a report.
int loadImage(const char* given, bool fromSlot, int64_t slot, std::vector<uint8_t>& fileBytes,
              std::span<const uint8_t>& image, std::string& shownName)
{
    if (fromSlot) {
        if (slot < 0 || slot >= memorySlotCount)
            return failRange(slotLoadData, loadArg::slot, slot, 0, memorySlotCount - 1);
        shownName = memoryName;
        // An empty slot counts as having no record.
        if (memorySlots[size_t(slot)].empty()) {
            reportAtPlain(msgNoRecord, 0);
            return -1;
        }
        // The view points into the slot's own buffer. The snapshot restore, which replaces slot
        // buffers, runs only for file loads, so this view stays valid while the load uses it.
        image = memorySlots[size_t(slot)];
        return 0;
    }
    std::string hostPath;
    if (saveFilePath(slotLoadData, given, shownName, hostPath) != 0)
        return -1;
    if (hostReadFile(hostPath, fileBytes, saveFileLimit) != hostOk) {
        reportAt(msgCannotOpen, 0, {commandName(slotLoadData), given, shownName.c_str()});
        return -1;
    }
    // The view points into fileBytes, which the caller owns, so it lives as long as the caller's
    // vector.
    image = fileBytes;
    return 0;
}

// Memory slots are replaced only after the whole block unpacks; on failure every slot keeps its
// old contents.
int restoreSnapshot(std::span<const uint8_t> block)
{
    std::vector<std::vector<uint8_t>> slots;
    if (unpackSnapshotBlock(block, slots, memorySlotCount) != 0) {
        showMessageBox(nullptr, "Load Error.");
        return -1;
    }
    for (int i = 0; i < memorySlotCount; ++i)
        memorySlots[size_t(i)] = std::move(slots[size_t(i)]);
    return 0;
}

// The out-of-memory box names, for a memory slot, the data number and the block's
// stored and raw lengths.
void reportNoMemoryToLoad(bool fromSlot, uint32_t n, const SaveBlockHeader& header)
{
    if (fromSlot)
        showMessageBox(nullptr, "[Load]メモリ不足エラーです。VAL_ID=%d :%u, %u",
                       {static_cast<long long>(n), unsigned(header.stored), unsigned(header.raw)});
    else
        showMessageBox(nullptr, "[Load]メモリ不足エラーです。");
}

// Maps a restore code to its report and returns -1 for anything but restoreOk. restoreOutside ends
// silently, restoreReported was reported already, and an unknown code shows the uncompress box.
int reportRestore(int failure)
{
    switch (failure) {
    case restoreOk: return 0;
    case restoreTooLarge: reportAtPlain(msgTooLarge, 0); break;
    case restoreDimensionCount: reportAtPlain(msgDimensionCount, 0); break;
    case restoreDimensionSize: reportAtPlain(msgDimensionSize, 0); break;
    case restoreWrongType: reportAtPlain(msgWrongType, 0); break;
    case restoreNoVariable: reportAtPlain(msgNoVariable, 0); break;
    case restoreOutside:
    case restoreReported: break;
    default: showMessageBox(nullptr, "Snp Uncompress Error."); break;
    }
    return -1;
}

// Same scheme for pictures: each known failure has its own report, unknown codes end silently, and
// only pictureOk returns 0.
int reportPictureRestore(int failure, const char* layer)
{
    switch (failure) {
    case pictureOk: return 0;
    case pictureUnpack: showMessageBox(nullptr, "Uncompress Error."); break;
    case pictureBadHeader: reportAtPlain(msgBadPicture, 0); break;
    case pictureNoLayer: reportAt(msgNoLayer, 0, {layer}); break;
    default: break;
    }
    return -1;
}
}  // namespace

// Evaluates the arguments, then builds at most one pending block, either the snapshot or data
// number n. It writes only when a file or a slot is given, and a file wins over a slot. The
// snapshot branch returns before any write.
int cmdSaveData()
{
    if (evaluateArguments(slotSaveData) != 0)
        return -1;
    if (argGiven(saveArg::slot) && argInteger(saveArg::slot) == snapshotSlotValue) {
        // A pending snapshot cannot be built again until the pending blocks are released.
        if (!pendingSaveBlocks[snapshotDataNumber].empty()) {
            reportAt(msgAlreadyPending, 0, {commandName(slotSaveData), argText(saveArg::file), int(snapshotDataNumber)});
            return -1;
        }
        if (buildSnapshotBlock(memorySlots, pendingSaveBlocks[snapshotDataNumber]) != 0) {
            pendingSaveBlocks[snapshotDataNumber].clear();
            showMessageBox(nullptr, "圧縮エラー.");
            return -1;
        }
        return 0;
    }
    if (argGiven(saveArg::data)) {
        const int64_t n = argInteger(saveArg::data);
        // Data numbers run 1 through saveDataNumberLimit inclusive.
        if (n < 1 || n > int64_t(saveDataNumberLimit))
            return failRange(slotSaveData, saveArg::data, n, 1, int(saveDataNumberLimit));
        if (!pendingSaveBlocks[size_t(n)].empty()) {
            reportAt(msgAlreadyPending, 0, {commandName(slotSaveData), argText(saveArg::file), static_cast<long long>(n)});
            return -1;
        }
        if (buildPendingBlock(uint32_t(n)) != 0)
            return -1;
    }
    if (!argGiven(saveArg::file) && !argGiven(saveArg::slot))
        return 0;  // the blocks stay pending for a later save
    int result = argGiven(saveArg::file) ? writeSaveFile(argText(saveArg::file))
                                         : writeMemorySlot(argInteger(saveArg::slot));
    // Pending blocks are released after every write attempt, including a failed one, so a failed
    // save drops them too.
    releasePendingSaveBlocks();
    return result;
}

// The order is range check, image, then a check of the whole image, then the block lookup. Only
// after that does the block's kind choose a restore, so a corrupt image is rejected before any
// state changes.
int loadSaveData(const char* fileName, bool fromSlot, int64_t slot, int64_t n, const LoadTarget& target)
{
    if (n < 1 || n > int64_t(saveDataNumberLimit))
        return failRange(slotLoadData, loadArg::data, n, 1, int(saveDataNumberLimit));
    std::vector<uint8_t> fileBytes;
    std::span<const uint8_t> image;
    std::string shownName;
    if (loadImage(fileName, fromSlot, slot, fileBytes, image, shownName) != 0)
        return -1;
    SaveImageIndex index;
    if (int check = parseSaveImage(image, index); check != saveImageOk)
        return reportImageCheck(check, 0, false);
    // An empty span means the image holds no block numbered n.
    std::span<const uint8_t> block = findSaveBlock(image, index, uint32_t(n));
    if (block.empty()) {
        reportAtPlain(msgNoRecord, 0);
        return -1;
    }
    // The snapshot is restored only from a file; from a slot this number goes on to the kind
    // switch like any other block.
    if (n == int64_t(snapshotDataNumber) && !fromSlot)
        return restoreSnapshot(block);
    const SaveBlockHeader header = readBlockHeader(block.data());
    // Running out of memory gets its own box, with the block's lengths when the source is a slot;
    // every other code goes through reportRestore.
    auto restored = [&](int failure) {
        if (failure == restoreNoMemory) {
            reportNoMemoryToLoad(fromSlot, uint32_t(n), header);
            return -1;
        }
        return reportRestore(failure);
    };
    switch (header.kind) {
    case blockPicture:
        if (!target.toLayer) {
            reportAtPlain(msgPictureIntoVariable, 0);
            return -1;
        }
        return reportPictureRestore(
            restorePictureBlock(block, target.layer, target.numbered, target.layerNumber), target.layer);
    case blockVariable:
        if (target.toLayer) {
            reportAtPlain(msgVariableIntoLayer, 0);
            return -1;
        }
        return restored(restoreVariableBlock(block, target.variable, target.element, target.whole));
    // A successful group restore also returns -1.
    case blockGroup:
        if (int failure = restoreGroupBlock(block); failure != restoreOk)
            return restored(failure);
        // A restored group ends the task's turn without a message.
        return -1;
    default:
        reportAtPlain(msgForeign, 0);
        return -1;
    }
}

int cmdLoadData()
{
    if (evaluateArguments(slotLoadData) != 0)
        return -1;
    LoadTarget target;
    const ElementReference reference = argReference(loadArg::variable);
    target.variable = reference.variable;
    target.element = reference.element;
    // Every target field is filled whether or not its argument was given; loadSaveData reads only
    // the ones the block's kind needs.
    target.whole = argVarFlag[argPos[loadArg::variable]] != 0;
    target.toLayer = argGiven(loadArg::layer);
    target.layer = argText(loadArg::layer);
    target.numbered = argGiven(loadArg::layerNumber);
    target.layerNumber = argInteger(loadArg::layerNumber);
    // The slot is used only when no file is given, so a file wins over a slot.
    const bool fromSlot = !argGiven(loadArg::file) && argGiven(loadArg::slot);
    return loadSaveData(argText(loadArg::file), fromSlot, argInteger(loadArg::slot), argInteger(loadArg::data), target);
}

// Drops every pending block without writing any of them.
int cmdDataDiscardPending()
{
    if (evaluateArguments(slotDiscardPendingData) != 0)
        return -1;
    releasePendingSaveBlocks();
    return 0;
}
