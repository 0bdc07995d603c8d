#include "script/compiled_file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "platform/hostfs.h"

CompiledFileSource compiledFileSource = nullptr;

namespace {

constexpr int msgNotFound = 104060;
constexpr int msgUnreadable = 104010;

// TEMPORARY until the file lookup of the resource subsystem lands: reads the loose
// file below the application folder. Packs are not consulted.
int fetchLooseFile(const char* name, uint8_t** data, size_t* size)
{
    std::string path;
    if (hostMapPath(applicationFolder, name, path) != hostOk || !hostIsFile(path)) {
        report(msgNotFound, 1, {name});
        return -1;
    }
    std::vector<uint8_t> bytes;
    if (hostReadFile(path, bytes) != hostOk) {
        report(msgUnreadable, 1, {name});
        return -1;
    }
    auto* copy = static_cast<uint8_t*>(std::malloc(bytes.size() ? bytes.size() : 1));
    if (!copy) {
        reportPlain(100010, 1);
        return -1;
    }
    if (!bytes.empty())
        std::memcpy(copy, bytes.data(), bytes.size());
    *data = copy;
    *size = bytes.size();
    return 0;
}

}  // namespace

int fetchCompiledFile(const char* name, uint8_t** data, size_t* size)
{
    *data = nullptr;
    *size = 0;
    if (compiledFileSource)
        return compiledFileSource(name, data, size);
    return fetchLooseFile(name, data, size);
}

int rejectCompiledFile(const char* name)
{
    report(msgUnreadable, 1, {name});
    return -1;
}
