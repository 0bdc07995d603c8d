// Without a sound device, sound is off: the title runs silent, as it would on a
// machine without a sound card.
#include "sound/sound_steps.h"

#include "engine/trace.h"

int openSoundDevice()
{
    trace("sound: off (sound not built)");
    return 1;
}
int startSoundThread() { return 0; }
void stopSoundThread() {}
int attachSoundRootRecords(ObjectNode*, ObjectNode*) { return 0; }
void releaseSoundDevice() {}
