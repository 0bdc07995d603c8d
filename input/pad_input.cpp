/*
 * Keeps the pads' share of the shared input state. enumeratePads starts the host pad driver and
 * keeps the pad count at most inputPadCount. padStep reads each counted pad on every input step,
 * stores its position and present flag, and turns the position into the pressed bits of that pad's
 * codes through padPositionToStates. It then advances each of those codes' counters. While padsOn
 * is off or padCount is 0, padStep does nothing.
 */
#include "input/pad_input.h"

#include "input/input_state.h"
#include "platform/pads.h"

namespace {
// Only inputPressedBit changes; the state byte's other bits keep their values.
void setPressed(int code, bool on)
{
    uint8_t& b = inputState.stateBytes[code];
    b = on ? uint8_t(b | inputPressedBit) : uint8_t(b & ~inputPressedBit);
}
}  // namespace

void enumeratePads(int deadZone)
{
    hostPadsStart(deadZone);
    int n = hostPadCount();
    inputState.padCount = n > inputPadCount ? inputPadCount : n;
}

void padPositionToStates(int pad, const PadPosition& p)
{
    // Pad j owns inputPadInputs consecutive codes: four for the stick's halves, then one for each
    // of the 32 buttons.
    int base = inputPadFirstCode + inputPadInputs * pad;
    // The exact centre 32767 is neutral.
    setPressed(base + 0, p.y < 32767);
    setPressed(base + 1, p.y > 32767);
    setPressed(base + 2, p.x < 32767);
    setPressed(base + 3, p.x > 32767);
    // For example, buttons 5 (bits 0 and 2) presses base+4 and base+6 and releases the other 30
    // button codes.
    for (int k = 0; k < 32; ++k)
        setPressed(base + 4 + k, ((p.buttons >> k) & 1u) != 0);
}

void padStep()
{
    InputState& s = inputState;
    if (!s.padsOn || s.padCount <= 0)
        return;
    // Pads plugged in after start-up take the next numbers.
    int known = hostPadCount();
    // The count only grows, so a pad that goes quiet keeps its number and reads as absent.
    if (known > s.padCount)
        s.padCount = known > inputPadCount ? inputPadCount : known;
    for (int j = 0; j < s.padCount; ++j) {
        HostPadPosition host;
        if (hostPadRead(j, host) == 0) {
            s.pads[j] = {host.x, host.y, host.buttons};
            s.padPresent[j] = 1;
        } else {
            // A pad that stops reporting reads released, not stuck at its last state.
            s.pads[j] = PadPosition{};
            s.padPresent[j] = 0;
        }
        padPositionToStates(j, s.pads[j]);
        int base = inputPadFirstCode + inputPadInputs * j;
        // This runs after padPositionToStates, so each code advances with the bit just written.
        for (int k = 0; k < inputPadInputs; ++k)
            advanceInputCode(base + k, (s.stateBytes[base + k] & inputPressedBit) != 0);
    }
}
