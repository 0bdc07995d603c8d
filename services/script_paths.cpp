/*
 * Maps Shift JIS script file names to host paths below the data folder, which is the current
 * title's folder when one is set and the application's otherwise. engineForm lowers a name and
 * gives it '\' separators. diskPathExisting maps it to an existing file, and diskPathForWrite also
 * builds paths whose file or folders are missing. loadScriptDataFile loads a data file and reports
 * failures, and referencedInteger reads an integer argument given as a value or a variable.
 */
#include "services/script_paths.h"

#include <cstdlib>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "script/arguments.h"
#include "script/system_variables.h"
#include "script/variables.h"

namespace {

constexpr int msgNotFound = 104060;
constexpr int msgPackUnopenable = 901040;

// Lowered, with '\' separators; false for a drive letter.
bool engineForm(const char* scriptPath, std::string& out)
{
    out.clear();
    size_t n = std::char_traits<char>::length(scriptPath);
    // A drive letter and colon is refused, unless the first byte opens a two-byte character.
    if (n >= 2 && scriptPath[1] == ':' && !sjisIsLeadByte(uint8_t(scriptPath[0])))
        return false;
    for (size_t i = 0; i < n;) {
        size_t len = sjisCharLength(scriptPath, i, n);
        // Two-byte characters are copied untouched, since a trail byte can equal '\' or an
        // uppercase letter.
        if (len == 2) {
            out.append(scriptPath + i, 2);
        } else {
            char c = scriptPath[i];
            out.push_back(c == '/' ? '\\' : asciiLower(c));
        }
        i += len;
    }
    return !out.empty();
}

}  // namespace

std::string dataFolderHost() { return currentTitleFolder.empty() ? applicationFolder : currentTitleFolder; }

int diskPathExisting(const char* scriptPath, std::string& hostPath)
{
    std::string name;
    if (!engineForm(scriptPath, name))
        return -1;
    return hostMapPath(dataFolderHost(), name, hostPath) == hostOk ? 0 : -1;
}

int diskPathForWrite(const char* scriptPath, std::string& hostPath)
{
    std::string name;
    if (!engineForm(scriptPath, name))
        return -1;
    std::string base = dataFolderHost();
    // The whole name is tried first, for when only the file itself is missing.
    if (hostMapPathForWrite(base, name, hostPath) == hostOk)
        return 0;
    // Folders missing too: the longest prefix that exists, then the rest as written.
    size_t cut = name.size();
    // Each pass cuts at the last '\' before cut, found by stepping over whole characters, and
    // tries that prefix. For save\slot\a.dat it tries save\slot, then save; if only save exists,
    // the result is that host folder joined with slot/a.dat.
    while (cut > 0) {
        size_t sep = std::string::npos;
        for (size_t i = 0; i < cut;) {
            size_t len = sjisCharLength(name.data(), i, cut);
            if (len == 1 && name[i] == '\\')
                sep = i;
            i += len;
        }
        if (sep == std::string::npos)
            break;
        cut = sep;
        std::string prefix;
        bool absolute = name[0] == '\\';
        // An absolute name with no other existing prefix has its rest placed under /.
        if (cut == 0 && absolute) {
            prefix = "/";
        } else if (hostMapPath(base, name.substr(0, cut), prefix) != hostOk) {
            continue;
        }
        std::string rest;
        if (sjisToUtf8(name.substr(cut + 1), rest) != 0)
            return -1;
        for (char& c : rest)
            if (c == '\\')
                c = '/';
        hostPath = hostJoin(prefix, rest);
        return 0;
    }
    // When no prefix exists, the whole lowered name goes under the data folder.
    std::string rest;
    if (sjisToUtf8(name, rest) != 0)
        return -1;
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    hostPath = hostJoin(base, rest);
    return 0;
}

int loadScriptDataFile(const char* name, FileRequest& request)
{
    char canonical[260];
    if (canonicalName(name, canonical, sizeof canonical) != 0) {
        reportAt(msgNotFound, 1, {name});
        return -1;
    }
    // A result of 0 is reported as not found and a negative one as an unopenable pack; only a
    // positive result goes on to the load.
    int r = locateFile(request, canonical, true);
    if (r == 0) {
        reportAt(msgNotFound, 1, {name});
        return -1;
    }
    if (r < 0) {
        reportAt(msgPackUnopenable, 1, {name});
        return -1;
    }
    if (loadFile(request, name) != 0)
        return -1;  // reported by the load (104010, 104030)
    return 0;
}

// A missing argument, a user element out of range or a text variable gives 0, and reals are
// truncated.
int64_t referencedInteger(int id)
{
    if (!argGiven(id))
        return 0;
    uint8_t p = argPos[id];
    if (argVar[p] == 0)
        return argInt[p];  // a plain value, not a variable
    ElementReference ref = argReference(id);
    if (ref.variable < 1000)
        return systemVariableInteger(ref.variable, ref.element);
    VariableRecord* v = findUserVariable(ref.variable);
    if (!v || ref.element < 0 || ref.element >= v->elementCount)
        return 0;
    if (v->valueType == valueTypeInteger)
        return v->integers[ref.element];
    if (v->valueType == valueTypeReal)
        return truncateToInteger(v->reals[ref.element]);
    return 0;
}
