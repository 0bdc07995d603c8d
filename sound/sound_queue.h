// The sound queue: script commands put operations on the sound tree into a ring that
// the sound thread executes in order. One entry always stays free, so a full ring is
// never mistaken for an empty one: a writer that finds it full reports 110200 once
// and waits for the sound thread to free an entry; nothing is lost.
#pragma once
#include <cstdint>

struct ObjectNode;

constexpr int soundQueueSize = 1024;
constexpr int soundQueueTextBytes = 256;

enum SoundOp : uint8_t {
    opLoad = 1,
    opPlay = 2,
    opPause = 3,
    opStop = 4,
    opVolume = 5,
    opFadeTarget = 6,
    opLoopCount = 7,
    opLoopEnd = 8,
    opStart = 9,
    opLoopStart = 10,
    opPan = 11,
    opPitch = 12,
    opNothing = 13,
    opUnload = 14,
};

struct SoundQueueEntry {
    ObjectNode* node;
    uint8_t op;
    int64_t value;
    char text[soundQueueTextBytes];
    uint8_t* bytes;      // load: the file read by the command (the entry owns it)
    int64_t byteCount;
    uint8_t done;
};

struct SoundQueue {
    SoundQueueEntry entries[soundQueueSize];
    int32_t readPosition;
    int32_t writePosition;
    uint64_t written;    // entries ever queued
    uint64_t completed;  // entries ever done
};

extern SoundQueue soundQueue;  // under the engine lock

// Queues an operation (the engine lock is taken here); returns its sequence number
// (for waitForOperation), or -1 when the engine stopped while the queue was full.
int64_t queueOperation(ObjectNode* node, uint8_t op, int64_t value, const char* text = nullptr,
                       uint8_t* bytes = nullptr, int64_t byteCount = 0);
// Waits (1 ms sleeps) until the operation has been executed; 0, or -1 when the engine
// stops first.
int waitForOperation(int64_t sequence);
// Waits until the channel of node is idle; 0, or -1 when the engine stops first.
int waitForIdle(ObjectNode* node);
// True when entries wait (engine lock held).
bool soundQueuePending();
// Empties the queue, freeing what the entries hold.
void resetSoundQueue();
