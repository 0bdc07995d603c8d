/*
 * Serves the system variables the script machine owns and routes every read and write of a system
 * variable, by number, through a table of rows. installSystemVariableRows fills rowByNumber from
 * the row sets. The systemVariable readers and assignSystem writers look a number up there and
 * call that row's function, falling back between integer and real forms. The machine's own row
 * functions read clocks, memory figures, folders, task registers and indirect user variables. They
 * keep values written by scripts in storedNumbers and deviceBlocks until resetSystemVariableStore
 * zeroes them.
 */
#include "script/system_variables.h"

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/options.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/script_file_layout.h"
#include "formats/sjis.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/textconv.h"
#include "script/compiled_config.h"
#include "script/control_flow.h"
#include "script/message_text.h"
#include "script/script_tables.h"
#include "script/variables.h"

namespace {

// Every text result of this file is written here and cut to 4096 bytes including the terminator,
// so each text read replaces the previous one and a caller must copy a result it wants to keep.
char textValue[4096];

constexpr int msgNotWritable = 101150;
constexpr int msgWrongType = 101140;
constexpr int msgIndirectType = 108230;

// Values the scripts stored into writable settings whose owners are not wired yet:
// engine settings and per-key values by number, the joystick and pointer blocks by
// element. Their initial state is 0.
constexpr uint32_t storedNumberLimit = 415;
// Indexed directly by variable number, so it must stay larger than 409, the highest number
// storedScalar accepts.
int64_t storedNumbers[storedNumberLimit];
constexpr int deviceBlockSize = 36;
int64_t deviceBlocks[10][deviceBlockSize];  // 276-280, then 410-414

// The device block of numbers 276-280 and 410-414, or -1.
int deviceBlockOf(uint32_t n)
{
    // Two runs of five numbers map onto blocks 0-9: 278 gives block 2, 410 gives block 5 and 414
    // gives block 9.
    if (n >= 276 && n <= 280)
        return int(n - 276);
    if (n >= 410 && n <= 414)
        return int(n - 410 + 5);
    return -1;
}

bool storedScalar(uint32_t n)
{
    return n == 145 || n == 146 || (n >= 147 && n <= 275) || (n >= 281 && n <= 409);
}

// An indirect element: high word the variable number, low word the element.
VariableRecord* indirectTarget(int64_t element, int64_t& inner)
{
    // The element is read as unsigned, so the shift fills with zeros: 0x0000000300000002 names
    // variable 3, element 2. The low word is masked to 32 bits, so inner is never negative and
    // only its upper bound is checked. A missing variable or an element past its count gives null.
    uint64_t packed = uint64_t(element);
    inner = int64_t(packed & 0xFFFFFFFFu);
    VariableRecord* v = findUserVariable(uint32_t(packed >> 32));
    return v && inner < v->elementCount ? v : nullptr;
}

// Cut to the buffer, never inside a double-byte character.
const char* setText(const char* text)
{
    sjisCopyCut(textValue, sizeof textValue, text);
    return textValue;
}

// A host path shown to the scripts as CP932 text.
const char* setHostPathText(const std::string& path)
{
    std::string sjis;
    // A path that cannot be converted reads as empty text.
    if (utf8ToSjis(path, sjis) != 0)
        return setText("");
    return setText(sjis.c_str());
}

// Fields of a broken-down time by element 0-7.
int64_t dateField(const std::tm& t, int millis, int64_t field)
{
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets; element 7 is the millisecond
    // part the caller passes in.
    switch (field) {
    case 0: return t.tm_year + 1900;
    case 1: return t.tm_mon + 1;
    case 2: return t.tm_mday;
    case 3: return t.tm_wday;
    case 4: return t.tm_hour;
    case 5: return t.tm_min;
    case 6: return t.tm_sec;
    case 7: return millis;
    default: return 0;
    }
}

int64_t dateTime(int64_t element)
{
    // Elements 8-15 give the same fields of startTime, so element 9 is its month and its
    // milliseconds read as 0. Elements 0-7 read the clock now, in local time. Any other element
    // reads 0.
    if (element >= 8 && element < 16)
        return dateField(startTime, 0, element - 8);
    if (element < 0 || element >= 8)
        return 0;
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    std::time_t seconds = now.tv_sec;
    long millis = now.tv_nsec / 1000000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return dateField(local, int(millis), element);
}

// Milliseconds on timer 1-4: a stopped timer stays at the time it was stopped.
int64_t timerMillis(int timer)
{
    // Timers 1-4 use indexes 0-3. The difference is taken as uint32_t, so a clock that wraps
    // between base and now still gives the elapsed time: base 0xFFFFFF00 and now 0x100 give 512.
    int k = timer - 1;
    uint32_t now = timeBaseRunning[k] ? clockMillis() : timeBaseStoppedAt[k];
    return int64_t(uint32_t(now - timeBases[k]));
}

// Physical memory from the host's figures: total, load percent, available.
int64_t memoryFigure(uint32_t n)
{
    // Each line of /proc/meminfo reads as key, number and rest of line; the numbers are in
    // kibibytes, hence the factor 1024. If the file cannot be read, both figures stay 0.
    std::ifstream in("/proc/meminfo");
    std::string key;
    int64_t value = 0;
    int64_t total = 0;
    int64_t available = 0;
    std::string unit;
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemTotal:")
            total = value * 1024;
        else if (key == "MemAvailable:")
            available = value * 1024;
    }
    if (n == 5)
        return total;
    if (n == 7)
        return available;
    // Number 6 gives the percent in use: total 8000 and available 2000 give 75. With no total it
    // reads 0.
    return total > 0 ? (total - available) * 100 / total : 0;
}

