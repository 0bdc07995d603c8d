#include "services/services_steps.h"

#include "platform/process.h"

uint8_t screenSaverBlock = 1;
int32_t requestedClientWidth = 0, requestedClientHeight = 0;
uint8_t composeDuringVideo = 0;
uint8_t renderToTextureRequested = 0;

void reapFinishedPrograms() { processReapFinished(); }

void resetServicesState()
{
    screenSaverBlock = 1;
    requestedClientWidth = requestedClientHeight = 0;
    composeDuringVideo = 0;
    renderToTextureRequested = 0;
}
