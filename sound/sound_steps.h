// The sound subsystem's steps: the device at start-up, the sound thread after the
// system scripts, and their release at shutdown, in the order the shell calls them.
#pragma once

struct ObjectNode;

// When the title has sound: 0 sound on, 1 off (no device), -1 fatal.
int openSoundDevice();
// Queue, thread, and the sound root when sound is on. 0, or -1 after a report.
int startSoundThread();
// Waits until the sound thread has ended.
void stopSoundThread();
// Records of the sound root and of group "S0". 0, or -1 after a report.
int attachSoundRootRecords(ObjectNode* root, ObjectNode* s0);
void releaseSoundDevice();
