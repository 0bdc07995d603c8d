/*
 * Reads a compiled file whole, either from a plugged-in source or through the engine's lookup and
 * loader, and turns the lookup's failure codes 0, -1 and -2 into their fatal reports.
 * fetchCompiledFile clears both outputs before either path runs.
 */
#include "script/compiled_file.h"

#include "engine/report.h"
#include "resource/file_request.h"

CompiledFileSource compiledFileSource = nullptr;

namespace {

constexpr int msgNotFound = 104060;
constexpr int msgUnreadable = 104010;
constexpr int msgPackUnopenable = 901040;

// The title's file through the engine's lookup (caches, compiler link, packs, loose
// files in the title's order).
int fetchTitleFile(const char* name, uint8_t** data, size_t* size)
{
    char canonical[260];
    if (canonicalName(name, canonical, sizeof canonical)) {
        report(msgUnreadable, 1, {name});
        return -1;
    }
    FileRequest request;
    int found = locateFile(request, canonical, false);
    // Only a positive result means found; a negative code other than -1 and -2 returns -1 with no
    // report here.
    if (found <= 0) {
        switch (found) {
        case 0: report(msgNotFound, 1, {name}); break;
        case -1: report(msgUnreadable, 1, {name}); break;
        case -2: report(msgPackUnopenable, 1, {name}); break;
        default: break;  // the lookup has said what went wrong
        }
        return -1;
    }
    // A failed load also returns -1 without a report from this function.
    if (loadFile(request, name))
        return -1;
    *data = request.data;
    *size = request.size;
    return 0;
}

}  // namespace

int fetchCompiledFile(const char* name, uint8_t** data, size_t* size)
{
    *data = nullptr;
    *size = 0;
    // A plugged-in source replaces the whole lookup, its reports included.
    if (compiledFileSource)
        return compiledFileSource(name, data, size);
    return fetchTitleFile(name, data, size);
}

int rejectCompiledFile(const char* name)
{
    report(msgUnreadable, 1, {name});
    return -1;
}
