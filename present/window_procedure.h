// The window procedure: what the engine does with each event of its windows. Close
// boxes follow the window's close mode (the confirmation box included), maximize and
// minimize follow their modes, activation sets the active flag, the main window keeps
// the picture's aspect ratio when resized, and dropped files are collected for the
// scripts.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/window_events.h"

// Set while the close-confirmation box is open: the frame tick runs no scripts.
extern std::atomic<uint8_t> closeConfirmationShowing;

// The answer to the close confirmation (messageBoxFirst = yes). The default shows the
// box "終了します。よろしいですか？" with the title as caption; tests replace it.
using CloseConfirmation = int (*)(const char* captionUtf8);
extern CloseConfirmation closeConfirmation;
int askCloseConfirmation(const char* captionUtf8);

void handleWindowEvent(const HostEvent& event);

// Shows the pointer for the close confirmation. Empty: the host pointer is shown
// directly; the input subsystem fills it so that its cursor state follows.
extern void (*showPointerForDialog)();

// How many of the scripts' message boxes and dialogs are open. While one is, the main
// loop composes no frame (in script-thread titles boxes open on the script thread while
// the main thread goes on); the pointer is shown for each.
extern std::atomic<int> scriptDialogsOpen;
struct ScriptDialogScope {
    ScriptDialogScope();
    ~ScriptDialogScope();
    ScriptDialogScope(const ScriptDialogScope&) = delete;
    ScriptDialogScope& operator=(const ScriptDialogScope&) = delete;
};

// The main window's "ウィンドウサイズ初期化" (reset the window size): a command the
// title's own loop acts on. Offered as the last item of the engine-drawn menu bar and
// by Alt+Home (virtual key 0x24) on the main window.
constexpr uint32_t windowSizeResetCommand = 30001;
constexpr int32_t windowSizeResetKey = 0x24;

// The command message of window `number` (a menu item was chosen): the low word of the
// parameter becomes the last menu command identifier. windowSizeResetCommand also
// asks a GPU drawing method to redraw everything.
void handleWindowCommand(int number, uint32_t parameter);

// Notes the main window's placement as the base for telling which edge a resize
// moved (after the window is made).
void rememberMainPlacement();
