// The system variables (numbers 0-999) as scripts see them: one row per variable or
// run of variables with its name ($name in the script language), value type and
// whether an assignment may target it. The toolkit types expressions and checks
// assignments with it; the runtime takes its types and writable flags from it, while
// the values come from the rows each subsystem installs (script/system_variables.h).
// Numbers not in the table read as integers and are not writable.
#pragma once
#include <array>
#include <cstdint>

#include "formats/input_key_list.h"
#include "formats/script_file_layout.h"

struct SystemVariableDeclaration {
    uint16_t first;    // the run first..last
    uint16_t last;
    const char* name;  // "" for a run without names
    uint8_t type;      // VariableValueType
    bool writable;
};

constexpr uint32_t systemVariableLimit = 1000;  // numbers 0-999
constexpr uint16_t highestSystemVariable = 999;

namespace systemVariableRows {
constexpr SystemVariableDeclaration I(uint16_t n, const char* name, bool writable = false)
{
    return {n, n, name, valueTypeInteger, writable};
}
constexpr SystemVariableDeclaration R(uint16_t n, const char* name, bool writable = false)
{
    return {n, n, name, valueTypeReal, writable};
}
constexpr SystemVariableDeclaration T(uint16_t n, const char* name, bool writable = false)
{
    return {n, n, name, valueTypeText, writable};
}
constexpr bool W = true;

inline constexpr SystemVariableDeclaration table[] = {
    I(0, "dateTime"),             // [0..7] now: year, month, day, weekday, hour, minute, second, ms; [8..15] start
    I(1, "timer"),                // [0] clock; [1..4] timers 1-4
    I(2, "windowsVersion"),
    I(3, "directXVersion"),
    I(4, "soundEnabled"),
    I(5, "totalMemory"),
    I(6, "memoryLoad"),
    I(7, "availableMemory"),
    I(9, "folderReadOnly"),
    I(11, "debugMode"),
    T(12, "commandArg"),          // [n] command-line argument n
    I(13, "commandArgCount"),
    T(14, "droppedFile"),         // [n] dropped file name n
    I(15, "droppedFileCount", W),
    I(48, "loopCounter"),         // counter of the innermost loop
    I(49, "highestSystemVariable"),
    I(50, "indirectInt", W),      // [ref] element named by a reference
    R(51, "indirectReal", W),
    T(52, "indirectText", W),
    I(53, "passedInt", W),        // [i] values passed by call
    R(54, "passedReal", W),
    T(55, "passedText"),
    I(56, "passedExists"),
    I(57, "passedIntExists"),
    I(58, "passedRealExists"),
    I(59, "passedTextExists"),
    I(60, "returnedInt"),         // [i] values returned to this caller
    R(61, "returnedReal"),
    T(62, "returnedText"),
    I(63, "returnedExists"),
    I(64, "returnedIntExists"),
    I(65, "returnedRealExists"),
    I(66, "returnedTextExists"),
    I(67, "taskInt"),             // [i] task registers
    R(68, "taskReal"),
    T(69, "taskText"),
    T(103, "appFolder"),
    T(104, "workFolder"),
    T(105, "saveFolder"),
    T(106, "appDataFolder"),
    T(107, "documentsFolder"),
    I(108, "formatVersion"),
    I(109, "frameCount"),
    I(110, "passCount"),
    I(111, "timer1"),
    I(112, "saveFolderMode"),     // 0 save\ in the data folder, 1 app data, 2 documents, 3 My Games
    I(113, "gpuDrawing"),
    I(114, "desktopDepth"),
    I(115, "desktopWidth"),
    I(116, "desktopHeight"),
    I(117, "menuCommand", W),     // the last menu item chosen (its command id)
    I(118, "keyCode", W),         // the last key pressed (its virtual-key code)
    I(119, "maximizeRequest", W), // window number + 1 of the last maximize request
    I(120, "minimizeRequest", W), // window number + 1 of the last minimize request
    I(121, "configFlag"),         // the settings program's flag for scripts
    T(122, "messageText", W),
    T(123, "messageCodes", W),
    I(124, "variableCount"),
    T(125, "taskName"),
    I(126, "taskCount"),
    T(127, "character"),          // [code] the character with this code
    T(128, "layerGroup", W),
    T(129, "soundGroup"),
    T(130, "taskGroup"),
    T(131, "menuGroup", W),
    I(132, "titleDoubleClick", W), // window number + 1 of the last title-bar double-click
    I(144, "closeRequest", W),     // 1 when the close box was pressed in close mode 0
    // Engine settings.
    {145, 146, "", valueTypeInteger, true},
    // Input: hold (147+i) and press (281+i) counters of key number i; a script may
    // write a counter (to consume a press) and counting goes on from the value.
#define MOVANE_HOLD_ROW(index, code, name) I(147 + index, "hold_" #name, W),
#define MOVANE_PRESS_ROW(index, code, name) I(281 + index, "presses_" #name, W),
    MOVANE_INPUT_KEYS(MOVANE_HOLD_ROW)
    {272, 275, "", valueTypeInteger, true},  // key numbers 125-128: read 0
    I(276, "padHold", W),         // [36j+k] pad j, input k (0-3 up, down, left, right; 4-35 buttons 1-32)
    I(277, "mouseX"),             // [w] pointer in window w's picture coordinates
    I(278, "mouseY"),
    I(279, "mouseOutsidePicture"),  // [w]
    I(280, "mouseOutsideWindow"),   // [w]
    MOVANE_INPUT_KEYS(MOVANE_PRESS_ROW)
#undef MOVANE_HOLD_ROW
#undef MOVANE_PRESS_ROW
    {406, 409, "", valueTypeInteger, true},
    I(410, "padPresses", W),      // [36j+k]
    I(411, "padX"),               // [j] 0-65535, centre 32767
    I(412, "padY"),
    I(413, "padButtons"),         // [j] bit k-1: button k
    I(414, "padPresent"),         // [j]
};

constexpr std::array<uint8_t, systemVariableLimit> makeTypes()
{
    std::array<uint8_t, systemVariableLimit> types{};
    types.fill(valueTypeInteger);
    for (const SystemVariableDeclaration& row : table)
        for (uint32_t n = row.first; n <= row.last; ++n)
            types[n] = row.type;
    return types;
}

constexpr std::array<bool, systemVariableLimit> makeWritable()
{
    std::array<bool, systemVariableLimit> writable{};
    for (const SystemVariableDeclaration& row : table)
        for (uint32_t n = row.first; n <= row.last; ++n)
            writable[n] = row.writable;
    return writable;
}

// Rows are in number order and do not overlap.
constexpr bool rowsOrdered()
{
    for (size_t k = 0; k < std::size(table); ++k)
        if (table[k].first > table[k].last || table[k].last > highestSystemVariable ||
            (k > 0 && table[k].first <= table[k - 1].last))
            return false;
    return true;
}
static_assert(rowsOrdered());
}  // namespace systemVariableRows

inline constexpr const auto& systemVariableDeclarations = systemVariableRows::table;
// By number: the value type, and whether an assignment may target it.
inline constexpr std::array<uint8_t, systemVariableLimit> systemVariableTypes = systemVariableRows::makeTypes();
inline constexpr std::array<bool, systemVariableLimit> systemVariableWritableFlags = systemVariableRows::makeWritable();
