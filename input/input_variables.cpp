// Input's system variables: 147+i hold and 281+i press counter of key number i (0-7:
// codes 0-7; 8-124: the scanned keys in order; 125-128 read 0); 276[36j+k] and
// 410[36j+k] hold and press counters of pad j, input k; 277-280[w] pointer x, y and
// the outside-picture and outside-window flags of window w; 411-414[j] pad x, y,
// buttons and present flag. A write sets a counter (a script may consume a press)
// and counting goes on from the new value; elements out of range read 0 and ignore
// writes.
#include "input/input_tables.h"

#include "input/input_state.h"

namespace {

constexpr uint32_t holdFirst = 147, pressFirst = 281;
constexpr uint32_t padHold = 276, padPresses = 410;

// The counter a number and element name, or null.
int64_t* counterOf(uint32_t n, int64_t element)
{
    InputState& s = inputState;
    if (n == padHold || n == padPresses) {
        if (element < 0 || element >= int64_t(inputPadCount) * inputPadInputs)
            return nullptr;
        int code = inputPadFirstCode + int(element);
        return n == padHold ? &s.hold[code] : &s.presses[code];
    }
    bool hold = n < padHold;
    int code = inputCodeOfKeyIndex(int(n - (hold ? holdFirst : pressFirst)));
    if (code < 0)
        return nullptr;
    return hold ? &s.hold[code] : &s.presses[code];
}

int64_t counterValue(uint32_t n, int64_t element)
{
    const int64_t* c = counterOf(n, element);
    return c ? *c : 0;
}

int setCounter(uint32_t n, int64_t element, uint8_t op, int64_t value)
{
    if (int64_t* c = counterOf(n, element))
        *c = integerOperation(op, *c, value);
    return 0;
}

int64_t windowValue(uint32_t n, int64_t w)
{
    if (w < 0 || w >= inputWindowCount)
        return 0;
    const InputState& s = inputState;
    switch (n) {
    case 277: return s.mouseX[w];
    case 278: return s.mouseY[w];
    case 279: return s.outsidePicture[w];
    default: return s.outsideWindow[w];  // 280
    }
}

int64_t padValue(uint32_t n, int64_t j)
{
    if (j < 0 || j >= inputPadCount)
        return 0;
    const InputState& s = inputState;
    switch (n) {
    case 411: return s.pads[j].x;
    case 412: return s.pads[j].y;
    case 413: return s.pads[j].buttons;
    default: return s.padPresent[j];  // 414
    }
}

constexpr SystemVariableRow counterRow(uint16_t first, uint16_t last)
{
    return {first, last, counterValue, nullptr, nullptr, setCounter, nullptr, nullptr};
}

constexpr SystemVariableRow rows[] = {
    counterRow(147, 276),
    {277, 280, windowValue, nullptr, nullptr, nullptr, nullptr, nullptr},
    counterRow(281, 410),
    {411, 414, padValue, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

std::span<const SystemVariableRow> inputVariableRows() { return rows; }
