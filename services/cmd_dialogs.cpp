// Slot 10: message boxes with one to three buttons, and the one-line input dialog.
#include <string>

#include "engine/engine_state.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "platform/dialogs.h"
#include "platform/textconv.h"
#include "present/text_dialog.h"
#include "present/window_procedure.h"
#include "script/arguments.h"
#include "services/services_commands.h"

namespace {
constexpr int argCaption = argOf(slotMessageBox, "caption"), argText2 = argOf(slotMessageBox, "text"),
              argInitial = argOf(slotMessageBox, "initial"), argInput = argOf(slotMessageBox, "input"),
              argButton = argOf(slotMessageBox, "button"), argOkCancel = argOf(slotMessageBox, "okCancel"),
              argYesNo = argOf(slotMessageBox, "yesNo"), argYesNoCancel = argOf(slotMessageBox, "yesNoCancel"),
              argInputBox = argOf(slotMessageBox, "inputBox"), argMaxLength = argOf(slotMessageBox, "maxLength"),
              argDefaultButton = argOf(slotMessageBox, "defaultButton"), argIcon = argOf(slotMessageBox, "icon"),
              argSkip = argOf(slotMessageBox, "skip");
constexpr size_t inputTextCapacity = 4096;

// The first bytes of a CP932 text that fit limit, never splitting a character.
std::string cutAt(const std::string& sjis, size_t limit)
{
    size_t keep = 0;
    while (keep < sjis.size()) {
        size_t n = sjisCharLength(sjis.data(), keep, sjis.size());
        if (keep + n > limit)
            break;
        keep += n;
    }
    return sjis.substr(0, keep);
}

// The input dialog: drawn by the engine when window 0 can show it and no answer was
// given in advance; else the host's dialog or the answer.
std::string askInput(const std::string& caption, const std::string& text, size_t limit)
{
    std::string sjis;
    if (!dialogAnswerWaiting() && textDialogAvailable()) {
        TextDialogRequest request;
        request.caption = argText(argCaption);
        request.message = argText(argText2);
        request.initial = argText(argInitial);
        request.maxBytes = limit;
        if (runTextDialog(request, sjis) >= 0)
            return sjis;
    }
    std::string answer = askInputText(caption.c_str(), text.c_str(), sjisToUtf8Lossy(argText(argInitial)).c_str());
    if (utf8ToSjis(answer, sjis) != 0)
        sjis.clear();
    return sjis;
}

int inputDialog(const std::string& caption, const std::string& text)
{
    size_t limit = inputTextCapacity - 1;
    if (argInteger(argMaxLength) > 0 && size_t(argInteger(argMaxLength)) < limit)
        limit = size_t(argInteger(argMaxLength));
    std::string sjis = cutAt(askInput(caption, text, limit), limit);
    if (storeResult(argInput, sjis.c_str()) != 0 && stopFlag.load())
        return -1;
    return storeResult(argButton, 1) != 0 && stopFlag.load() ? -1 : 0;
}
}  // namespace

int cmdMessageBox()
{
    if (evaluateArguments(slotMessageBox) != 0)
        return -1;
    if (argGiven(argSkip))
        return 0;
    ScriptDialogScope modal;
    std::string caption = sjisToUtf8Lossy(argText(argCaption));
    std::string text = sjisToUtf8Lossy(argText(argText2));
    if (argGiven(argInputBox))
        return inputDialog(caption, text);
    ChoiceButtons buttons = ChoiceButtons::ok;
    if (argGiven(argYesNoCancel))
        buttons = ChoiceButtons::yesNoCancel;
    else if (argGiven(argYesNo))
        buttons = ChoiceButtons::yesNo;
    else if (argGiven(argOkCancel))
        buttons = ChoiceButtons::okCancel;
    ChoiceIcon icon = ChoiceIcon::none;
    switch (argInteger(argIcon)) {
    case 1:
    case 2: icon = ChoiceIcon::information; break;  // the question mark shows as information
    case 3: icon = ChoiceIcon::warning; break;
    case 4: icon = ChoiceIcon::error; break;
    default: break;
    }
    int defaultButton = argGiven(argDefaultButton) ? int(argInteger(argDefaultButton)) - 1 : 0;
    int pressed = showChoiceBox(caption.c_str(), text.c_str(), buttons, defaultButton, icon);
    // 1 OK or Yes, 2 Cancel (two buttons) or No, 3 Cancel of the three-button box.
    return storeResult(argButton, pressed + 1) != 0 && stopFlag.load() ? -1 : 0;
}
