/*
 * Shows modal message boxes through SDL, or, in headless mode, writes the caption and text to
 * stderr and answers without showing anything. A process-wide atomic flag selects the mode and is
 * read on every call. showPlatformMessageBox maps a fixed button set to answers 0 and 1;
 * showButtonBox builds up to four buttons from the caller's labels, first freeing the pointer, and
 * answers the last button whenever none was chosen.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> headlessBoxes{false};
}

void messageBoxSetHeadless(bool headless) { headlessBoxes.store(headless); }
bool messageBoxIsHeadless() { return headlessBoxes.load(); }

int showPlatformMessageBox(const char* caption, const char* text, MessageBoxButtons buttons, int defaultAnswer)
{
    if (!caption)
        caption = "";
    if (!text)
        text = "";
    if (headlessBoxes.load()) {
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        std::fflush(stderr);
        return defaultAnswer;
    }
    // The answer is the buttonid given here: the first button answers messageBoxFirst (0), the
    // second messageBoxSecond (1).
    SDL_MessageBoxButtonData data[2] = {};
    int count = 1;
    switch (buttons) {
    case MessageBoxButtons::ok: data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, messageBoxFirst, "OK"}; break;
    case MessageBoxButtons::quit: data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, messageBoxFirst, "Quit"}; break;
    case MessageBoxButtons::okCancel:
        data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, messageBoxFirst, "OK"};
        data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, messageBoxSecond, "Cancel"};
        count = 2;
        break;
    case MessageBoxButtons::yesNo:
        data[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, messageBoxFirst, "Yes"};
        data[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, messageBoxSecond, "No"};
        count = 2;
        break;
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.title = caption;
    box.message = text;
    box.numbuttons = count;
    box.buttons = data;
    int answer = defaultAnswer;
    // If SDL cannot show the box, the text still reaches stderr and the caller gets defaultAnswer.
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        return defaultAnswer;
    }
    // SDL leaves a negative answer when the box is closed without a button press, and that also
    // yields defaultAnswer.
    return answer < 0 ? defaultAnswer : answer;
}

int showButtonBox(const char* caption, const char* text, const char* const* labels, int count, int defaultButton)
{
    // A count below 1 yields 0 and one above 4 is cut to 4, so with six labels only the first four
    // show and an unchosen answer is 3.
    constexpr int maximumButtons = 4;
    if (count < 1)
        return 0;
    if (count > maximumButtons)
        count = maximumButtons;
    int last = count - 1;
    // Headless, this box prints nothing and simply answers the last button.
    if (headlessBoxes.load())
        return last;
    SDL_MessageBoxButtonData data[maximumButtons] = {};
    for (int b = 0; b < count; ++b) {
        Uint32 flags = 0;
        // If defaultButton is outside 0..count-1, no button takes Enter.
        if (b == defaultButton)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b == last)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data[b] = {flags, b, labels[b]};
    }
    // Relative mode, a window grab and a hidden cursor would keep the pointer from reaching the
    // box, so all three are undone first.
    SDL_SetRelativeMouseMode(SDL_FALSE);
    if (SDL_Window* focus = SDL_GetKeyboardFocus())
        SDL_SetWindowGrab(focus, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_ERROR;
    box.window = SDL_GetKeyboardFocus();
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = data;
    int answer = -1;
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0 || answer >= count)
        return last;
    return answer;
}