int64_t taskChildCount()
{
    return taskRoot ? taskRoot->childCount : 0;
}

// ---- the machine's rows ----

int64_t machineInteger(uint32_t n, int64_t element)
{
    // Control-flow variables come first, then the stored scalars and device blocks; only the
    // remaining numbers reach the switch, and a number none of them knows reads 0.
    if (controlFlowVariable(n))
        return controlFlowVariableInteger(n, element);
    if (storedScalar(n))
        return storedNumbers[n];
    if (int block = deviceBlockOf(n); block >= 0)
        return element >= 0 && element < deviceBlockSize ? deviceBlocks[block][element] : 0;
    switch (n) {
    case 0: return dateTime(element);
    case 1:
        if (element == 0)
            return int64_t(clockMillis());
        // Element 0 is the raw clock, 1-4 the timers, and anything else reads 0.
        return element >= 1 && element <= 4 ? timerMillis(int(element)) : 0;
    case 2: return windowsVersionCode;
    case 5: case 6: case 7: return memoryFigure(n);
    case 9: return workingFolderNotWritable;
    case 11: return debugMode;
    // The argument count is capped at 8.
    case 13: return int64_t(engineOptions.scriptArgs.size() < 8 ? engineOptions.scriptArgs.size() : 8);
    case 49: return int64_t(highestSystemVariable);
    case 50: {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (!v)
            return 0;
        if (v->valueType == valueTypeInteger)
            return v->integers[inner];
        // A real element is truncated and a text element reads 0.
        return v->valueType == valueTypeReal ? truncateToInteger(v->reals[inner]) : 0;
    }
    case 67:
        // An element outside the task's registers, or no current task, reads 0.
        return currentTask && element >= 0 && element < taskRegisterCount ? currentTask->intRegs[element] : 0;
    case 108: return compiledFormatVersion;
    case 109: return int64_t(frameCount);
    case 110: return int64_t(passCount);
    case 111: return timerMillis(1);
    case 114: return systemFacts.colourDepth;
    case 115: return systemFacts.desktopWidth;
    case 116: return systemFacts.desktopHeight;
    case 124: return variableSecondCount;
    case 126: return taskChildCount();
    default: return 0;
    }
}

double machineReal(uint32_t n, int64_t element)
{
    if (controlFlowVariable(n))
        return controlFlowVariableReal(n, element);
    // 51 reads an indirect element as a real: an integer element is converted and a text element
    // reads 0.
    if (n == 51) {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (!v)
            return 0;
        if (v->valueType == valueTypeReal)
            return v->reals[inner];
        return v->valueType == valueTypeInteger ? double(v->integers[inner]) : 0;
    }
    if (n == 68)
        return currentTask && element >= 0 && element < taskRegisterCount ? currentTask->realRegs[element] : 0;
    // Any other number reads its integer value, converted.
    return double(machineInteger(n, element));
}

