// The keyboard keys the input step scans every frame, in scan order: virtual-key code
// and the name scripts use for it ($hold_Enter, $presses_A). The runtime's counters of
// key number i (0-7: input codes 0-7; 8-124: this list in order) and the toolkit's
// variable names both come from this one list.
#pragma once
#include <cstdint>

// X(index, virtual-key code, Name): index counts from 8 (after the codes 0-7).
#define MOVANE_INPUT_KEYS(X)                                                                                      \
    X(0, 0, AnyKey) X(1, 1, MouseLeft) X(2, 2, MouseRight) X(3, 3, Cancel) X(4, 4, MouseMiddle)                \
    X(5, 5, WheelForward) X(6, 6, WheelBackward) X(7, 7, MouseMoved)                                            \
    X(8, 8, Backspace) X(9, 9, Tab) X(10, 13, Enter) X(11, 16, Shift) X(12, 17, Ctrl) X(13, 18, Alt)           \
    X(14, 19, Pause) X(15, 27, Escape) X(16, 32, Space) X(17, 33, PageUp) X(18, 34, PageDown) X(19, 35, End)    \
    X(20, 36, Home) X(21, 37, Left) X(22, 38, Up) X(23, 39, Right) X(24, 40, Down) X(25, 44, PrintScreen)      \
    X(26, 45, Insert) X(27, 46, Delete) X(28, 47, Help) X(29, 48, 0) X(30, 49, 1) X(31, 50, 2) X(32, 51, 3)    \
    X(33, 52, 4) X(34, 53, 5) X(35, 54, 6) X(36, 55, 7) X(37, 56, 8) X(38, 57, 9) X(39, 65, A) X(40, 66, B)    \
    X(41, 67, C) X(42, 68, D) X(43, 69, E) X(44, 70, F) X(45, 71, G) X(46, 72, H) X(47, 73, I) X(48, 74, J)    \
    X(49, 75, K) X(50, 76, L) X(51, 77, M) X(52, 78, N) X(53, 79, O) X(54, 80, P) X(55, 81, Q) X(56, 82, R)    \
    X(57, 83, S) X(58, 84, T) X(59, 85, U) X(60, 86, V) X(61, 87, W) X(62, 88, X) X(63, 89, Y) X(64, 90, Z)    \
    X(65, 96, Numpad0) X(66, 97, Numpad1) X(67, 98, Numpad2) X(68, 99, Numpad3) X(69, 100, Numpad4)           \
    X(70, 101, Numpad5) X(71, 102, Numpad6) X(72, 103, Numpad7) X(73, 104, Numpad8) X(74, 105, Numpad9)       \
    X(75, 106, Multiply) X(76, 107, Add) X(77, 108, Separator) X(78, 109, Subtract) X(79, 110, Decimal)      \
    X(80, 111, Divide) X(81, 112, F1) X(82, 113, F2) X(83, 114, F3) X(84, 115, F4) X(85, 116, F5)             \
    X(86, 117, F6) X(87, 118, F7) X(88, 119, F8) X(89, 120, F9) X(90, 121, F10) X(91, 122, F11)               \
    X(92, 123, F12) X(93, 124, F13) X(94, 125, F14) X(95, 126, F15) X(96, 127, F16) X(97, 128, F17)           \
    X(98, 129, F18) X(99, 130, F19) X(100, 131, F20) X(101, 132, F21) X(102, 133, F22) X(103, 134, F23)       \
    X(104, 135, F24) X(105, 144, NumLock) X(106, 145, ScrollLock) X(107, 160, LeftShift)                      \
    X(108, 161, RightShift) X(109, 162, LeftCtrl) X(110, 163, RightCtrl) X(111, 164, LeftAlt)                 \
    X(112, 165, RightAlt) X(113, 186, Semicolon) X(114, 187, Equals) X(115, 188, Comma) X(116, 189, Minus)    \
    X(117, 190, Period) X(118, 191, Slash) X(119, 192, Backquote) X(120, 219, LeftBracket)                    \
    X(121, 220, Backslash) X(122, 221, RightBracket) X(123, 222, Quote) X(124, 226, Oem102)

// Key numbers 0-124 in use; 125-128 are reserved (read 0).
constexpr int inputKeyNumberCount = 129;
constexpr int inputKeyNumbersInUse = 125;
constexpr int inputKeyListFirst = 8;  // key number of the first scanned key
constexpr int inputScannedKeyCount = 117;

// The input code of key number i (0-124), in key-number order.
inline constexpr uint8_t inputCodeOfKeyNumber[inputKeyNumbersInUse] = {
#define MOVANE_KEY_CODE(index, code, name) code,
    MOVANE_INPUT_KEYS(MOVANE_KEY_CODE)
#undef MOVANE_KEY_CODE
};
static_assert(inputKeyNumbersInUse - inputKeyListFirst == inputScannedKeyCount);

// Game pads: 16 pads of 36 inputs each (up, down, left, right, buttons 1-32), codes
// from 384.
constexpr int inputPadCount = 16;
constexpr int inputPadInputs = 36;
constexpr int inputPadFirstCode = 384;
