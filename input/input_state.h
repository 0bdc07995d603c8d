// The input state the scripts read: every input code (0-1023) with its state byte
// (bit 7: pressed this frame), phase (idle or held) and two counters, the per-window
// pointer positions and flags, the cursor settings and the switches.
//
// Codes: 0 any key of the key list; 1, 2, 4 left, right, middle button; 5, 6 the wheel
// turned forward or backward this frame (otherwise the extra buttons); 7 the pointer
// moved this frame; 8-255 virtual-key codes; 384 + 36j + k pad j (k 0-3 up, down,
// left, right; 4-35 buttons 1-32).
//
// The hold counter is n > 0 while held for n frames (1 on the frame of the press) and
// -n while released n frames ago; the press counter counts presses since start.
// Written by the input step; the window hooks write single bytes only.
#pragma once
#include <atomic>
#include <cstdint>

#include "formats/input_key_list.h"

constexpr int inputCodeCount = 1024;
constexpr int inputWindowCount = 4;

enum InputPhase : uint8_t { phaseIdle = 0, phaseHeld = 2 };
constexpr uint8_t inputPressedBit = 0x80;

// One pad's position as the pad driver reports it: X and Y 0-65535 (centre 32767),
// buttons bit k-1 for button k.
struct PadPosition {
    uint32_t x = 32767, y = 32767;
    uint32_t buttons = 0;
};

enum CursorRequest : uint8_t { cursorRequestNone = 0, cursorRequestShow = 1, cursorRequestHide = 2 };

struct InputState {
    uint8_t stateBytes[inputCodeCount] = {};
    uint8_t phase[inputCodeCount] = {};
    int64_t hold[inputCodeCount] = {};
    int64_t presses[inputCodeCount] = {};

    // Per window: the pointer in picture coordinates and the outside flags.
    int32_t mouseX[inputWindowCount] = {};
    int32_t mouseY[inputWindowCount] = {};
    uint8_t outsidePicture[inputWindowCount] = {};
    uint8_t outsideWindow[inputWindowCount] = {};

    int32_t activeWindow = -1;
    std::atomic<int32_t> lastButton{0};  // 1 left, 2 right, 4 middle
    std::atomic<int32_t> wheelDelta{0};
    std::atomic<uint8_t> moved{0};

    // Cursor settings (window 0).
    int32_t cursorMode = 1;  // 0 hidden, 1 automatic hiding, 2 shown
    uint8_t autoHide = 1;
    uint8_t cursorVisible = 1;
    uint8_t cursorRequest = cursorRequestNone;
    int64_t hideDelayMillis = 2500;
    uint8_t showOnMove = 1, showOnClick = 1, showOnWheel = 1;
    uint8_t hideArmed = 0;
    uint32_t armedAt = 0;

    // Drag request: window number + 1 (0: none) and the click position.
    std::atomic<int32_t> dragWindow{0};
    int32_t dragX = 0, dragY = 0;

    // Pads.
    int32_t padCount = 0;
    PadPosition pads[inputPadCount];
    uint8_t padPresent[inputPadCount] = {};

    // Switches.
    uint8_t keyboardOn = 1, padsOn = 0, mouseTrackingOn = 1;
};

extern InputState inputState;

// Everything back to the start values (start-up, tests).
void resetInputState();

// One frame of the counter rules for one code, by its phase and pressed bit.
void advanceInputCode(int code, bool pressed);

// The counters of key number i (0-128; 125-128 and out-of-range numbers read 0).
int inputCodeOfKeyIndex(int keyNumber);  // -1 when the number has no code
