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
    if (SDL_ShowMessageBox(&box, &answer) != 0) {
        std::fprintf(stderr, "[%s] %s\n", caption, text);
        return defaultAnswer;
    }
    return answer < 0 ? defaultAnswer : answer;
}
