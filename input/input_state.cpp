/*
 * Holds the one global InputState. resetInputState puts every field back to its start value, and
 * advanceInputCode applies one frame of the counter rules to one code.
 */
#include "input/input_state.h"

InputState inputState;

// Start values: cursor mode 1 with automatic hiding after 2500 ms, keyboard and mouse tracking on,
// pads off.
void resetInputState()
{
    InputState& s = inputState;
    for (int i = 0; i < inputCodeCount; ++i) {
        s.stateBytes[i] = 0;
        s.phase[i] = phaseIdle;
        s.hold[i] = 0;
        s.presses[i] = 0;
    }
    for (int w = 0; w < inputWindowCount; ++w) {
        s.mouseX[w] = s.mouseY[w] = 0;
        s.outsidePicture[w] = s.outsideWindow[w] = 0;
    }
    s.activeWindow = -1;
    s.lastButton = 0;
    s.wheelDelta = 0;
    s.moved = 0;
    s.cursorMode = 1;
    s.autoHide = 1;
    s.cursorVisible = 1;
    s.cursorRequest = cursorRequestNone;
    s.hideDelayMillis = 2500;
    s.showOnMove = s.showOnClick = s.showOnWheel = 1;
    s.hideArmed = 0;
    s.armedAt = 0;
    s.dragWindow = 0;
    s.dragX = s.dragY = 0;
    s.padCount = 0;
    for (int j = 0; j < inputPadCount; ++j) {
        s.pads[j] = PadPosition{};
        s.padPresent[j] = 0;
    }
    s.keyboardOn = 1;
    s.padsOn = 0;
    s.mouseTrackingOn = 1;
}

namespace {
// Counters a script wrote may sit at the ends of the range: they wrap, never overflow.
void step(int64_t& counter, int64_t by) { counter = int64_t(uint64_t(counter) + uint64_t(by)); }
}  // namespace

// Trace: idle and pressed gives hold 1, presses + 1 and the held phase; held and pressed gives 2,
// 3 and so on; held and released gives -1 and idle; idle and released gives -2, -3 and so on.
void advanceInputCode(int code, bool pressed)
{
    InputState& s = inputState;
    if (s.phase[code] == phaseIdle) {
        if (pressed) {
            s.hold[code] = 1;
            s.phase[code] = phaseHeld;
            step(s.presses[code], 1);
        } else {
            step(s.hold[code], -1);
        }
    } else if (pressed) {
        step(s.hold[code], 1);
    } else {
        s.hold[code] = -1;
        s.phase[code] = phaseIdle;
    }
}

int inputCodeOfKeyIndex(int keyNumber)
{
    // Returns -1 for numbers outside 0 to inputKeyNumbersInUse - 1.
    if (keyNumber < 0 || keyNumber >= inputKeyNumbersInUse)
        return -1;
    return inputCodeOfKeyNumber[keyNumber];
}
