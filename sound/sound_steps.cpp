// The steps the shell calls; the work is in the files they name.
#include "sound/sound_steps.h"

#include <mutex>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "script/compiled_config.h"
#include "sound/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/sound_queue.h"
#include "sound/sound_thread.h"

namespace {
constexpr int messageOutOfMemory = 100010;

// Children are freed before their parent, and record is cleared so no freed channel stays
// reachable from the tree.
void freeRecords(ObjectNode* node)
{
    for (ObjectNode* child = node->firstChild; child; child = child->next)
        freeRecords(child);
    freeSoundChannel(channelOf(node));
    node->record = nullptr;
}

// The channel that plays silence at volume 2 for as long as the engine runs.
int createRootChannel()
{
    ObjectNode* node;
    {
        std::lock_guard<std::recursive_mutex> hold(engineLock);
        // The node and its channel are built under the lock, and the channel is attached only once
        // its name and format are set.
        node = createChild(soundRoot, "ROOT", 4, objectLeaf, rootChannelKey);
        if (!node)
            return -1;
        SoundChannel* c = newSoundChannel();
        if (!c) {
            reportPlain(messageOutOfMemory, 1);
            return -1;
        }
        c->name[0] = ' ';
        c->format = soundFormatWave;
        node->record = c;
    }
    // The three operations are queued after the lock is released, in order, with the volume first;
    // their sequence numbers are not waited on.
    if (queueOperation(node, opVolume, 2) < 0 || queueOperation(node, opLoad, 0, " ") < 0 ||
        queueOperation(node, opPlay, 0) < 0)
        return -1;
    return 0;
}
}  // namespace

int openSoundDevice() { return openSoundOutput(compiledConfiguration.soundEnabled); }

int startSoundThread()
{
    if (startSoundMachinery() != 0)
        return -1;
    // The root channel is made only when sound is on and a sound root exists; otherwise start-up
    // still succeeds.
    if (soundOn && soundRoot)
        return createRootChannel();
    return 0;
}

void soundFrameStep() { steppedSoundFrame(); }

void stopSoundThread() { stopSoundMachinery(); }

int attachSoundRootRecords(ObjectNode* root, ObjectNode* s0)
{
    root->record = newSoundChannel();
    s0->record = newSoundChannel();
    // Both records are allocated before the check, so either failure gives one report.
    if (!root->record || !s0->record) {
        reportPlain(messageOutOfMemory, 1);
        return -1;
    }
    return 0;
}

void releaseSoundDevice()
{
    closeSoundOutput();
    // The output is closed before the lock is taken; the records are then freed under it.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (soundRoot)
        freeRecords(soundRoot);
}

bool soundEndedRun() { return soundThreadFailed(); }
