// The array command: string operations on one element, resizing, inserting and
// deleting elements of one-dimensional arrays, the reset of global variables, and
// copying between two variables. Each operation runs when its argument is present,
// in a fixed order.
#include <cstring>

#include "engine/message_box.h"
#include "engine/report.h"
#include "formats/expression_code.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "script/arguments.h"
#include "script/system_variables.h"
#include "script/variable_commands.h"
#include "script/variables.h"

namespace {

constexpr int argVariable = argOf(slotArray, "variable"), argSecond = argOf(slotArray, "second"),
              argRemove = argOf(slotArray, "remove"), argSubstring = argOf(slotArray, "substring"),
              argPosition = argOf(slotArray, "position"), argCount_ = argOf(slotArray, "count"),
              argUpper = argOf(slotArray, "upper"), argUpperWide = argOf(slotArray, "upperWide"),
              argLower = argOf(slotArray, "lower"), argLowerWide = argOf(slotArray, "lowerWide"),
              argToWide = argOf(slotArray, "toWide"), argResize = argOf(slotArray, "resize"),
              argInsert = argOf(slotArray, "insert"), argErase = argOf(slotArray, "erase"),
              argReset = argOf(slotArray, "reset"), argResetFirst = argOf(slotArray, "resetInt1");
// The reset flags follow one another: four integer kinds, four real, four text.
static_assert(argOf(slotArray, "resetText4") == argResetFirst + 11);

constexpr int msgIncompatible = 108200;
constexpr int msgNotText = 108220;
constexpr int msgSubstringPosition = 120010;
constexpr int msgSubstringCount = 120020;
constexpr int msgRemovePosition = 120110;
constexpr int msgRemoveCount = 120120;

char work[exprTextCapacity];
char scratch[exprTextCapacity];

// Byte offset of character index `chars` (0-based) in text, or -1 when the text has
// fewer characters.
int64_t byteOfCharacter(const char* text, size_t length, int64_t chars)
{
    size_t i = 0;
    for (int64_t c = 0; c < chars; ++c) {
        if (i >= length)
            return -1;
        i += sjisCharLength(text, i, length);
    }
    return int64_t(i);
}

// The character range [first, first + count) of the work text as byte offsets; the
// positions are 1-based (0 also means the first). 0, or -1 after reporting.
int characterRange(size_t length, int64_t position, int64_t count, int msgPosition, int msgCount, size_t& from,
                   size_t& to)
{
    int64_t first = position > 1 ? position - 1 : 0;
    int64_t start = byteOfCharacter(work, length, first);
    if (start < 0 || (size_t(start) >= length && first > 0)) {
        reportAtPlain(msgPosition, 1);
        return -1;
    }
    int64_t end = count > 0 ? byteOfCharacter(work + start, length - size_t(start), count) : 0;
    if (end < 0) {
        reportAtPlain(msgCount, 1);
        return -1;
    }
    from = size_t(start);
    to = size_t(start + end);
    return 0;
}

// CP932 full-width forms of the printable ASCII characters 0x20-0x7E.
constexpr uint16_t wideForms[95] = {
    0x8140, 0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B,
    0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256,
    0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262,
    0x8263, 0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E,
    0x826F, 0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x815F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287,
    0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293,
    0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};

// Rewrites the work text into scratch with every ASCII character widened; a text
// that would not fit keeps its unwidened tail.
size_t toWide(size_t length)
{
    size_t out = 0;
    for (size_t i = 0; i < length;) {
        size_t n = sjisCharLength(work, i, length);
        uint8_t c = uint8_t(work[i]);
        if (n == 1 && c >= 0x20 && c <= 0x7E && out + 2 <= exprTextCapacity - 1) {
            scratch[out++] = char(wideForms[c - 0x20] >> 8);
            scratch[out++] = char(wideForms[c - 0x20] & 0xFF);
        } else if (out + n <= exprTextCapacity - 1) {
            std::memcpy(scratch + out, work + i, n);
            out += n;
        } else {
            break;
        }
        i += n;
    }
    std::memcpy(work, scratch, out);
    return out;
}

// Case changes by character: a trail byte is never taken for a letter.
void changeCase(size_t length, bool upper, bool wide)
{
    for (size_t i = 0; i < length;) {
        size_t n = sjisCharLength(work, i, length);
        uint8_t c = uint8_t(work[i]);
        if (n == 1) {
            if (upper && c >= 'a' && c <= 'z')
                work[i] = char(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                work[i] = char(c - 'A' + 'a');
        } else if (wide && c == 0x82) {
            uint8_t t = uint8_t(work[i + 1]);
            if (upper && t >= 0x81 && t <= 0x9A)
                work[i + 1] = char(t - 0x21);
            else if (!upper && t >= 0x60 && t <= 0x79)
                work[i + 1] = char(t + 0x21);
        }
        i += n;
    }
}

bool anyStringOperation()
{
    for (int id : {argRemove, argSubstring, argUpper, argUpperWide, argLower, argLowerWide, argToWide})
        if (argGiven(id))
            return true;
    return false;
}

int stringOperations()
{
    uint32_t source = argReference(argVariable).variable;
    int64_t sourceElement = argReference(argVariable).element;
    uint32_t dest = argGiven(argSecond) ? argReference(argSecond).variable : source;
    int64_t destElement = argGiven(argSecond) ? argReference(argSecond).element : sourceElement;
    const VariableRecord* s = findUserVariable(source);
    const VariableRecord* d = findUserVariable(dest);
    if (!s || !d || s->valueType != valueTypeText || d->valueType != valueTypeText) {
        reportAtPlain(msgNotText, 1);
        return -1;
    }
    const char* text = getStringElement(source, sourceElement);
    if (!text)
        return 0;
    size_t length = std::strlen(text);
    if (length > exprTextCapacity - 1)
        length = exprTextCapacity - 1;
    std::memcpy(work, text, length);
    int64_t position = argGiven(argPosition) ? argInteger(argPosition) : 0;
    int64_t count = argGiven(argCount_) ? argInteger(argCount_) : 0;
    size_t from = 0;
    size_t to = 0;
    if (argGiven(argSubstring)) {
        if (characterRange(length, position, count, msgSubstringPosition, msgSubstringCount, from, to))
            return -1;
        std::memmove(work, work + from, to - from);
        length = to - from;
    }
    if (argGiven(argRemove)) {
        if (characterRange(length, position, count, msgRemovePosition, msgRemoveCount, from, to))
            return -1;
        std::memmove(work + from, work + to, length - to);
        length -= to - from;
    }
    if (argGiven(argToWide))
        length = toWide(length);
    if (argGiven(argUpper))
        changeCase(length, true, false);
    if (argGiven(argUpperWide))
        changeCase(length, true, true);
    if (argGiven(argLower))
        changeCase(length, false, false);
    if (argGiven(argLowerWide))
        changeCase(length, false, true);
    return setStringElementBytes(dest, destElement, work, length) < 0 ? -1 : 0;
}

bool oneDimensional(const VariableRecord& v) { return v.dimensionCount <= 1; }

// Moves the elements after index i of one array of `last + 1` one place towards the
// end (insert) or moves them onto index i (erase).
template <typename Element>
void shiftOne(Element* elements, int64_t i, int64_t last, bool insert)
{
    if (insert)
        std::memmove(elements + i + 1, elements + i, size_t(last - i) * sizeof(Element));
    else
        std::memmove(elements + i, elements + i + 1, size_t(last - i) * sizeof(Element));
}

// Moves elements of a one-dimensional array by one place: towards the end from
// index i (insert) or towards the start onto index i (erase); the freed place gets
// the type's empty value.
void shiftElements(VariableRecord& v, int64_t i, bool insert)
{
    int64_t last = v.elementCount - 1;
    if (i < 0 || i > last)
        return;
    int64_t emptyAt = insert ? i : last;
    switch (v.valueType) {
    case valueTypeInteger:
        shiftOne(v.integers, i, last, insert);
        v.integers[emptyAt] = 0;
        break;
    case valueTypeReal:
        shiftOne(v.reals, i, last, insert);
        v.reals[emptyAt] = 0;
        break;
    default: {
        // Texts move with their buffers: the one pushed off the end is reused.
        int64_t dropped = insert ? last : i;
        char* buffer = v.texts[dropped];
        uint32_t capacity = v.capacities[dropped];
        shiftOne(v.texts, i, last, insert);
        shiftOne(v.capacities, i, last, insert);
        v.texts[emptyAt] = buffer;
        v.capacities[emptyAt] = capacity;
        buffer[0] = 0;
        break;
    }
    }
}

// Copies every element of one variable into another of the same value type, or
// converts between integers and reals; the destination takes the source's shape.
int copyVariable(uint32_t from, uint32_t to)
{
    const VariableRecord* s = findUserVariable(from);
    VariableRecord* d = findUserVariable(to);
    if (!s || !d || from == to)
        return 0;
    bool textS = s->valueType == valueTypeText;
    bool textD = d->valueType == valueTypeText;
    if (textS != textD) {
        reportAtPlain(msgIncompatible, 1);
        return -1;
    }
    d->dimensionCount = s->dimensionCount;
    std::memcpy(d->dimensions, s->dimensions, sizeof d->dimensions);
    int result = 0;
    switch (d->valueType) {
    case valueTypeInteger: result = createIntegerVariable(to, 0); break;
    case valueTypeReal: result = createRealVariable(to, 0.0); break;
    default: result = createStringVariable(to, ""); break;
    }
    if (result)
        return -1;
    for (int64_t i = 0; i < s->elementCount; ++i) {
        switch (s->valueType) {
        case valueTypeInteger: setNumberElement(to, i, s->integers[i]); break;
        case valueTypeReal: setRealElement(to, i, s->reals[i]); break;
        default:
            if (setStringElement(to, i, s->texts[i]) && d->valueType != valueTypeText)
                return -1;
            break;
        }
    }
    return 0;
}

}  // namespace

int cmdArray()
{
    if (evaluateArguments(slotArray))
        return -1;
    if (!argGiven(argVariable))
        return 0;
    const uint32_t n = argReference(argVariable).variable;
    bool stringDone = false;
    if (anyStringOperation()) {
        if (stringOperations())
            return -1;
        stringDone = true;
    }
    VariableRecord* v = findUserVariable(n);
    if (argGiven(argResize) && v) {
        if (!oneDimensional(*v)) {
            showMessageBox(nullptr, "配列サイズを変更しようとしましたが、この変数は１次元配列ではありません。");
            return -1;
        }
        int64_t count = argCombined(argResize, v->elementCount);
        if (count < 1 || count > maxVariableElements) {
            showMessageBox(nullptr, "変更後の配列サイズが不正です。");
            return -1;
        }
        if (count != v->elementCount && resizeArray(n, count))
            return -1;
    }
    if (argGiven(argInsert) && v) {
        if (!oneDimensional(*v)) {
            showMessageBox(nullptr, "配列挿入処理をしようとしましたが、この変数は１次元配列ではありません。");
            return -1;
        }
        shiftElements(*v, argInteger(argInsert), true);
    }
    if (argGiven(argErase) && v) {
        if (!oneDimensional(*v)) {
            showMessageBox(nullptr, "配列削除処理をしようとしましたが、この変数は１次元配列ではありません。");
            return -1;
        }
        shiftElements(*v, argInteger(argErase), false);
    }
    if (argGiven(argReset)) {
        bool flags[3][4] = {};
        for (int k = 0; k < 12; ++k)
            flags[k / 4][k % 4] = argGiven(argResetFirst + k) && argInteger(argResetFirst + k) != 0;
        if (resetGlobalVariables(flags))
            return -1;
    }
    if (argGiven(argSecond) && !argGiven(argCount_) && !stringDone)
        return copyVariable(n, argReference(argSecond).variable) < 0 ? -1 : 0;
    return 0;
}
