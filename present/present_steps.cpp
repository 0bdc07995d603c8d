// The presentation's steps under the names the shell calls them by.
#include "present/present_steps.h"

#include "engine/engine_state.h"
#include "platform/clock.h"
#include "present/edit_box.h"
#include "present/frame_pacing.h"
#include "present/main_window.h"
#include "present/menu_bar.h"
#include "present/menu_draw.h"
#include "present/menu_set.h"
#include "present/present_settings.h"
#include "present/presenter.h"
#include "present/screen_mode.h"
#include "present/window_flash.h"
#include "present/window_procedure.h"
#include "present/window_record.h"
#include "present/window_thread.h"
#include "present/worker_pool.h"
#include "script/compiled_config.h"

int readDesktopFacts(int& width, int& height, int& bitsPerPixel, int& refreshRate)
{
    return readDisplayFacts(width, height, bitsPerPixel, refreshRate);
}
int createWindowObjects() { return makeWindowRecords(); }

int createMainWindow()
{
    presentSettings.mainResizable = compiledConfiguration.resizableWindow;
    presentSettings.mainFramed = compiledConfiguration.windowFrameStyle;
    // The first frame shows the main window only when the title asks for it.
    windowRecords[0].visible = compiledConfiguration.showAtFirstFrame ? 1 : 0;
    return openMainWindow();
}

// The engine draws its menu bar itself (menu_bar.cpp), so there is no strip window to
// make or destroy.
void createMenuBar() {}
void destroyMenuBar() {}
void resetFrameTiming() { resetFramePacing(clockMillis()); }
// The display mode is only changed when full screen is entered.
void prepareStartScreenMode() {}
int startWorkerThreads(int maximum)
{
    startWorkers(maximum);
    return 0;
}
bool enterStartFullScreen() { return enterFullScreenAtStart(); }

// Frame timing is measured by the pacing step itself.
void beginFrame() {}
bool closeConfirmationOpen() { return closeConfirmationShowing.load() != 0 || scriptDialogsOpen.load() > 0; }
int composeWindows()
{
    if (composeAllWindows() < 0)
        return 1;
    return stopFlag.load() ? 1 : 0;
}
void showMainWindowAtStart() { showMainWindowAtFirstFrame(); }
int paceFrame() { return paceFrameNow(); }
int presentWindows() { return presentAllWindows(); }
void afterPresent() { finishPresentedFrame(); }

uint8_t mainWindowActive() { return mainWindowIsActive(); }
void raiseMainWindow() { bringMainWindowToFront(); }
bool closeMainWindow() { return postMainWindowClose(); }
// The script thread waits in its pacing (the workers then have no job: only its
// dispatches give them one), held there until the pump step ends.
bool presentationIdle() { return holdScriptThreadInPacing(); }
void enterPresentationWait() { pacingWaitFlag.store(1); }
void leavePresentationWait() { leavePacingWait(); }
void serviceWindowsOnMainThread()
{
    serviceWindowThread();
    serviceWindowFlashes(clockMillis());
}

void stopWorkerThreads() { stopWorkers(); }
void releaseMenuSets()
{
    releaseMenuBar();
    closeMenuFont();
    releaseEditBox();
    resetMenuSets();
}
void restoreDisplayMode() { shutdownWindows(); }
