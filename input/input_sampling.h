// Sampling: the active window, the keyboard state and the pointer of every window in
// its picture coordinates.
#pragma once
#include <cstdint>

// The pointer at client position (x, y) of window 0 in picture coordinates, and its
// outside flags: picture offset subtracted, scaled by picture size / draw size when
// the draw size is known; outside-window unless within the picture enlarged on each
// side by the offset (in picture coordinates).
struct PointerSample {
    int32_t x = 0, y = 0;
    uint8_t outsidePicture = 0, outsideWindow = 0;
};
struct PictureMapping {
    int32_t offsetX = 0, offsetY = 0;
    int32_t pictureWidth = 0, pictureHeight = 0;
    int32_t drawWidth = 0, drawHeight = 0;  // 0: unknown (no scaling)
};
PointerSample mapPointerToPicture(const PictureMapping& m, int32_t clientX, int32_t clientY);
// The reverse: a picture point to client coordinates of window 0.
void mapPictureToClient(const PictureMapping& m, int32_t x, int32_t y, int32_t& clientX, int32_t& clientY);
// The mapping of window 0 as the display stands.
PictureMapping mainPictureMapping();

// Reads the host input model into the state bytes and the per-window pointers.
void sampleInputState();
