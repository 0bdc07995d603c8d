/*
 * Holds the service settings that scripts set and other frame steps read, plus the per-frame step
 * that acts on them. servicesFrameStep reaps ended child processes and applies a pending client
 * size to window 0. resetServicesState restores each setting to its starting value.
 */
#include "services/services_steps.h"

#include "platform/process.h"
#include "platform/window.h"
#include "present/window_record.h"

uint8_t screenSaverBlock = 1;
int32_t requestedClientWidth = 0, requestedClientHeight = 0;
uint8_t composeDuringVideo = 0;

void servicesFrameStep()
{
    processReapFinished();
    HostWindow* w = windowRecords[0].window;
    if (requestedClientWidth > 0 && requestedClientHeight > 0 && w) {
        HostWindowState state = hostWindowState(w);
        if (state.shown || state.fullScreen) {
            hostWindowSetClientSize(w, requestedClientWidth, requestedClientHeight);
            // The request is cleared only once applied, so it stays pending across frames while
            // window 0 is hidden.
            requestedClientWidth = requestedClientHeight = 0;
        }
    }
}

void resetServicesState()
{
    screenSaverBlock = 1;
    requestedClientWidth = requestedClientHeight = 0;
    composeDuringVideo = 0;
}
