// The text dialogs the engine draws itself over window 0's picture, as it draws its
// menus: the input dialog (a message, one line of text, OK) and the edit dialog (the
// same with Cancel). They run modally on the frame tick's thread: no script runs and no
// frame is composed meanwhile, while the window keeps being handled. Typing goes
// through the host's text input (input method included); Enter answers OK, Escape
// Cancel (when there is one), Ctrl+V pastes. A window close or a quit request ends the
// dialog as OK, and then takes its course.
#pragma once
#include <cstddef>
#include <string>

struct TextDialogRequest {
    std::string caption;   // CP932
    std::string message;   // CP932, one line
    std::string initial;   // CP932
    size_t maxBytes = 0;   // 0: no limit
    size_t maxChars = 0;   // 0: no limit
    bool withCancel = false;
};

// Whether window 0 can show such a dialog now (a host window with a picture, and the
// frame tick on the main thread).
bool textDialogAvailable();
// Runs the dialog: 1 OK with text, 0 Cancel, -1 when it cannot be shown.
int runTextDialog(const TextDialogRequest& request, std::string& text);
