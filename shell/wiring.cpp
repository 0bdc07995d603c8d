#include "shell/wiring.h"

#include "devsupport/devsupport_steps.h"
#include "engine/scheduler.h"
#include "present/present_steps.h"
#include "script/script_steps.h"
#include "shell/main_loop.h"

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
}
