// Windowed and full-screen presentation of the main window. Full screen covers the
// monitor that holds the main window: on the desktop's own mode, or (when the engine
// configuration asks for a display-mode change) in the smallest mode of the
// monitor's shape that holds the picture.
#pragma once
#include <cstdint>
#include <span>

#include "platform/video.h"

// The display size chosen for full screen: with a mode change, the smallest mode
// with the monitor's aspect (width x 1000 / height, in integers) that is at least the
// picture size and has the given depth; otherwise, or without such a mode, the
// monitor size.
struct FullScreenSize {
    int32_t width = 0, height = 0;
};
FullScreenSize chooseFullScreenSize(int32_t monitorWidth, int32_t monitorHeight, int32_t pictureWidth,
                                    int32_t pictureHeight, int32_t bitsPerPixel, bool changeMode,
                                    std::span<const HostDisplayMode> modes);

// Switches the main window to full screen or back. 1 when the mode changed, 0 when it
// already was in that mode or the switch was refused (the engine stays windowed; the
// refusal is shown or reported).
int setFullScreen(bool on);

// Start-up: when the title starts in full screen (its setting or --fullscreen), switches
// and shows the main window. True when full screen was entered.
bool enterFullScreenAtStart();
