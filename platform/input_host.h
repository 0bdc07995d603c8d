// The host input model: which keys and buttons are down (by Windows virtual-key code),
// where the pointer is, how far the wheel turned and whether the pointer moved. It is
// fed by the window system's events (through the window layer's input listener), by
// scripted input and by replayed input alike, so live and headless runs take one road;
// the input step reads it once per frame.
//
// A key or button that went down since the last step reads as down at that step even
// when it is already up again, so a press shorter than a frame is never lost.
// Writers are the main thread (events) or the frame-tick thread (scripted input);
// every field is a single atomic value.
#pragma once
#include <cstdint>

constexpr int hostKeyCount = 256;

// Virtual-key codes of the mouse buttons.
constexpr int hostButtonLeft = 1, hostButtonRight = 2, hostButtonMiddle = 4, hostButtonX1 = 5, hostButtonX2 = 6;
constexpr int hostWheelNotch = 120;  // wheel units of one notch

// Installs the model as the window layer's input listener.
void hostInputInstall();
// Forgets every key, button, position and movement (tests; losing the focus).
void hostInputReset();

// Touch on or off (off at start). On: SDL's mouse events made from touches are turned
// off; a finger moves the pointer, a tap is a left press there, a two-finger tap a
// right press, a two-finger drag up or down the wheel.
void hostInputTouch(bool on);
// Taps seen since the last take.
uint32_t hostInputTakeTaps();
// The window size taken for touch positions in a window the host does not know.
constexpr int32_t hostTouchFallbackSide = 1000;

// ---- Feeding ----
// Key or button by virtual-key code (1-255); Shift, Ctrl and Alt are fed by their
// sided codes (160-165) and set the generic code (16-18) with them.
void hostInputKey(int code, bool down);
// The pointer at client position x, y of host window windowId.
void hostInputPointer(uint32_t windowId, int32_t x, int32_t y);
// Wheel units (120 a notch, positive away from the player).
void hostInputWheel(int32_t units);

// Sees every change fed to the model (recording): a key or button (a = code, b = down),
// a pointer position (a, b in the client area of windowId) or wheel units (a).
enum class HostInputChange : uint8_t { key, pointer, wheel };
using HostInputObserver = void (*)(HostInputChange change, uint32_t windowId, int32_t a, int32_t b);
void hostInputSetObserver(HostInputObserver observer);
// Stops (or restarts) the window system's events from reaching the model: a replay
// feeds it instead.
void hostInputListen(bool on);

// ---- Reading (the input step) ----
// Fills state[256]: bit 7 set for a key down now or since the last hostInputEndStep.
void hostInputReadKeys(uint8_t* state);
// The pointer as last fed: its host window id (0 when never fed) and client position.
bool hostInputPointerAt(uint32_t& windowId, int32_t& x, int32_t& y);
// Takes the wheel units and the moved flag gathered since the last take.
int32_t hostInputTakeWheel();
bool hostInputTakeMoved();
// Ends a step: presses seen at this step stop counting as "down since".
void hostInputEndStep();

// The virtual-key codes of an SDL key event: the key's code and, for Shift, Ctrl and
// Alt, the sided code (0 when none). Letters, digits, F1-F24, the numeric pad and the
// named keys by key code; punctuation by key position, so the codes match the keys'
// places whatever the layout.
void hostVirtualKeysOfKey(int32_t sdlKeycode, int32_t sdlScancode, int32_t& code, int32_t& sidedCode);

// The SDL events the model understands, given as an SDL_Event (tests feed their own).
void hostInputHandleEvent(const void* sdlEvent);
