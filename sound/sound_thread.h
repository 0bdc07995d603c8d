// The sound thread: passes every 3 ms while operations wait and every 20 ms
// otherwise. Under the virtual clock no thread runs: the frame loop steps the sound
// (steppedSoundFrame), and a command waiting for its operation runs the queue itself,
// so a run is repeatable sample for sample.
#pragma once
#include <cstddef>
#include <cstdint>

// Sound is on: the output opened (or the mixer runs without a device).
extern bool soundOn;
// -1 before the start, 0 while running, 1 when finished (under the engine lock).
extern int8_t soundThreadState;

int startSoundMachinery();
void stopSoundMachinery();
bool soundThreadRunning();
// Lets the sound thread get on: a 1 ms sleep, or under the virtual clock a run of the queue.
void waitForSoundThread();
// Under the virtual clock: one pass at the frame's end time, then the frame's samples
// (48 per virtual millisecond since the sound started).
void steppedSoundFrame();
// Shows the sound thread's error text for a code and stops the engine.
void soundThreadError(int code);
// A sound thread error ended the run.
bool soundThreadFailed();
// The text of a sound thread error (CP932), formatted with the error number.
void soundErrorText(int code, char* out, size_t cap);
