/*
 * Records the run's input to a text file and plays a parsed replay back into the host input model.
 * startInputRecording resets both modes and must run first. A replay installs its own pad driver
 * and turns host listening off, and a record writes a seed header and installs an observer that
 * queues host events under a lock. Each frame, feedReplayedInput applies the replay events that
 * are due. recordFrame then takes the queue, adds focus and pad changes, and appends text that is
 * flushed every 16384 bytes and at stopInputRecording.
 */
#include "input/input_record.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "engine/options.h"
#include "input/input_sampling.h"
#include "input/input_state.h"
#include "input/replay_file.h"
#include "platform/clock.h"
#include "platform/hostfs.h"
#include "platform/input_host.h"
#include "platform/pads.h"
#include "platform/window.h"
#include "present/window_record.h"
#include "script/variable_commands.h"

namespace {

// The replay file is read up to 64 << 20 = 67108864 bytes.
constexpr uint64_t maxReplayBytes = uint64_t(64) << 20;
// Record text is buffered until it reaches this many bytes, and only then appended to the file.
constexpr size_t flushBytes = 16384;

// ---- Replay ----
ReplayScript replay;
bool replaying = false;
// Index of the first replay event not yet applied.
size_t nextEvent = 0;
HostPadPosition replayPads[hostPadLimit];
bool replayPadPresent[hostPadLimit];

int replayPadStart(int) { return 0; }
int replayPadCount() { return replay.pads; }
// Pad reads come from the replay, not a device: -1 for an index the replay marks absent, otherwise
// the last position a pad event stored.
int replayPadRead(int index, HostPadPosition& out)
{
    if (!replayPadPresent[index])
        return -1;
    out = replayPads[index];
    return 0;
}
void replayPadStop() {}
// The fields are in PadDriver's declared order; the fourth entry is null.
const PadDriver replayPadDriver = {replayPadStart, replayPadCount, replayPadRead, nullptr, replayPadStop};

// Replayed points are picture coordinates, mapped to window 0's client area with the current
// mapping; when the window id reads 0, id 1 is used.
void pointerAt(int32_t x, int32_t y)
{
    int32_t cx = 0, cy = 0;
    mapPictureToClient(mainPictureMapping(), x, y, cx, cy);
    uint32_t id = hostWindowId(windowRecords[0].window);
    hostInputPointer(id != 0 ? id : 1, cx, cy);
}

// A tap is a move followed by a left press and release within the same call; focus writes window
// 0's active flag directly.
void apply(const ReplayEvent& e)
{
    switch (e.kind) {
    case ReplayKind::key: hostInputKey(e.a, e.b != 0); break;
    case ReplayKind::pointer: pointerAt(e.a, e.b); break;
    case ReplayKind::wheel: hostInputWheel(e.a); break;
    case ReplayKind::tap:
        pointerAt(e.a, e.b);
        hostInputKey(hostButtonLeft, true);
        hostInputKey(hostButtonLeft, false);
        break;
    case ReplayKind::focus: windowRecords[0].active = int8_t(e.a); break;
    case ReplayKind::pad:
        replayPads[e.a] = {uint32_t(e.b), uint32_t(e.c), e.buttons};
        replayPadPresent[e.a] = true;
        break;
    case ReplayKind::padUnplugged: replayPadPresent[e.a] = false; break;
    }
}

// ---- Record ----
bool recording = false;
std::mutex recordLock;  // the events come from the main thread, the step may not
std::vector<ReplayEvent> pending;
std::string recordText;
int8_t recordedFocus = 1;
PadPosition recordedPads[inputPadCount];
uint8_t recordedPadPresent[inputPadCount];

// Key and wheel events keep their raw values. Pointer events are kept only for window 0 and stored
// in picture coordinates, the form pointerAt maps back on replay.
void observeChange(HostInputChange change, uint32_t windowId, int32_t a, int32_t b)
{
    ReplayEvent e;
    switch (change) {
    case HostInputChange::key:
        e.kind = ReplayKind::key;
        e.a = a;
        e.b = b;
        break;
    case HostInputChange::wheel:
        e.kind = ReplayKind::wheel;
        e.a = a;
        break;
    case HostInputChange::pointer: {
        if (windowId != hostWindowId(windowRecords[0].window))
            return;  // sub windows are not recorded
        PointerSample p = mapPointerToPicture(mainPictureMapping(), a, b);
        e.kind = ReplayKind::pointer;
        e.a = p.x;
        e.b = p.y;
        break;
    }
    }
    // Folding example: moves to (1,1), (2,2), (3,3) then a key leave two entries, (3,3) and the
    // key; a key between moves stops the folding.
    std::lock_guard<std::mutex> hold(recordLock);
    // Motion is folded to its last position.
    if (e.kind == ReplayKind::pointer && !pending.empty() && pending.back().kind == ReplayKind::pointer)
        pending.back() = e;
    else
        pending.push_back(e);
}

// The buffer is cleared even when the append fails, so a failed chunk is reported once and
// dropped.
void flushRecord()
{
    if (recordText.empty())
        return;
    if (hostAppendFile(engineOptions.recordFile, recordText.data(), recordText.size()) != hostOk)
        std::fprintf(stderr, "movane: cannot write the input record %s\n", engineOptions.recordFile.c_str());
    recordText.clear();
}

// Focus and pads reach no observer, so they are compared with the last recorded values. A pad that
// changes presence or moves adds an event, and an unplugged event still carries its last position.
void noteStateChanges(std::vector<ReplayEvent>& events)
{
    ReplayEvent e;
    if (windowRecords[0].active != recordedFocus) {
        recordedFocus = windowRecords[0].active;
        e.kind = ReplayKind::focus;
        e.a = recordedFocus ? 1 : 0;
        events.push_back(e);
    }
    for (int j = 0; j < inputState.padCount; ++j) {
        const PadPosition& p = inputState.pads[j];
        PadPosition& was = recordedPads[j];
        if (inputState.padPresent[j] != recordedPadPresent[j] ||
            (inputState.padPresent[j] && (p.x != was.x || p.y != was.y || p.buttons != was.buttons))) {
            recordedPadPresent[j] = inputState.padPresent[j];
            was = p;
            e = ReplayEvent{};
            e.kind = recordedPadPresent[j] ? ReplayKind::pad : ReplayKind::padUnplugged;
            e.a = j;
            e.b = int32_t(p.x);
            e.c = int32_t(p.y);
            e.buttons = p.buttons;
            events.push_back(e);
        }
    }
}

}  // namespace

