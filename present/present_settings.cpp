// The presentation settings and their defaults.
#include "present/present_settings.h"

#include "engine/options.h"

PresentSettings presentSettings;

void resetPresentSettings() { presentSettings = PresentSettings{}; }

int effectiveScaleMode()
{
    // An in-range option mode wins; otherwise the configured mode is used, and an out-of-range one
    // such as 7 falls back to scaleFitWidth.
    if (engineOptions.scaleMode >= scaleNone && engineOptions.scaleMode <= scaleStretch)
        return engineOptions.scaleMode;
    int mode = presentSettings.scaleMode;
    return mode >= scaleNone && mode <= scaleStretch ? mode : scaleFitWidth;
}
