// Message boxes. With a display: an SDL message box. Headless: the caption and text
// go to stderr and the default answer is taken, so no run ever blocks on a box.
// Texts here are UTF-8; callers convert engine text at this edge.
#pragma once

enum class MessageBoxButtons { ok, okCancel, yesNo, quit };

// Answers: 0 for OK / Yes / Quit, 1 for Cancel / No.
constexpr int messageBoxFirst = 0;
constexpr int messageBoxSecond = 1;

// Headless mode: boxes print instead of showing. Set once at start-up.
void messageBoxSetHeadless(bool headless);
bool messageBoxIsHeadless();

// Shows a modal box and returns the answer; headless or on failure, defaultAnswer.
int showPlatformMessageBox(const char* captionUtf8, const char* textUtf8, MessageBoxButtons buttons, int defaultAnswer);

// A modal box with up to four buttons (UTF-8 labels, in the order given); returns the
// index of the button pressed. Enter presses defaultButton; Escape, closing the box
// and a failure to show it answer the last button. The pointer is let go and shown
// first, since the box needs it.
int showButtonBox(const char* captionUtf8, const char* textUtf8, const char* const* labels, int count,
                  int defaultButton);
