// The sound commands: channel (create, load, control), delete, and info. They never
// touch the mixer: each change is an operation queued for the sound thread, in the
// order the arguments are processed; loading and deleting wait for the thread.
#include <cstdlib>
#include <mutex>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "resource/file_request.h"
#include "script/arguments.h"
#include "script/command_catalogue_file.h"
#include "script/system_variables.h"
#include "script/variables.h"
#include "sound/mixer.h"
#include "sound/sound_channel.h"
#include "sound/sound_queue.h"
#include "sound/sound_commands.h"
#include "sound/sound_thread.h"

namespace {
namespace channelArg {
// Argument ids of the channel command, fixed at compile time from the command's slot by name;
// cmdSoundChannel tests each with argGiven and reads it with argInteger or argText.
constexpr int path = argOf(slotSound, "path"), audible = argOf(slotSound, "audible"), file = argOf(slotSound, "file"),
              play = argOf(slotSound, "play"), pauseArg = argOf(slotSound, "pause"), fade = argOf(slotSound, "fade"),
              start = argOf(slotSound, "start"), loopStart = argOf(slotSound, "loopStart"),
              loopEnd = argOf(slotSound, "loopEnd"), plays = argOf(slotSound, "plays"),
              volume = argOf(slotSound, "volume"), pan = argOf(slotSound, "pan"), pitch = argOf(slotSound, "pitch"),
              reserved = argOf(slotSound, "reserved");
}
namespace infoArg {
constexpr int path = argOf(slotSoundInfo, "path"), result = argOf(slotSoundInfo, "result");
// cmdSoundInfo scans the ids from firstSelector to lastSelector, and the first one given picks a
// single value. storeInfo's case numbers are these argument ids themselves, and the assert below
// pins two of them.
constexpr int firstSelector = argOf(slotSoundInfo, "loaded"), lastSelector = argOf(slotSoundInfo, "pitch");
static_assert(argOf(slotSoundInfo, "file") == 9 && argOf(slotSoundInfo, "decoding") == 23,
              "the info values are numbered by their argument ids");
}
constexpr int deletePath = argOf(slotSoundDelete, "path");

// Message numbers passed to reportAt and reportAtPlain.
constexpr int messageOutOfMemory = 100010;
constexpr int messageGroupLoad = 101292;
constexpr int messageNotSound = 100030;
constexpr int messageWrongType = 101140;

// The node a command's path names: 0 leaf, 1 group; -1 after a report.
int resolveSoundPath(const char* name, char* out, size_t cap)
{
    // The kind comes straight from resolvePath, with the canonical path written into out.
    return resolvePath(out, cap, name, soundGroupPath, false);
}

// Creates a node with a fresh record (engine lock held). Null after a report.
ObjectNode* createSoundNode(const char* path, uint8_t kind)
{
    // If no channel record can be made, the new node is deleted again before the report, so no
    // node is left without a record.
    ObjectNode* node = createNode(soundRoot, path, kind, 0);
    if (!node)
        return nullptr;
    node->record = newSoundChannel();
    if (!node->record) {
        deleteNode(node);
        reportAtPlain(messageOutOfMemory, 1);
        return nullptr;
    }
    return node;
}

uint8_t channelState(ObjectNode* node)
{
    // Takes the lock itself; the mutex is recursive, so a caller already holding it is fine. A
    // node without a channel record counts as idle.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    SoundChannel* c = channelOf(node);
    return c ? c->state : uint8_t(soundIdle);
}

// Argument 3: unload what the channel holds, find the file, read it, and hand it to
// the sound thread. 1 loaded, 0 not found (the command ends silently), -1 error.
int loadIntoChannel(ObjectNode* node, const char* name)
{
    // A channel that holds anything is unloaded first, and the thread is awaited until idle. A
    // failed queue or wait ends the load before any file is touched.
    if (channelState(node) != soundIdle) {
        if (queueOperation(node, opUnload, 0) < 0 || waitForIdle(node) != 0)
            return -1;
    }
    FileRequest request;
    char resolved[261];
    // A negative result is an error already reported. 1 means the name was not found, and the
    // command then ends without a message. Any other value goes on to the load.
    int found = resolveMediaName(request, resolved, sizeof resolved, name, 1);
    if (found < 0)
        return -1;
    if (found == 1)
        return 0;
    // Only wave and Ogg files become sounds; any other file type is reported as not a sound.
    uint8_t format = request.type == fileTypeWave ? soundFormatWave : request.type == fileTypeOgg ? soundFormatOgg : 0;
    if (format == 0) {
        reportAt(messageNotSound, 1, {commandName(slotSound), name});
        return -1;
    }
    // The bytes are read here, on the thread that reads every other title file; the
    // sound thread takes them over with the operation.
    if (loadFile(request, resolved) != 0)
        return -1;
    {
        // The format is stored under the engine lock before the load operation is queued.
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        channelOf(node)->format = format;
    }
    // Waits for this one operation by its sequence number, so a result of 1 means the sound thread
    // has finished the load.
    int64_t sequence = queueOperation(node, opLoad, 0, resolved, request.data, int64_t(request.size));
    if (sequence < 0 || waitForOperation(sequence) != 0)
        return -1;
    return 1;
}

// Queues op with the argument's integer only when the argument was given. A failed queue is not
// reported here.
void queueIfGiven(ObjectNode* node, int id, uint8_t op)
{
    if (argGiven(id))
        queueOperation(node, op, argInteger(id));
}

// Clears a result variable: "" into a string variable, 0 into any other.
int clearResult(int id)
{
    // The target's type comes from the system-variable table below systemVariableLimit, otherwise
    // from its variable record. With no record it stays integer and gets 0.
    ElementReference target = argReference(id);
    uint8_t type = valueTypeInteger;
    if (target.variable < systemVariableLimit)
        type = systemVariableType(target.variable);
    else if (VariableRecord* v = variableRecord(target.variable))
        type = v->valueType;
    return type == valueTypeText ? storeResult(id, "") : storeResult(id, 0);
}

// |sample| of each side at the play cursor; -1 where it cannot be read.
void levelsAtCursor(const SoundChannel& c, int64_t& left, int64_t& right)
{
    // Only mono or stereo channels with 8 or 16 bits are read; any other layout, or a channel
    // without a voice, leaves both levels at -1.
    left = right = -1;
    if (c.voice < 0 || (c.channels != 1 && c.channels != 2) || (c.bits != 8 && c.bits != 16))
        return;
    uint8_t frame[4];
    if (mixerPeekVoice(c.voice, frame, c.blockAlign) != 0)
        return;
    // 8-bit samples are unsigned around 128, so byte 96 gives 32. 16-bit samples are little-endian
    // signed, so bytes 00 80 give 32768. A mono channel reports the same level on both sides.
    auto level = [&](int k) -> int64_t {
        if (c.bits == 8)
            return std::abs(int(frame[k]) - 128);
        return std::abs(int(int16_t(uint16_t(frame[2 * k] | frame[2 * k + 1] << 8))));
    };
    left = level(0);
    right = c.channels == 2 ? level(1) : left;
}

// Writes value k (the argument id that asks for it, 2-23) into the result.
int storeInfo(const SoundChannel& c, int k)
{
    const int id = infoArg::result;
    switch (k) {
    case 2: return storeResult(id, c.format != 0 ? 1 : 0);
    case 3: return storeResult(id, c.audible);
    // 1 for any state at or above soundFadingIn.
    case 4: return storeResult(id, c.state >= soundFadingIn ? 1 : 0);
    case 5: return storeResult(id, c.paused);
    case 6: return storeResult(id, c.volume);
    case 7: return storeResult(id, c.pan);
    case 8: return storeResult(id, c.pitch);
    case 9: return storeResult(id, c.name);
    case 10: return storeResult(id, c.format);
    case 11: return storeResult(id, c.startMs);
    case 12: return storeResult(id, c.loopStartMs);
    case 13: return storeResult(id, c.loopEndMs);
    case 14: return storeResult(id, c.plays);
    case 15: return storeResult(id, c.playCount);
    case 16: {
        // With no voice and not suspended there is no position. The result is then cleared, but
        // only an integer or text variable may take it; any other type is reported.
        if (c.voice < 0 && !c.suspended) {
            ElementReference target = argReference(id);
            uint8_t type = target.variable < systemVariableLimit ? systemVariableType(target.variable)
                           : variableRecord(target.variable) ? variableRecord(target.variable)->valueType
                                                             : uint8_t(valueTypeInteger);
            if (type != valueTypeInteger && type != valueTypeText) {
                reportAtPlain(messageWrongType, 1);
                return -1;
            }
            return clearResult(id);
        }
        // Milliseconds played = bytes * 1000 / bytes per second. For example, 88200 bytes at
        // 176400 bytes per second gives 500. Negative byte counts count as 0, and a zero rate
        // gives 0.
        int64_t bytes = c.playedBytes > 0 ? c.playedBytes : 0;
        return storeResult(id, c.bytesPerSecond > 0 ? bytes * 1000 / c.bytesPerSecond : 0);
    }
    case 17: return storeResult(id, c.lengthMs);
    case 18: return storeResult(id, c.channels);
    case 19: return storeResult(id, c.bits);
    case 20: return storeResult(id, c.rate);
    case 21: case 22: {
        int64_t left, right;
        levelsAtCursor(c, left, right);
        return storeResult(id, k == 21 ? left : right);
    }
    // Any k not listed above lands here, so only 23 should reach it.
    default: return storeResult(id, c.decodedAs);  // 23
    }
}
}  // namespace

