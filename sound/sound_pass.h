// One pass of the sound thread, and the operations it executes. Every function here
// runs with the engine lock held. Results: 0 or a negative sound error code.
#pragma once
#include <cstdint>

struct ObjectNode;
struct SoundChannel;
struct SoundQueueEntry;

// A full pass at time now (ms): the background rule, the queued operations, then
// fades, position tracking and refills through the whole tree.
int runSoundPass(uint32_t now);
// Only the queued operations (a command waiting for its operation when no thread runs).
int runSoundQueue(uint32_t now);
// Executes one entry: above 0 done, 0 retry on the next pass, below 0 an error.
int executeSoundOperation(SoundQueueEntry& entry, uint32_t now);
// The volume, pan and frequency of a channel as the mixer takes them.
void applyChannelVolume(ObjectNode* node);
void applyChannelPanAndPitch(SoundChannel& c);
// The engine stops: every channel is turned down to volume 2 (under its groups) and
// set idle; its voice keeps playing, quietly, until it is released.
void quietEveryChannel();
// Releases every channel (the engine stops).
void releaseEveryChannel();
// The engine-wide pause of the background rule (read by tests).
bool soundEnginePaused();
void resetSoundPass();
