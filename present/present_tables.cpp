#include "present/present_tables.h"

#include <atomic>
#include <cstdint>

#include "engine/report.h"
#include "present/window_command_handlers.h"
#include "present/window_record.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdFrameRate),
    BIND(cmdWindowSet),
    BIND(cmdWindowHide),
    BIND(cmdWindowGet),
    BIND(cmdTrayIcon),
};

// The values the window procedure leaves for the scripts, which scripts read and
// clear: 117 the last menu command, 118 the last key code, 119 and 120 the window
// number + 1 of the last maximize and minimize requests, 132 that of the last
// title-bar double-click, 144 the close request.
std::atomic<int32_t>& windowValueOf(uint32_t n)
{
    switch (n) {
    case 117: return windowScriptValues.lastMenuCommand;
    case 118: return windowScriptValues.lastKeyCode;
    case 119: return windowScriptValues.maximizeRequest;
    case 120: return windowScriptValues.minimizeRequest;
    case 132: return windowScriptValues.doubleClickRequest;
    default: return windowScriptValues.closeRequest;  // 144
    }
}

int64_t windowValue(uint32_t n, int64_t) { return windowValueOf(n).load(); }

int setWindowValue(uint32_t n, int64_t, uint8_t op, int64_t value)
{
    std::atomic<int32_t>& v = windowValueOf(n);
    v = int32_t(integerOperation(op, v.load(), value));
    return 0;
}

// 14: the name of dropped file [element]; 15: how many of them the scripts may read.
const char* droppedFileName(uint32_t, int64_t element)
{
    if (element < 0 || element >= droppedFileReadable.load()) {
        reportAtPlain(107010, 1);
        return systemVariableTextResult("");
    }
    return systemVariableTextResult(droppedFile(int(element < INT32_MAX ? element : INT32_MAX)).c_str());
}

int64_t droppedFileCountValue(uint32_t, int64_t) { return droppedFileReadable.load(); }

int setDroppedFileCount(uint32_t, int64_t, uint8_t op, int64_t value)
{
    droppedFileReadable = integerOperation(op, droppedFileReadable.load(), value);
    return 0;
}

constexpr SystemVariableRow windowValueRow(uint16_t first, uint16_t last)
{
    return {first, last, windowValue, nullptr, nullptr, setWindowValue, nullptr, nullptr};
}

constexpr SystemVariableRow rows[] = {
    {14, 14, nullptr, nullptr, droppedFileName, nullptr, nullptr, nullptr},
    {15, 15, droppedFileCountValue, nullptr, nullptr, setDroppedFileCount, nullptr, nullptr},
    windowValueRow(117, 120),
    windowValueRow(132, 132),
    windowValueRow(144, 144),
};
}  // namespace

std::span<const CommandBinding> presentCommandBindings() { return bindings; }
std::span<const SystemVariableRow> presentVariableRows() { return rows; }
