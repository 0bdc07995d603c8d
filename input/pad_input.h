// Game pads in the input state: counted at start-up, read every input step while pad
// input is on.
#pragma once

// Starts the pad driver and counts the pads (at most 16).
void enumeratePads(int deadZone);
// Reads every pad and advances its 36 codes (when pad input is on and a pad exists).
void padStep();
// Turns a position into the pressed bits of pad j's 36 codes.
struct PadPosition;
void padPositionToStates(int pad, const PadPosition& position);
