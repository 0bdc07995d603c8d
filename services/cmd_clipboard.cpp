// Slots 5 and 6: the clipboard's text. Engine text is CP932; the host clipboard holds
// UTF-8, converted here. A character without a CP932 form reads as '?'.
#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "platform/clipboard.h"
#include "platform/textconv.h"
#include "script/arguments.h"
#include "services/services_commands.h"

namespace {
constexpr int argSet = argOf(slotClipboardSet, "set"), argSetText = argOf(slotClipboardSet, "text");
constexpr int argGet = argOf(slotClipboardGet, "get"), argGetVariable = argOf(slotClipboardGet, "variable");
constexpr size_t clipboardReadLimit = 1024;

// Length of the UTF-8 sequence starting with b (1 for a stray byte).
size_t utf8Length(uint8_t b)
{
    if (b >= 0xF0 && b < 0xF8)
        return 4;
    if (b >= 0xE0)
        return 3;
    if (b >= 0xC0)
        return 2;
    return 1;
}
}  // namespace

// The first 1024 CP932 bytes of a UTF-8 text, control characters (0-31) dropped, a
// double-byte character never split at the limit.
std::string clipboardTextToEngine(const std::string& utf8)
{
    std::string out, one;
    for (size_t i = 0; i < utf8.size();) {
        size_t n = utf8Length(uint8_t(utf8[i]));
        if (i + n > utf8.size())
            n = utf8.size() - i;
        std::string_view ch(utf8.data() + i, n);
        i += n;
        if (n == 1 && uint8_t(ch[0]) < 32)
            continue;
        if (utf8ToSjis(ch, one) != 0 || one.empty())
            one = "?";
        if (out.size() + one.size() > clipboardReadLimit)
            break;
        out += one;
    }
    return out;
}

int cmdClipboardSetText()
{
    if (evaluateArguments(slotClipboardSet) != 0)
        return -1;
    if (!argGiven(argSet) || !argGiven(argSetText))
        return 0;
    clipboardSetText(sjisToUtf8Lossy(argText(argSetText)));
    return 0;
}

int cmdClipboardGetText()
{
    if (evaluateArguments(slotClipboardGet) != 0)
        return -1;
    if (!argGiven(argGet))
        return 0;
    std::string utf8;
    if (clipboardGetText(utf8) != 0)
        return -1;  // no text: the task's turn ends, without a message
    std::string text = clipboardTextToEngine(utf8);
    return storeResult(argGetVariable, text.c_str()) != 0 && stopFlag.load() ? -1 : 0;
}