const char* machineText(uint32_t n, int64_t element)
{
    if (controlFlowVariable(n))
        return setText(controlFlowVariableText(n, element));
    switch (n) {
    case 12:
        // An element outside the argument slots reads as empty text.
        return setText(element >= 0 && element < argSlotCount ? argSlots[element].c_str() : "");
    case 52: {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        return setText(v && v->valueType == valueTypeText ? v->texts[inner] : "");
    }
    case 69: {
        const char* reg = currentTask && element >= 0 && element < taskRegisterCount ? currentTask->strRegs[element] : nullptr;
        return setText(reg ? reg : "");
    }
    case 103: return setHostPathText(applicationFolder);
    case 104: return setHostPathText(workingFolder);
    case 106: return setHostPathText(dataFolder());
    case 107: return setHostPathText(documentsFolder());
    case 122: return setText(messageTextView());
    case 123: return setText(messageCodesView());
    case 125:
        return setText(currentNode && currentNode->name ? currentNode->name : "");
    case 127: {
        // The single character whose code is the element: a double-byte code gives
        // its lead and trail bytes.
        uint32_t code = uint32_t(element) & 0xFFFF;
        // Only the low 16 bits count: 0x1234 gives the two bytes 0x12 and 0x34, 0x10041 gives the
        // single byte 0x41, and 0 gives empty text. The bytes are written directly, not through
        // setText.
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
    case 128: return setText(layerGroupPath);
    case 129: return setText(soundGroupPath);
    case 130: return setText(taskGroupPath);
    case 131: return setText(menuGroupPath);
    default:
        return setText("");
    }
}

}  // namespace

// Applies op to current: 0 replaces, 1-3 add, subtract and multiply, 4-5 divide and take the
// remainder, 6-8 and, or and xor; any other op leaves current. Add, subtract and multiply run on
// uint64_t so overflow wraps instead of being undefined: INT64_MAX + 1 gives INT64_MIN.
int64_t integerOperation(uint8_t op, int64_t current, int64_t value)
{
    uint64_t a = uint64_t(current);
    uint64_t b = uint64_t(value);
    switch (op) {
    case 0: return value;
    case 1: return int64_t(a + b);
    case 2: return int64_t(a - b);
    case 3: return int64_t(a * b);
    case 4:
        // Division by 0 keeps current; division by -1 is a negation done on unsigned values.
        if (value == 0)
            return current;
        return value == -1 ? int64_t(0 - a) : current / value;  // INT64_MIN / -1 wraps
    case 5:
        // A remainder by 0 keeps current; a remainder by -1 is always 0 and is answered directly,
        // since INT64_MIN % -1 is undefined in C++.
        if (value == 0 || value == -1)
            return value == 0 ? current : 0;
        return current % value;
    case 6: return current & value;
    case 7: return current | value;
    case 8: return current ^ value;
    default: return current;
    }
}

double realOperation(uint8_t op, double current, double value)
{
    switch (op) {
    case 0: return value;
    case 1: return current + value;
    case 2: return current - value;
    case 3: return current * value;
    // Division by 0 keeps current, as for integers.
    case 4: return value == 0 ? current : current / value;
    case 5: case 6: case 7: case 8: {
        // Ops 5-8 truncate both operands and use the integer rules. A remainder by a divisor that
        // truncates to 0 keeps current with its fraction: current 7.5 and value 0.4 give 7.5,
        // while op 6 with the same values gives 7 & 0 = 0.
        int64_t divisor = truncateToInteger(value);
        if (op == 5 && divisor == 0)
            return current;
        return double(integerOperation(op, truncateToInteger(current), divisor));
    }
    default: return current;
    }
}