int cmdSoundChannel()
{
    using namespace channelArg;
    // The arguments are evaluated even when sound is off; the command then does nothing and
    // succeeds.
    if (evaluateArguments(slotSound) != 0)
        return -1;
    if (!soundOn)
        return 0;
    char path[objectPathCapacity];
    int kind = resolveSoundPath(argText(channelArg::path), path, sizeof path);
    if (kind < 0)
        return -1;
    ObjectNode* node;
    {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        // A missing leaf without a file ends the command with nothing done. A missing group, or a
        // leaf being loaded, is created here. A file named for a group is reported before anything
        // changes.
        node = findNode(soundRoot, path, kind == 1 ? findGroup : findLeaf);
        if (kind == 1 && argGiven(file)) {
            reportAt(messageGroupLoad, 1, {commandName(slotSound)});
            return -1;
        }
        if (!node) {
            if (kind == 0 && !argGiven(file))
                return 0;
            node = createSoundNode(path, kind == 1 ? objectGroup : objectLeaf);
            if (!node)
                return -1;
        }
    }
    // The lock is released before loading, which waits on the sound thread. A file that is not
    // found (0) or fails (-1) ends the command before any other argument is applied.
    if (argGiven(file)) {
        int loaded = loadIntoChannel(node, argText(file));
        if (loaded <= 0)
            return loaded;
    }
    // The audible flag is stored on the channel, then a volume operation with the channel's
    // current volume is queued, so the thread re-applies the volume.
    if (argGiven(audible)) {
        int32_t current;
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            SoundChannel* c = channelOf(node);
            c->audible = uint8_t(argInteger(audible));
            current = c->volume;
        }
        queueOperation(node, opVolume, current);
    }
    // The operations are queued in this order: start, loop points, play count, pan, pitch, the
    // reserved value, volume, play or stop, pause. The sound thread sees them in the same order.
    queueIfGiven(node, start, opStart);
    queueIfGiven(node, loopStart, opLoopStart);
    queueIfGiven(node, loopEnd, opLoopEnd);
    if (argGiven(plays)) {
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            // The stored count is clamped to -1..INT32_MAX: -5 is stored as -1, and 2^40 as
            // INT32_MAX. The queued operation carries the unclamped value.
            channelOf(node)->plays = int32_t(argInteger(plays) < 0 ? -1 : argInteger(plays) > INT32_MAX ? INT32_MAX : argInteger(plays));
        }
        queueOperation(node, opLoopCount, argInteger(plays));
    }
    queueIfGiven(node, pan, opPan);
    queueIfGiven(node, pitch, opPitch);
    queueIfGiven(node, reserved, opNothing);
    if (argGiven(volume))
        queueOperation(node, argGiven(play) ? opFadeTarget : opVolume, argInteger(volume));
    if (argGiven(play))
        queueOperation(node, argInteger(play) == 1 ? opPlay : opStop, argInteger(fade));
    if (argGiven(pauseArg))
        queueOperation(node, opPause, argInteger(pauseArg) == 1 ? 1 : 0);
    return 0;
}

