#include "tools/system_variables.h"

#include "formats/sjis.h"

namespace {

constexpr ValueType I = ValueType::Integer;
constexpr ValueType R = ValueType::Real;
constexpr ValueType T = ValueType::Text;

constexpr SystemVariable systemVariables[] = {
    {0, "dateTime", I},            // [0..7] now: year, month, day, weekday, hour, minute, second, ms; [8..15] start
    {1, "timer", I},               // [0] clock; [1..4] timers 1-4
    {2, "windowsVersion", I},
    {3, "directXVersion", I},
    {4, "soundEnabled", I},
    {5, "totalMemory", I},
    {6, "memoryLoad", I},
    {7, "availableMemory", I},
    {9, "folderReadOnly", I},
    {11, "debugMode", I},
    {12, "commandArg", T},         // [n] command-line argument n
    {13, "commandArgCount", I},
    {14, "droppedFile", T},        // [n] dropped file name n
    {15, "droppedFileCount", I},
    {48, "loopCounter", I},        // counter of the innermost loop
    {49, "highestSystemVariable", I},
    {50, "indirectInt", I},        // [ref] element named by a reference
    {51, "indirectReal", R},
    {52, "indirectText", T},
    {53, "passedInt", I},          // [i] values passed by call
    {54, "passedReal", R},
    {55, "passedText", T},
    {56, "passedExists", I},
    {57, "passedIntExists", I},
    {58, "passedRealExists", I},
    {59, "passedTextExists", I},
    {60, "returnedInt", I},        // [i] values returned to this caller
    {61, "returnedReal", R},
    {62, "returnedText", T},
    {63, "returnedExists", I},
    {64, "returnedIntExists", I},
    {65, "returnedRealExists", I},
    {66, "returnedTextExists", I},
    {67, "taskInt", I},            // [i] task registers
    {68, "taskReal", R},
    {69, "taskText", T},
    {103, "appFolder", T},
    {104, "workFolder", T},
    {105, "saveFolder", T},
    {106, "appDataFolder", T},
    {107, "documentsFolder", T},
    {108, "formatVersion", I},
    {109, "frameCount", I},
    {110, "passCount", I},
    {111, "timer1", I},
    {113, "gpuDrawing", I},
    {114, "desktopDepth", I},
    {115, "desktopWidth", I},
    {116, "desktopHeight", I},
    {117, "menuCommand", I},       // the last menu item chosen (its command id)
    {118, "keyCode", I},           // the last key pressed (its virtual-key code)
    {119, "maximizeRequest", I},   // window number + 1 of the last maximize request
    {120, "minimizeRequest", I},   // window number + 1 of the last minimize request
    {122, "messageText", T},
    {123, "messageCodes", T},
    {124, "variableCount", I},
    {125, "taskName", T},
    {126, "taskCount", I},
    {127, "character", T},         // [code] the character with this code
    {128, "layerGroup", T},
    {129, "soundGroup", T},
    {130, "taskGroup", T},
    {131, "menuGroup", T},
    {132, "titleDoubleClick", I},  // window number + 1 of the last title-bar double-click
    {144, "closeRequest", I},      // 1 when the close box was pressed in close mode 0
};

bool sameName(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; b[i]; ++i)
        if (i >= a.size() || asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return i == a.size();
}

}  // namespace

const SystemVariable* systemVariableByName(std::string_view name)
{
    for (const SystemVariable& v : systemVariables)
        if (sameName(name, v.name))
            return &v;
    return nullptr;
}

const SystemVariable* systemVariableByNumber(uint16_t number)
{
    for (const SystemVariable& v : systemVariables)
        if (v.number == number)
            return &v;
    return nullptr;
}

ValueType systemVariableType(uint16_t number)
{
    const SystemVariable* v = systemVariableByNumber(number);
    return v ? v->type : ValueType::Integer;
}
