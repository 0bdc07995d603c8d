/*
 * Script commands put operations on the sound tree into the shared ring under the engine lock, and
 * each gets back a running sequence number. waitForOperation and waitForIdle poll under the same
 * lock until the sound thread has raised the completed count or idled a channel. Each wait loop
 * drops the lock between checks and calls waitForSoundThread, which sleeps or, under the virtual
 * clock, runs the queue itself. All three loops give up with -1 once the stop flag is set or the
 * sound thread is no longer running.
 */
#include "sound/sound_queue.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "platform/clock.h"
#include "sound/sound_channel.h"
#include "sound/sound_thread.h"

SoundQueue soundQueue;

namespace {
// Cleared by each successful queueing and by a reset, so a queue that fills again after draining
// reports once more.
bool fullReported = false;  // 110200 once per time the queue fills
}

int64_t queueOperation(ObjectNode* node, uint8_t op, int64_t value, const char* text, uint8_t* bytes, int64_t byteCount)
{
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            SoundQueue& q = soundQueue;
            // With writePosition 1023 and readPosition 0, next wraps to 0 and equals readPosition,
            // so the ring counts as full while it holds 1023 entries.
            int32_t next = (q.writePosition + 1) % soundQueueSize;
            if (next != q.readPosition) {
                SoundQueueEntry& e = q.entries[q.writePosition];
                e.node = node;
                e.op = op;
                e.value = value;
                // A null text is stored as empty, and a longer text is cut to the buffer size less
                // one byte.
                std::snprintf(e.text, sizeof e.text, "%s", text ? text : "");
                e.bytes = bytes;
                e.byteCount = byteCount;
                e.done = 0;
                q.writePosition = next;
                fullReported = false;
                // The sequence number is the count of entries queued before this one, which
                // waitForOperation compares with completed.
                return int64_t(q.written++);
            }
            if (!fullReported) {
                fullReported = true;
                reportAtPlain(110200, 0);
            }
        }
        if (stopFlag.load() || !soundThreadRunning()) {
            // No entry took the bytes, so they are freed here and the caller must not free them
            // after a -1.
            std::free(bytes);
            return -1;
        }
        waitForSoundThread();
    }
}

int waitForOperation(int64_t sequence)
{
    if (sequence < 0)
        return -1;
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            // completed counts from zero, so entry number n is done once more than n entries have
            // completed.
            if (soundQueue.completed > uint64_t(sequence))
                return 0;
        }
        if (stopFlag.load() || !soundThreadRunning())
            return -1;
        waitForSoundThread();
    }
}

int waitForIdle(ObjectNode* node)
{
    for (;;) {
        {
            std::lock_guard<std::recursive_mutex> hold(engineLock);
            SoundChannel* c = channelOf(node);
            if (!c || c->state == soundIdle)
                return 0;
        }
        if (stopFlag.load() || !soundThreadRunning())
            return -1;
        waitForSoundThread();
    }
}

bool soundQueuePending() { return soundQueue.readPosition != soundQueue.writePosition; }

void resetSoundQueue()
{
    // The owned load bytes are freed before the memset clears their pointers.
    for (SoundQueueEntry& e : soundQueue.entries)
        std::free(e.bytes);
    std::memset(&soundQueue, 0, sizeof soundQueue);
    fullReported = false;
}
