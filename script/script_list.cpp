// mvt_list.mbn: u32 script count S at 8, then S records of u32 script number (below
// S), u32 name length L, L name bytes (the source file name), 16 bytes not read and
// a u32 per-script value. Names are copied (zero-terminated) into a table by script
// number; the values stay in record order.
#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "engine/scheduler.h"
#include "formats/script_file_layout.h"
#include "script/compiled_file.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"

uint32_t scriptCount = 0;

namespace {

char** scriptNames = nullptr;     // by script number; null when no record names it
uint32_t* scriptValues = nullptr; // by record
bool listLoaded = false;

// Framing of reports: the current task's source file and line while an instruction runs.
bool currentScriptLocation(const char** file, int* line)
{
    if (!listLoaded || !currentTask || !currentTask->lines)
        return false;
    *file = scriptSourceName(currentTask->scriptNo);
    *line = scriptSourceLine(*currentTask, currentPc);
    return true;
}

}  // namespace

int parseScriptList(uint8_t* data, size_t size, const char* fileName)
{
    resetLoadedScripts();  // their table has one entry per listed script
    resetScriptList();
    ByteReader r{data, size};
    r.skip(scriptListCountOffset);
    uint32_t count = r.u32();
    if (r.failed || size_t(count) > (size - r.pos) / scriptListRecordFixedSize) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }
    scriptNames = static_cast<char**>(std::calloc(count ? count : 1, sizeof(char*)));
    scriptValues = static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t)));
    if (!scriptNames || !scriptValues) {
        std::free(data);
        resetScriptList();
        reportPlain(100010, 1);
        return -1;
    }
    scriptCount = count;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t number = r.u32();
        uint32_t length = r.u32();
        const uint8_t* name = r.take(length);
        r.skip(scriptListRecordUnreadSize);
        uint32_t value = r.u32();
        if (r.failed) {
            std::free(data);
            resetScriptList();
            return rejectCompiledFile(fileName);
        }
        // A number equal to the count would index one past the table.
        if (number >= count) {
            std::free(data);
            resetScriptList();
            reportPlain(901030, 1);
            return -1;
        }
        char* copy = static_cast<char*>(std::malloc(size_t(length) + 1));
        if (!copy) {
            std::free(data);
            resetScriptList();
            reportPlain(100010, 1);
            return -1;
        }
        std::memcpy(copy, name, length);
        copy[length] = 0;
        std::free(scriptNames[number]);
        scriptNames[number] = copy;
        scriptValues[k] = value;
    }
    std::free(data);
    listLoaded = true;
    reportLocationProvider = currentScriptLocation;
    return 0;
}

int loadScriptList()
{
    constexpr const char* name = "mvbin\\mvt_list.mbn";
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(name, &data, &size))
        return -1;
    return parseScriptList(data, size, name);
}

const char* scriptSourceName(uint32_t n)
{
    return n < scriptCount && scriptNames[n] ? scriptNames[n] : "";
}

uint32_t scriptListValue(uint32_t k) { return k < scriptCount ? scriptValues[k] : 0; }

void resetScriptList()
{
    if (scriptNames)
        for (uint32_t k = 0; k < scriptCount; ++k)
            std::free(scriptNames[k]);
    std::free(scriptNames);
    std::free(scriptValues);
    scriptNames = nullptr;
    scriptValues = nullptr;
    scriptCount = 0;
    listLoaded = false;
    if (reportLocationProvider == currentScriptLocation)
        reportLocationProvider = nullptr;
}