int cmdSoundDelete()
{
    if (evaluateArguments(slotSoundDelete) != 0)
        return -1;
    // With no sound tree there is nothing to delete. The root itself is never deleted, even when
    // the path names it.
    if (!soundRoot)
        return 0;
    char path[objectPathCapacity];
    int kind = resolveSoundPath(argText(deletePath), path, sizeof path);
    if (kind < 0)
        return -1;
    ObjectNode* node;
    {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        node = findNode(soundRoot, path, kind == 1 ? findGroup : findLeaf);
    }
    if (!node || node == soundRoot)
        return 0;
    // Depth first: every channel below is unloaded and unlinked before its group.
    struct Walk {
        // Rereads firstChild under the lock on each pass; each recursive remove unlinks that
        // child, so the loop ends when the group is empty. A failure stops the walk and leaves the
        // remaining nodes in place.
        static int remove(ObjectNode* n)
        {
            for (;;) {
                ObjectNode* child;
                {
                    std::lock_guard<std::recursive_mutex> hold(engineLock);
                    child = n->firstChild;
                }
                if (!child)
                    break;
                if (remove(child) != 0)
                    return -1;
            }
            // Groups have nothing to unload. Channels are unloaded and awaited only while the
            // sound thread runs.
            if (n->kind != objectGroup && soundThreadRunning()) {
                if (queueOperation(n, opUnload, 0) < 0 || waitForIdle(n) != 0)
                    return -1;
            }
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            // The queue may still name the node: those entries now do nothing.
            for (SoundQueueEntry& e : soundQueue.entries)
                if (e.node == n)
                    e.node = nullptr;
            // The record is freed and cleared before deleteNode.
            freeSoundChannel(channelOf(n));
            n->record = nullptr;
            deleteNode(n);
            return 0;
        }
    };
    return Walk::remove(node) == 0 ? 0 : -1;
}

int cmdSoundInfo()
{
    if (evaluateArguments(slotSoundInfo) != 0)
        return -1;
    char path[objectPathCapacity];
    int kind = resolveSoundPath(argText(infoArg::path), path, sizeof path);
    if (kind < 0)
        return -1;
    // The lock is held for the whole command, so every value comes from one consistent state of
    // the channel.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    ObjectNode* node = soundRoot ? findNode(soundRoot, path, kind == 1 ? findGroup : findLeaf) : nullptr;
    SoundChannel* c = channelOf(node);
    // A path with no channel behind it clears the result instead of failing.
    if (!c)
        return clearResult(infoArg::result) == 0 ? 0 : -1;
    for (int k = infoArg::firstSelector; k <= infoArg::lastSelector; ++k)
        if (argGiven(k))
            return storeInfo(*c, k) == 0 ? 0 : -1;
    // Otherwise every value asked for, in this order; the last one written stays.
    static constexpr int order[] = {10, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    // Ids 9-23, with the format written before the name. Each one given overwrites the result.
    for (int k : order)
        if (argGiven(k) && storeInfo(*c, k) != 0)
            return -1;
    return 0;
}
