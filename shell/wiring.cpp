#include "shell/wiring.h"

#include "devsupport/devsupport_steps.h"
#include "engine/scheduler.h"
#include "graphics/layer_record.h"
#include "media/media_steps.h"
#include "media/movie_sound_output.h"
#include "present/present_steps.h"
#include "script/script_steps.h"
#include "shell/main_loop.h"
#include "sound/mixer.h"
#include "sound/sound_thread.h"

namespace {
// A movie's sound is a stream of the mixer while the title's sound is on.
int openMovieSound(MovieSoundPull pull, void* context)
{
    static_assert(movieSoundRate == mixerRate, "the movie's sound is resampled to the mixer's rate");
    return soundOn ? mixerAddStream(pull, context) : -1;
}
}  // namespace

void connectSubsystems()
{
    // The inactive-window pause waits on the main window and keeps the messages
    // flowing; the task walk resets the message text of a task that asked for it.
    schedulerHooks.windowActive = mainWindowActive;
    schedulerHooks.pumpMessages = drainMessages;
    schedulerHooks.enterWait = enterPresentationWait;
    schedulerHooks.leaveWait = leavePresentationWait;
    schedulerHooks.resetMessageText = resetMessageTextBuffer;
    // The error dialog offers Edit in a debug run.
    connectDevelopmentSupport();
    // A deleted layer leaves the movie that draws into it and takes its frame pack.
    layerReleaseSlot = mediaLayerReleased;
    movieSoundOutput.open = openMovieSound;
    movieSoundOutput.close = mixerRemoveStream;
}
