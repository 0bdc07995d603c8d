/*
 * Feeds the command-line key, pointer, click and wheel requests into the host input model for one
 * frame. For each request, feedScriptedInput acts only when the frame it is given equals that
 * request's start or release frame. It must therefore be called once with every frame number in
 * turn, or a press or release is missed.
 */
#include "input/scripted_input.h"

#include "engine/options.h"
#include "input/input_sampling.h"
#include "platform/input_host.h"
#include "platform/window.h"
#include "present/window_record.h"

namespace {

void pointerTo(int32_t x, int32_t y)
{
    int32_t cx = 0, cy = 0;
    // Requests are in picture coordinates and the host model takes client coordinates, so they go
    // through the main picture mapping.
    mapPictureToClient(mainPictureMapping(), x, y, cx, cy);
    uint32_t id = hostWindowId(windowRecords[0].window);
    // A window id of 0 falls back to 1.
    hostInputPointer(id != 0 ? id : 1, cx, cy);
}

// Down at `frame`, up `hold` frames later (0: up again at once).
void press(int code, uint64_t start, uint32_t hold, uint64_t frame)
{
    // Two separate tests, so a hold of 0 sends down and then up in the same call.
    if (frame == start)
        hostInputKey(code, true);
    if (frame == start + hold)
        hostInputKey(code, false);
}

}  // namespace

void feedScriptedInput(uint64_t frame)
{
    for (const KeyPressRequest& k : engineOptions.keyPresses)
        press(k.virtualKey, k.frame, k.hold, frame);
    for (const PointerRequest& p : engineOptions.pointerInput) {
        switch (p.kind) {
        case PointerRequest::move:
            if (p.frame == frame)
                pointerTo(p.x, p.y);
            break;
        case PointerRequest::click:
            if (p.frame == frame && p.positioned)
                pointerTo(p.x, p.y);
            press(p.button, p.frame, p.hold, frame);
            break;
        case PointerRequest::wheel:
            if (p.frame == frame)
                hostInputWheel(p.steps * hostWheelNotch);
            break;
        }
    }
}
