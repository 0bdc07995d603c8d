/*
 * Answers the scripts' dialogs from up to three sources in turn: a queue of words given in
 * advance, then zenity when it is installed and a display is up, then SDL's message box or a
 * headless default. The queue is a mutex-guarded deque taken from the front, one word per dialog.
 * askZenity turns zenity's exit status into answered or cancelled. The save and folder dialogs
 * fall back to askInputText when a display is up but zenity is not.
 */
#include "platform/dialogs.h"

#include <SDL.h>

#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/message_box.h"
#include "platform/process.h"

namespace {

std::mutex answersLock;
std::deque<std::string> answers;

// Flushed at once, so each printed answer keeps its place among other stderr output.
void printAnswered(const char* caption, const char* text, const std::string& answer)
{
    std::fprintf(stderr, "movane: box [%s] %s -> %s\n", caption ? caption : "", text ? text : "", answer.c_str());
    std::fflush(stderr);
}

// "text:..." or "path:..." without its prefix; false for another word.
bool payload(const std::string& word, const char* prefix, std::string& value)
{
    // A word exactly equal to the prefix is accepted with an empty value. A shorter word compares
    // unequal and is refused.
    std::string p(prefix);
    if (word.compare(0, p.size(), p) != 0)
        return false;
    value = word.substr(p.size());
    return true;
}

// Rows follow the ChoiceButtons order. Unused slots are null and are never read, because
// buttonCounts bounds every index.
const char* const buttonNames[4][3] = {
    {"ok"}, {"ok", "cancel"}, {"yes", "no"}, {"yes", "no", "cancel"},
};
const char* const buttonLabels[4][3] = {
    {"OK"}, {"OK", "Cancel"}, {"Yes", "No"}, {"Yes", "No", "Cancel"},
};
constexpr int buttonCounts[4] = {1, 2, 2, 3};

// zenity when installed and a display is up: 0 answered, 1 cancelled, -1 when it
// cannot be asked.
int askZenity(const std::vector<std::string>& args, std::string& out)
{
    // Any nonzero exit, such as a closed or cancelled window, counts as cancelled. Trailing line
    // ends are stripped from the answer.
    if (messageBoxIsHeadless() || !programOnPath("zenity"))
        return -1;
    if (processCapture("zenity", args, out) != 0)
        return 1;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return 0;
}

}  // namespace

void dialogAnswersSet(const std::vector<std::string>& words)
{
    std::lock_guard<std::mutex> hold(answersLock);
    answers.assign(words.begin(), words.end());
}

bool dialogNextAnswer(std::string& word)
{
    std::lock_guard<std::mutex> hold(answersLock);
    if (answers.empty())
        return false;
    word = answers.front();
    answers.pop_front();
    return true;
}

bool dialogAnswerWaiting()
{
    std::lock_guard<std::mutex> hold(answersLock);
    return !answers.empty();
}

int showChoiceBox(const char* caption, const char* text, ChoiceButtons buttons, int defaultButton, ChoiceIcon icon)
{
    // kind indexes the three tables, so buttons must be one of the four enum values. A default
    // outside the box's buttons becomes the first button.
    int kind = int(buttons);
    int count = buttonCounts[kind];
    if (defaultButton < 0 || defaultButton >= count)
        defaultButton = 0;
    std::string word;
    if (dialogNextAnswer(word)) {
        // "ok" and "yes" press the first button, "no" the second, "cancel" the last
        // (a Yes/No box has no Cancel: its No, as Escape would); another word: the default.
        int chosen = defaultButton;
        // Example: "cancel" on a Yes/No box (count 2) gives 1, its No. "no" or "cancel" on an OK
        // box keeps the default.
        if (word == "ok" || word == "yes")
            chosen = 0;
        else if (word == "no" && count > 1)
            chosen = 1;
        else if (word == "cancel" && count > 1)
            chosen = count - 1;
        printAnswered(caption, text, buttonNames[kind][chosen]);
        return chosen;
    }
    // With no queued word and no display, the default is printed and answered.
    if (messageBoxIsHeadless()) {
        printAnswered(caption, text, buttonNames[kind][defaultButton]);
        return defaultButton;
    }
    SDL_MessageBoxButtonData data[3] = {};
    // Escape gets the last button only when there are two or more, so a lone OK box has no Escape
    // binding set here.
    for (int b = 0; b < count; ++b) {
        Uint32 flags = 0;
        if (b == defaultButton)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (b == count - 1 && count > 1)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data[b] = {flags, b, buttonLabels[kind][b]};
    }
    SDL_MessageBoxData box{};
    box.flags = icon == ChoiceIcon::error     ? SDL_MESSAGEBOX_ERROR
                : icon == ChoiceIcon::warning ? SDL_MESSAGEBOX_WARNING
                                              : SDL_MESSAGEBOX_INFORMATION;
    // The engine's pointer handling lets go while a box is open: the pointer shows.
    SDL_ShowCursor(SDL_ENABLE);
    box.window = SDL_GetKeyboardFocus();
    box.title = caption ? caption : "";
    box.message = text ? text : "";
    box.numbuttons = count;
    box.buttons = data;
    int answer = -1;
    // A box that fails, or that reports an id outside its buttons, answers the default.
    if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0 || answer >= count)
        return defaultButton;
    return answer;
}

