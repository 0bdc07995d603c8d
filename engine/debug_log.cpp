/*
 * Appends formatted script messages to a log file in the application folder, holding the engine
 * lock for every step. The first write after start or resetDebugLog may delete the file, then
 * writes a time-stamp banner. Each message's formatted length is added to a per-run counter; once
 * that counter reaches debugLogBudget, every write also appends a warning to the file and shows it
 * in a box. resetDebugLog restores the banner flag and clears the counter.
 */
#include "engine/debug_log.h"

#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "platform/hostfs.h"

namespace {
constexpr const char* debugLogName = "debuglog.txt";

// Cleared by the first writeDebugLog and set again only by resetDebugLog, so the banner and the
// deleteFirst step happen once per run.
bool bannerPending = true;
// The counter saturates at UINT32_MAX instead of wrapping; the banner, line feeds and warnings are
// not counted.
uint32_t bytesWritten = 0;

std::string logPath(const char* fileName)
{
    std::string path;
    // The name is mapped like every title file; a missing log is created beside the title.
    if (hostMapPathForWrite(applicationFolder, fileName, path) != hostOk)
        path = hostJoin(applicationFolder, fileName);
    return path;
}
}  // namespace

void appendLine(const char* hostPath, const char* text)
{
    // The lock is recursive, so writeDebugLog can call this while already holding it.
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    std::string line = text;
    line += '\n';
    hostAppendFile(hostPath, line.data(), line.size());
}

void deleteDebugLog()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    hostDeleteFile(logPath(debugLogName));
}

int writeDebugLog(const char* fileName, bool deleteFirst, const char* format, std::initializer_list<FormatArg> args)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    std::string path = logPath(fileName);
    char text[1024];
    if (bannerPending) {
        // deleteFirst is honoured only here, on the run's first write.
        if (deleteFirst)
            hostDeleteFile(path);
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The year is printed as two digits (tm_year % 100), and the month is shifted from 0-based
        // to 1-based.
        formatText(text, sizeof text,
                   "//----------------------------------------------------------------------------\n"
                   "//■%02d/%02d/%02d time=%02d:%02d:%02d\n"
                   "//----------------------------------------------------------------------------",
                   {local.tm_year % 100, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
        appendLine(path.c_str(), text);
        bannerPending = false;
    }
    char message[1024];
    size_t length = formatText(message, sizeof message, format, args);
    appendLine(path.c_str(), message);
    uint64_t total = uint64_t(bytesWritten) + length;
    // Summing in 64 bits first keeps the clamp correct near the 32-bit limit.
    bytesWritten = total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
    // The budget is used up once this message reaches it; from then on every write warns.
    if (total >= debugLogBudget) {
        formatText(text, sizeof text,
                   "log が 10MB を超えました。\n\nこのまま続けていくと動作が遅くなっていく可能性があります。\n\n"
                   "\t\t\t\t\t\t\t\t\t%s を削除していただくか、\n別の場所に待避させてください。",
                   {fileName});
        appendLine(path.c_str(), text);
        // The warning is passed as an argument to "%s", so a '%' in the file name is not read as a
        // format code.
        showMessageBox("", "%s", {text});
    }
    // The return value is the message's formatted length, not counting the banner or the line
    // feed.
    return int(length);
}

uint32_t debugLogBytesWritten() { return bytesWritten; }

void resetDebugLog()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    bannerPending = true;
    bytesWritten = 0;
}
