// The sound subsystem's steps: the device at start-up, the sound thread after the
// system scripts, the frame's sound under the virtual clock, and their release at
// shutdown, in the order the shell calls them.
#pragma once

struct ObjectNode;

// When the title has sound: 0 sound on, 1 off (no device), -1 fatal.
int openSoundDevice();
// Queue, thread, and the "ROOT" channel when sound is on. 0, or -1 after a report.
int startSoundThread();
// Under the virtual clock: the frame's sound pass and samples (after pacing).
void soundFrameStep();
// Waits until the sound thread has ended.
void stopSoundThread();
// Records of the sound root and of group "S0". 0, or -1 after a report.
int attachSoundRootRecords(ObjectNode* root, ObjectNode* s0);
// Closes the output and frees the records of the sound tree.
void releaseSoundDevice();
// A sound thread error ended the run (the exit status tells).
bool soundEndedRun();
