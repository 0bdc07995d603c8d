// The scripts' edit box: one line of text the player types into, drawn by the engine
// over window 0's picture at a place the script gives (picture coordinates), with a
// 14-pixel font and a limit of 256 characters. It takes the keyboard when the script
// gives it the focus or the player clicks it, and gives it up on a click elsewhere;
// the game keeps reading its keys meanwhile, as with the system's edit control.
#pragma once
#include <cstdint>
#include <string>

// Opens the box (closing one already open) holding text (CP932).
void editBoxOpen(const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height);
void editBoxClose();
// At shutdown: closes the box and releases its font.
void releaseEditBox();
bool editBoxIsOpen();
void editBoxSetText(const std::string& text);
// The text, up to maxChars characters.
std::string editBoxText(size_t maxChars);
void editBoxFocus(bool on);
bool editBoxHasFocus();

// The window procedure's side (window 0's events).
void editBoxTyped(const char* utf8);
void editBoxKey(int32_t virtualKey, bool control);
// A pointer press at a picture position: focus follows it.
void editBoxPointerDown(int32_t x, int32_t y);

// The frame step after composing (updateEditBox, present_steps.h) draws the box into
// window 0's picture, or puts back what it covered once it is closed.