// Replay and record may both be active; the new record then reuses the replay's seed, so replaying
// it draws the same random numbers.
int startInputRecording()
{
    replaying = recording = false;
    nextEvent = 0;
    if (!engineOptions.replayFile.empty()) {
        std::vector<uint8_t> bytes;
        if (hostReadFile(engineOptions.replayFile, bytes, maxReplayBytes) != hostOk) {
            std::fprintf(stderr, "movane: cannot read the input record %s\n", engineOptions.replayFile.c_str());
            return -1;
        }
        std::string error;
        std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (parseReplay(text, engineOptions.replayFile, replay, error) != 0) {
            std::fprintf(stderr, "movane: %s\n", error.c_str());
            return -1;
        }
        // Pads below replay.pads start present at default positions, all others absent.
        for (int j = 0; j < hostPadLimit; ++j) {
            replayPads[j] = HostPadPosition{};
            replayPadPresent[j] = j < replay.pads;
        }
        if (replay.seeded)
            seedMathRandom(replay.seed);
        hostPadsUseDriver(&replayPadDriver);
        // Host events are ignored from here until stopInputRecording, so only replayed events
        // reach the model.
        hostInputListen(false);
        replaying = true;
    }
    if (!engineOptions.recordFile.empty()) {
        // The scripts' random numbers start from a seed the record keeps, so a replay
        // on the real clock draws the same numbers.
        uint32_t seed = clockMillis();
        if (replaying && replay.seeded)
            seed = replay.seed;
        seedMathRandom(seed);
        std::string header = "movane-input 1\nseed " + std::to_string(seed) + "\n";
        if (hostWriteFile(engineOptions.recordFile, header.data(), header.size()) != hostOk) {
            std::fprintf(stderr, "movane: cannot write the input record %s\n", engineOptions.recordFile.c_str());
            return -1;
        }
        recordText.clear();
        pending.clear();
        // Baseline: focus 1 and every pad present at its default, so the first frame records any
        // pad that is missing as unplugged and any lost focus.
        recordedFocus = 1;
        for (int j = 0; j < inputPadCount; ++j) {
            recordedPads[j] = PadPosition{};
            recordedPadPresent[j] = 1;
        }
        hostInputSetObserver(observeChange);
        recording = true;
    }
    return 0;
}

void recordPadCount(int pads)
{
    // Nothing is written when no pads were found.
    if (recording && pads > 0)
        recordText += "pads " + std::to_string(pads) + "\n";
}

// Events are applied in file order until the first one whose frame exceeds `frame`, so an event
// due in an earlier frame is applied at once.
void feedReplayedInput(uint64_t frame)
{
    if (!replaying)
        return;
    while (nextEvent < replay.events.size() && replay.events[nextEvent].frame <= frame)
        apply(replay.events[nextEvent++]);
}

// A frame line with its clock time is written every frame, even when the frame has no events.
void recordFrame(uint64_t frame, uint32_t clockMillis)
{
    if (!recording)
        return;
    std::vector<ReplayEvent> events;
    {
        std::lock_guard<std::mutex> hold(recordLock);
        events.swap(pending);
    }
    noteStateChanges(events);
    // The swap takes the queue in one short lock, and the formatting runs outside it.
    recordText += "frame " + std::to_string(frame) + " clock " + std::to_string(clockMillis) + "\n";
    for (const ReplayEvent& e : events)
        recordText += replayEventLine(e) + "\n";
    if (recordText.size() >= flushBytes)
        flushRecord();
}

// The observer is removed before the final flush, so no event is queued after the last write.
void stopInputRecording()
{
    if (recording) {
        hostInputSetObserver(nullptr);
        flushRecord();
    }
    recording = false;
    if (replaying)
        hostInputListen(true);
    replaying = false;
}

bool replayActive() { return replaying; }