namespace {

int assignRealByType(uint32_t n, int64_t element, uint8_t op, double value)
{
    // A real stored into a writable integer-typed variable is truncated and assigned as an
    // integer. Otherwise the report is the wrong-type message if the variable is writable and the
    // not-writable message if it is not.
    if (systemVariableType(n) == valueTypeInteger && systemVariableWritable(n))
        return assignSystemInteger(n, element, op, truncateToInteger(value));
    reportAtPlain(systemVariableWritable(n) ? msgWrongType : msgNotWritable, 1);
    return -1;
}

int machineSetInteger(uint32_t n, int64_t element, uint8_t op, int64_t value)
{
    // Stored scalars and device blocks accept any op; a device element outside 0-35 is ignored,
    // yet the call still succeeds.
    if (storedScalar(n)) {
        storedNumbers[n] = integerOperation(op, storedNumbers[n], value);
        return 0;
    }
    if (int block = deviceBlockOf(n); block >= 0) {
        if (element >= 0 && element < deviceBlockSize)
            deviceBlocks[block][element] = integerOperation(op, deviceBlocks[block][element], value);
        return 0;
    }
    // An indirect integer target must hold integers; an element that names no variable, or lies
    // past its count, is ignored with success.
    if (n == 50) {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (v && v->valueType != valueTypeInteger) {
            reportAtPlain(msgIndirectType, 1);
            return -1;
        }
        if (v)
            v->integers[inner] = integerOperation(op, v->integers[inner], value);
        return 0;
    }
    if (n == 53)
        return setPassedInteger(element, op, value);
    // Integers stored into 51 and 54 go through the real path, converted.
    if (n == 51 || n == 54)
        return assignSystemReal(n, element, op, double(value));
    // Any other machine number cannot take an integer.
    reportAtPlain(msgNotWritable, 1);
    return -1;
}

int machineSetReal(uint32_t n, int64_t element, uint8_t op, double value)
{
    // An indirect real target must hold reals; a missing variable or element is ignored with
    // success.
    if (n == 51) {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (v && v->valueType != valueTypeReal) {
            reportAtPlain(msgIndirectType, 1);
            return -1;
        }
        if (v)
            v->reals[inner] = realOperation(op, v->reals[inner], value);
        return 0;
    }
    if (n == 54)
        return setPassedReal(element, op, value);
    // Other numbers go by their declared type, so a writable integer-typed variable takes the
    // truncated value.
    return assignRealByType(n, element, op, value);
}

// op goes unused; assignSystemText rejects any op other than 0 before a row's text setter is
// reached.
int machineSetText(uint32_t n, int64_t element, uint8_t, const char* text)
{
    switch (n) {
    case 52: {
        int64_t inner = 0;
        VariableRecord* v = indirectTarget(element, inner);
        if (v && v->valueType != valueTypeText) {
            reportAtPlain(msgIndirectType, 1);
            return -1;
        }
        // The high word of the element goes as the variable number together with the inner
        // element, and a failure there becomes -1.
        if (v)
            return setStringElement(uint32_t(uint64_t(element) >> 32), inner, text) < 0 ? -1 : 0;
        return 0;
    }
    case 122: setMessageTextFrom(text); return 0;
    case 123: setMessageCodesFrom(text); return 0;
    // 128 and 131 copy the text, cut at a character boundary, into the layer or the menu group
    // path.
    case 128: case 131: {
        char* path = n == 128 ? layerGroupPath : menuGroupPath;
        sjisCopyCut(path, sizeof layerGroupPath, text);
        return 0;
    }
    // Any other number, the read-only texts included, reports the wrong-type message.
    default:
        reportAtPlain(msgWrongType, 1);
        return -1;
    }
}

// The machine's numbers: the dropped files (14, 15) and the window values (117-120,
// 132, 144) are the presentation's; the save folder (105, 112) and the configuration's
// script flag (121) are persistence's.
constexpr SystemVariableRow machineRow(uint16_t first, uint16_t last)
{
    return {first, last, machineInteger, machineReal, machineText, machineSetInteger, machineSetReal, machineSetText};
}
// Each row hands a range of numbers to the same six functions, which switch on the number. Ranges
// must not overlap those of any other set, or installSystemVariableRows fails.
constexpr SystemVariableRow machineRows[] = {
    machineRow(0, 2), machineRow(5, 13), machineRow(16, 104), machineRow(106, 111), machineRow(114, 116),
    machineRow(122, 131), machineRow(145, 146),
};

// Filled by installSystemVariableRows; a null entry means no row serves that number.
const SystemVariableRow* rowByNumber[systemVariableLimit];

}  // namespace