std::string askInputText(const char* caption, const char* text, const char* initial)
{
    std::string word, value;
    if (dialogNextAnswer(word)) {
        // A queued word other than text:... keeps the initial text.
        if (!payload(word, "text:", value))
            value = initial ? initial : "";
        printAnswered(caption, text, "text:" + value);
        return value;
    }
    std::string out;
    // Zenity's answered and cancelled results both return out unprinted. The initial text stands
    // only when zenity cannot be asked.
    if (askZenity({"--entry", std::string("--title=") + (caption ? caption : ""), std::string("--text=") + (text ? text : ""),
                   std::string("--entry-text=") + (initial ? initial : "")},
                  out) >= 0)
        return out;  // OK only: a closed entry box answers what it holds (empty)
    value = initial ? initial : "";
    printAnswered(caption, text, "text:" + value);
    return value;
}

int askTextOkCancel(const char* caption, const char* text, const char* initial, std::string& out)
{
    std::string word, value;
    // out starts as the initial text, so a queued "ok" or any other non-cancel word answers OK
    // with it.
    out = initial ? initial : "";
    if (dialogNextAnswer(word)) {
        if (word == "cancel" || word == "no") {
            printAnswered(caption, text, "cancel");
            return 0;
        }
        if (payload(word, "text:", value))
            out = value;
        printAnswered(caption, text, "text:" + out);
        return 1;
    }
    std::string answer;
    int z = askZenity({"--entry", std::string("--title=") + (caption ? caption : ""), std::string("--text=") + (text ? text : ""),
                       std::string("--entry-text=") + out},
                      answer);
    // When zenity answers, its text replaces the initial one. When it is cancelled, the result is
    // 0 with out still holding the initial text.
    if (z == 0) {
        out = answer;
        return 1;
    }
    if (z == 1)
        return 0;
    // When zenity cannot be asked, headless runs included, the answer is OK with the initial text,
    // printed as if answered.
    printAnswered(caption, text, "text:" + out);
    return 1;
}

int askSavePath(const char* title, const char* initialName, const char* filterName, const char* pattern, std::string& path)
{
    std::string word, value;
    if (dialogNextAnswer(word)) {
        // A word without the path: prefix leaves value empty, which cancels.
        payload(word, "path:", value);
        printAnswered(title, initialName, "path:" + value);
        path = value;
        return value.empty() ? -1 : 0;
    }
    std::string out;
    if (int z = askZenity({"--file-selection", "--save", std::string("--title=") + (title ? title : ""),
                   std::string("--filename=") + (initialName ? initialName : ""),
                   std::string("--file-filter=") + (filterName ? filterName : "") + " | " + (pattern ? pattern : "*")},
                  out);
        z >= 0) {
        // A cancelled zenity clears path, and an empty answered path also counts as cancel.
        path = z == 0 ? out : std::string();
        return path.empty() ? -1 : 0;
    }
    // Headless with no zenity: cancelled, with an empty path printed.
    if (messageBoxIsHeadless()) {
        printAnswered(title, initialName, "path:");
        return -1;
    }
    // No file dialog on this desktop: the input dialog asks for the path.
    path = askInputText(title, filterName, initialName);
    return path.empty() ? -1 : 0;
}

int askFolder(const char* title, const char* start, std::string& path)
{
    std::string word, value;
    if (dialogNextAnswer(word)) {
        payload(word, "path:", value);
        printAnswered(title, start, "path:" + value);
        path = value;
        return value.empty() ? -1 : 0;
    }
    std::string out;
    // A non-empty start gets a trailing slash before it goes to --filename. A null or empty start
    // passes an empty name.
    std::string startDir = start && *start ? std::string(start) + "/" : std::string();
    if (int z = askZenity({"--file-selection", "--directory", std::string("--title=") + (title ? title : ""), "--filename=" + startDir}, out);
        z >= 0) {
        path = z == 0 ? out : std::string();
        return path.empty() ? -1 : 0;
    }
    if (messageBoxIsHeadless()) {
        printAnswered(title, start, "path:");
        return -1;
    }
    // With a display but no zenity, the folder is typed into the input dialog with no prompt text,
    // starting from start.
    path = askInputText(title, "", start);
    return path.empty() ? -1 : 0;
}
