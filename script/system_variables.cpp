#include "script/system_variables.h"

#include <cstring>

#include "engine/object_tree.h"
#include "engine/scheduler.h"
#include "formats/script_file_layout.h"
#include "platform/clock.h"
#include "script/variables.h"

namespace {

char textValue[4096];

constexpr uint32_t highestSystemVariable = 999;
constexpr uint32_t firstUnusedSystemVariable = 548;  // 548 and above read as 0

// An indirect element: high word the variable number, low word the element.
VariableRecord* indirectTarget(int64_t element, int64_t& inner)
{
    uint64_t packed = uint64_t(element);
    inner = int64_t(packed & 0xFFFFFFFFu);
    VariableRecord* v = findUserVariable(uint32_t(packed >> 32));
    return v && inner < v->elementCount ? v : nullptr;
}

const char* setText(const char* text)
{
    std::strncpy(textValue, text, sizeof textValue - 1);
    textValue[sizeof textValue - 1] = 0;
    return textValue;
}

}  // namespace

uint8_t systemVariableType(uint32_t n)
{
    switch (n) {
    case 12: case 14: case 52: case 55: case 62: case 69:
    case 103: case 104: case 105: case 106: case 107:
    case 122: case 123: case 125: case 127: case 128: case 129: case 130: case 131:
        return valueTypeText;
    // 51 and 54 are documented reals; 61 and 68 are the real members of the
    // returned-value (60-62) and task-register (67-69) triples.
    case 51: case 54: case 61: case 68:
        return valueTypeReal;
    default:
        return valueTypeInteger;
    }
}

int64_t systemVariableInteger(uint32_t n, int64_t element)
{
    if (n >= firstUnusedSystemVariable)
        return 0;
    switch (n) {
    case 1: return element == 0 ? int64_t(clockMillis()) : 0;
    case 11: return debugMode;
    case 49: return int64_t(highestSystemVariable);
    case 50: {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (!v)
            return 0;
        if (v->valueType == valueTypeInteger)
            return v->integers[inner];
        return v->valueType == valueTypeReal ? truncateToInteger(v->reals[inner]) : 0;
    }
    case 108: return compiledFormatVersion;
    case 109: return int64_t(frameCount);
    case 110: return int64_t(passCount);
    case 124: return variableSecondCount;
    default: return 0;
    }
}

double systemVariableReal(uint32_t n, int64_t element)
{
    if (n == 51) {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (!v)
            return 0;
        if (v->valueType == valueTypeReal)
            return v->reals[inner];
        return v->valueType == valueTypeInteger ? double(v->integers[inner]) : 0;
    }
    return double(systemVariableInteger(n, element));
}

const char* systemVariableText(uint32_t n, int64_t element)
{
    switch (n) {
    case 52: {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        return setText(v && v->valueType == valueTypeText ? v->texts[inner] : "");
    }
    case 125:
        return setText(currentNode && currentNode->name ? currentNode->name : "");
    case 127: {
        // The single character whose code is the element: a double-byte code gives
        // its lead and trail bytes.
        uint32_t code = uint32_t(element) & 0xFFFF;
        if (code > 0xFF) {
            textValue[0] = char(code >> 8);
            textValue[1] = char(code & 0xFF);
            textValue[2] = 0;
        } else {
            textValue[0] = char(code);
            textValue[1] = 0;
        }
        return textValue;
    }
    default:
        return setText("");
    }
}
