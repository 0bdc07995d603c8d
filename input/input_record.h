// Recording the input of a run (--record) and playing it back (--replay): the replay
// feeds the host input model instead of the window system, before each frame's input
// step, so a run on the virtual clock replays to the same log and frames.
#pragma once
#include <cstdint>

// Opens the record file or reads the replay file. 0, or -1 after a one-line message
// on stderr naming the file (and the line of a fault in it).
int startInputRecording();
// The pads found at start-up go to the record's head.
void recordPadCount(int pads);
// Before frame `frame`'s sampling: replayed events of the frame reach the model.
void feedReplayedInput(uint64_t frame);
// After the step: the frame's events, focus and pads go to the record.
void recordFrame(uint64_t frame, uint32_t clockMillis);
// Writes what is left and closes (shutdown).
void stopInputRecording();
// True while a replay drives the input.
bool replayActive();
