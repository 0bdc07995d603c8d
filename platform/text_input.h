// Typed text for the engine's own edit controls (the edit box over window 0 and the
// text dialogs). The host's text input, input method included, is on only while one of
// them holds the keyboard, so that ordinary play never sees composition windows.
#pragma once
#include <cstdint>
#include <string>

void hostTextInputEnable(bool on);
// Where the input method shows its candidates: a rectangle in client coordinates.
void hostTextInputArea(int32_t x, int32_t y, int32_t width, int32_t height);

enum class DialogInputKind : uint8_t {
    text,         // text: what was typed (UTF-8)
    key,          // key: the Windows virtual-key code; control: Ctrl was held
    pointerDown,  // x, y: client position in windowId
};

struct DialogInput {
    DialogInputKind kind = DialogInputKind::key;
    int32_t key = 0;
    bool control = false;
    int32_t x = 0, y = 0;
    uint32_t windowId = 0;
    std::string text;
};

// Takes the next typed text, key press or pointer press waiting for any window, for a
// dialog the engine runs itself; other events stay for the ordinary pump. False when
// none waits.
bool hostTakeDialogInput(DialogInput& input);
