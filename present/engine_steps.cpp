// The presentation's steps of start-up, the frame tick and shutdown, under the names
// the engine shell calls them by.
#include "engine/subsystem_hooks.h"
#include "platform/clock.h"
#include "present/frame_pacing.h"
#include "present/main_window.h"
#include "present/presenter.h"
#include "present/screen_mode.h"
#include "present/window_procedure.h"
#include "present/window_thread.h"
#include "present/worker_pool.h"

int readDesktopFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate)
{
    return readDisplayFacts(width, height, bitsPerPixel, refreshRate);
}
int createWindowObjects() { return makeWindowRecords(); }
int createMainWindow() { return openMainWindow(); }
void resetFrameTiming() { resetFramePacing(clockMillis()); }
bool closeConfirmationOpen() { return closeConfirmationShowing.load() != 0; }
uint8_t mainWindowActive() { return mainWindowIsActive(); }
void raiseMainWindow() { bringMainWindowToFront(); }
bool closeMainWindow() { return postMainWindowClose(); }
void showMainWindowAtStart() { showMainWindowAtFirstFrame(); }
int paceFrame() { return paceFrameNow(); }
int presentWindows() { return presentAllWindows(); }
void afterPresent() { finishPresentedFrame(); }
// The script thread waits in its pacing (the workers then have no job: only its
// dispatches give them one), held there until the pump step ends.
bool presentationIdle() { return holdScriptThreadInPacing(); }
void enterPresentationWait() { pacingWaitFlag.store(1); }
void leavePresentationWait() { leavePacingWait(); }
void serviceWindowsOnMainThread() { serviceWindowThread(); }
int startWorkerThreads()
{
    startWorkers(configuredWorkerMaximum());
    return 0;
}
void stopWorkerThreads() { stopWorkers(); }
bool enterStartFullScreen() { return enterFullScreenAtStart(); }
void restoreDisplayMode() { shutdownWindows(); }
