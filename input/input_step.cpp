/*
 * Runs one frame's input step on the sampled state bytes. The order is mouse, keyboard, pads,
 * cursor auto-hide, the pending cursor request, then minimized windows. Auto-hide reads the hold
 * counters that the earlier parts set in the same call. carryOutCursorRequest is also called
 * directly by the cursor commands, so a request is carried out once, whichever caller comes first.
 */
#include "input/input_step.h"

#include "engine/trace.h"
#include "input/input_state.h"
#include "input/pad_input.h"
#include "platform/input_host.h"
#include "platform/window.h"
#include "present/window_record.h"

namespace {

constexpr int mouseCodes[] = {1, 2, 4, 5, 6, 7};

bool pressed(int code) { return (inputState.stateBytes[code] & inputPressedBit) != 0; }
bool held(int code) { return inputState.hold[code] > 0; }

void setPressed(int code, bool on)
{
    uint8_t& b = inputState.stateBytes[code];
    b = on ? uint8_t(b | inputPressedBit) : uint8_t(b & ~inputPressedBit);
}

void mouseStep()
{
    InputState& s = inputState;
    // The wheel and move totals are taken before the tracking check, so they are discarded rather
    // than piling up while tracking is off.
    int32_t wheel = s.wheelDelta.exchange(0);
    bool moved = s.moved.exchange(0) != 0;
    if (!s.mouseTrackingOn)
        return;
    if (s.activeWindow >= 0) {
        // Outside the window, codes already held keep their bytes and the other mouse codes are
        // cleared.
        if (s.outsideWindow[s.activeWindow]) {
            // Outside the window only what is already held goes on.
            for (int code : mouseCodes)
                if (!held(code))
                    s.stateBytes[code] = 0;
        } else {
            if (wheel > 0)
                setPressed(5, true);
            else if (wheel < 0)
                setPressed(6, true);
            setPressed(7, moved);
        }
    }
    // All of codes 1-7 are advanced, including 3, which mouseCodes leaves out.
    for (int code = 1; code <= 7; ++code)
        advanceInputCode(code, pressed(code));
}

void keyboardStep()
{
    if (!inputState.keyboardOn)
        return;
    bool any = false;
    for (int i = inputKeyListFirst; i < inputKeyNumbersInUse; ++i) {
        int code = inputCodeOfKeyNumber[i];
        bool on = pressed(code);
        any = any || on;
        advanceInputCode(code, on);
    }
    // Code 0 counts as pressed when any key of the list is pressed this frame.
    advanceInputCode(0, any);
}

void makeCursorVisible()
{
    InputState& s = inputState;
    s.hideArmed = 0;
    if (!s.cursorVisible) {
        s.cursorVisible = 1;
        s.cursorRequest = cursorRequestShow;
    }
}

void autoHideStep(uint32_t now)
{
    InputState& s = inputState;
    if (s.cursorMode != 1 || !s.autoHide)
        return;
    // Holding any key arms the timer, and hiding waits strictly longer than the delay, e.g. armed
    // at 1000 with 2500 ms hides on the first frame after 3500.
    if (!s.hideArmed && held(0)) {
        s.hideArmed = 1;
        s.armedAt = now;
    }
    if (s.hideArmed && int64_t(now) - int64_t(s.armedAt) > s.hideDelayMillis && s.cursorVisible) {
        s.cursorVisible = 0;
        s.cursorRequest = cursorRequestHide;
    }
    // Any enabled show condition makes the cursor visible and disarms the timer, even on the frame
    // it was hidden.
    bool show = s.outsideWindow[0] || (held(7) && s.showOnMove) ||
                ((held(1) || held(2) || held(4)) && s.showOnClick) || ((held(5) || held(6)) && s.showOnWheel);
    if (show)
        makeCursorVisible();
}

void minimizedLoseActivation()
{
    // Minimized windows lose their active flag, so the next sampling skips them when choosing the
    // active window.
    for (int w = 0; w < windowCount; ++w)
        if (windowExists[w] == 1 && windowRecords[w].window && hostWindowState(windowRecords[w].window).minimized)
            windowRecords[w].active = 0;
}

}  // namespace

void carryOutCursorRequest()
{
    InputState& s = inputState;
    if (s.cursorRequest == cursorRequestNone)
        return;
    bool show = s.cursorRequest == cursorRequestShow;
    // The request is cleared before the host call, so the host sees each request once.
    s.cursorRequest = cursorRequestNone;
    hostShowPointer(show);
    trace(show ? "cursor shown" : "cursor hidden");
}

void runInputStep(uint32_t now)
{
    mouseStep();
    keyboardStep();
    padStep();
    autoHideStep(now);
    carryOutCursorRequest();
    minimizedLoseActivation();
    // Moving the window by a drag layer is the host's hit test: nothing is posted here.
    inputState.dragWindow = 0;
    hostInputEndStep();
}