std::span<const SystemVariableRow> scriptVariableRows() { return machineRows; }

int installSystemVariableRows(std::span<const SystemVariableRowSet> sets)
{
    // Builds into a local table and copies it over only on success, so a bad set leaves the
    // previous table in place. A row whose first is after its last, that reaches
    // systemVariableLimit, or that overlaps a number already taken fails the whole install.
    // Entries point at the rows themselves, so the sets must outlive the table.
    const SystemVariableRow* table[systemVariableLimit] = {};
    for (const SystemVariableRowSet& set : sets) {
        for (const SystemVariableRow& row : set) {
            if (row.first > row.last || row.last >= systemVariableLimit)
                return -1;
            for (uint32_t n = row.first; n <= row.last; ++n) {
                if (table[n])
                    return -1;
                table[n] = &row;
            }
        }
    }
    std::memcpy(rowByNumber, table, sizeof table);
    return 0;
}

const SystemVariableRow* systemVariableRow(uint32_t n) { return n < systemVariableLimit ? rowByNumber[n] : nullptr; }

// Lets rows of other sets return text through the same buffer and the same cut.
const char* systemVariableTextResult(const char* text) { return setText(text); }

int64_t systemVariableInteger(uint32_t n, int64_t element)
{
    // A number without a row, or whose row has no integer reader, reads 0.
    const SystemVariableRow* row = systemVariableRow(n);
    return row && row->integer ? row->integer(n, element) : 0;
}

double systemVariableReal(uint32_t n, int64_t element)
{
    const SystemVariableRow* row = systemVariableRow(n);
    // Without a real reader, the integer value is converted.
    return row && row->real ? row->real(n, element) : double(systemVariableInteger(n, element));
}

const char* systemVariableText(uint32_t n, int64_t element)
{
    const SystemVariableRow* row = systemVariableRow(n);
    // Without a text reader, the result is empty text.
    return row && row->text ? row->text(n, element) : setText("");
}

int assignSystemInteger(uint32_t n, int64_t element, uint8_t op, int64_t value)
{
    // An integer goes to the row's integer setter, or else to its real setter, converted; a row
    // with neither reports the number as not writable.
    const SystemVariableRow* row = systemVariableRow(n);
    if (row && row->setInteger)
        return row->setInteger(n, element, op, value);
    if (row && row->setReal)
        return row->setReal(n, element, op, double(value));
    reportAtPlain(msgNotWritable, 1);
    return -1;
}

int assignSystemReal(uint32_t n, int64_t element, uint8_t op, double value)
{
    const SystemVariableRow* row = systemVariableRow(n);
    if (row && row->setReal)
        return row->setReal(n, element, op, value);
    // Without a real setter, the value goes by the declared type and is truncated for integer
    // variables.
    return assignRealByType(n, element, op, value);
}

int assignSystemText(uint32_t n, int64_t element, uint8_t op, const char* text)
{
    // Writability is checked first, then that op is plain assignment and that the variable holds
    // text; any other op on text gives a wrong-type report.
    if (!systemVariableWritable(n)) {
        reportAtPlain(msgNotWritable, 1);
        return -1;
    }
    if (op != 0 || systemVariableType(n) != valueTypeText) {
        reportAtPlain(msgWrongType, 1);
        return -1;
    }
    const SystemVariableRow* row = systemVariableRow(n);
    if (row && row->setText)
        return row->setText(n, element, op, text);
    reportAtPlain(msgWrongType, 1);
    return -1;
}

void resetSystemVariableStore()
{
    // Returns the stored scalars and device blocks to their initial 0 and clears the message text.
    std::memset(storedNumbers, 0, sizeof storedNumbers);
    std::memset(deviceBlocks, 0, sizeof deviceBlocks);
    clearMessageText();
}
