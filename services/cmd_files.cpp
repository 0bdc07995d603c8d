// Slots 20 and 21: file operations (caches, picture saving, folders, copy, delete,
// open and run) and file queries.
#include <fnmatch.h>

#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/trace.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "graphics/layer_record.h"
#include "platform/host_files.h"
#include "platform/hostfs.h"
#include "platform/process.h"
#include "platform/textconv.h"
#include "resource/preload_cache.h"
#include "script/arguments.h"
#include "services/command_line_words.h"
#include "services/picture_save.h"
#include "services/script_paths.h"
#include "services/services_commands.h"

namespace {

// Argument indices of slot 20, fixed at compile time from their names. The four format arguments
// are tested as numbers equal to 1, not only as given.
constexpr int argPath = argOf(slotFileOperation, "path"), argDestination = argOf(slotFileOperation, "destination"),
              argFolder = argOf(slotFileOperation, "folder"), argMakeFolder = argOf(slotFileOperation, "makeFolder"),
              argCopy = argOf(slotFileOperation, "copy"), argDelete = argOf(slotFileOperation, "delete"),
              argOpen = argOf(slotFileOperation, "open"), argRun = argOf(slotFileOperation, "run"),
              argParameters = argOf(slotFileOperation, "parameters"), argQuality = argOf(slotFileOperation, "quality"),
              argLayer = argOf(slotFileOperation, "layer"), argLayerNumber = argOf(slotFileOperation, "layerNumber"),
              argBmp = argOf(slotFileOperation, "bmp"), argPng = argOf(slotFileOperation, "png"),
              argJpeg = argOf(slotFileOperation, "jpeg"), argWebp = argOf(slotFileOperation, "webp"),
              argCachePicture = argOf(slotFileOperation, "cachePicture"),
              argCacheSound = argOf(slotFileOperation, "cacheSound");

// Slot 21: path, dataFile, picture and sound name the file; exists, size and executable choose the
// query; result receives its answer.
constexpr int argQueryPath = argOf(slotFileQuery, "path"), argQueryData = argOf(slotFileQuery, "dataFile"),
              argQueryPicture = argOf(slotFileQuery, "picture"), argQuerySound = argOf(slotFileQuery, "sound"),
              argQueryExists = argOf(slotFileQuery, "exists"), argQuerySize = argOf(slotFileQuery, "size"),
              argQueryExecutable = argOf(slotFileQuery, "executable"), argQueryResult = argOf(slotFileQuery, "result");

// Reported with the command name and the layer name when the layer has no pixel buffer, which
// fails the command.
constexpr int msgLayerMissing = 101250;

bool startsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (asciiLower(*text) != *prefix)
            return false;
    return true;
}

// "name:" before any separator, the name of letters, digits, '+', '-' and '.' (two
// characters at least: one is a drive letter).
bool hasUrlScheme(const char* text)
{
    // Examples: "file:x" stops at n = 4 and is a scheme; "C:\x" stops at n = 1, a drive letter, so
    // it is not; "a b:" fails at the space; a text with no colon fails.
    size_t n = 0;
    for (; text[n] && text[n] != ':'; ++n) {
        char c = asciiLower(text[n]);
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))
            return false;
    }
    return text[n] == ':' && n > 1;
}

// Returns -1 only when the layer name does not resolve or the layer has no pixels. A path with no
// writable host form is only traced and counts as done.
int saveLayerPicture()
{
    const char* name = argText(argLayer);
    char resolved[objectPathCapacity];
    int kind = resolveLayerPath(resolved, sizeof resolved, name, argGiven(argLayerNumber), argInteger(argLayerNumber));
    if (kind < 0)
        return -1;
    ObjectNode* node = findLayerNode(resolved, kind);
    LayerRecord* layer = layerOf(node);
    PixelBuffer* pixels = layer ? layerRecordPixels(*layer) : nullptr;
    if (!pixels || !pixels->bytes) {
        reportAt(msgLayerMissing, 1, {"fileOperation", name});
        return -1;
    }
    // Each later flag overrides the earlier ones, so webp beats jpeg, jpeg beats png and png beats
    // bmp. With bmp = 1 and jpeg = 1 the file is JPEG; with no flag set it is PNG.
    PictureFormat f = PictureFormat::png;
    if (argInteger(argBmp) == 1)
        f = PictureFormat::bmp;
    if (argInteger(argPng) == 1)
        f = PictureFormat::png;
    if (argInteger(argJpeg) == 1)
        f = PictureFormat::jpeg;
    if (argInteger(argWebp) == 1)
        f = PictureFormat::webp;
    std::string path = argText(argPath);
    const char* extension = pictureFormatInfo(f).extension;
    // The extension is appended unless the path already ends with it, ignoring case.
    if (!endsWithNoCase(path, extension))
        path += extension;
    std::string host;
    if (diskPathForWrite(path.c_str(), host) != 0) {
        trace("fileOperation: no host path for %s", {path.c_str()});
        return 0;
    }
    int64_t q = argInteger(argQuality);
    // Clamped to -1000..1000, so 5000 becomes 1000. Whether quality was given is passed
    // separately, so an absent argument's 0 is not taken as a setting.
    int quality = q > 1000 ? 1000 : q < -1000 ? -1000 : int(q);
    savePicture(*pixels, f, argGiven(argQuality), quality, host, path.c_str());
    return 0;
}

// Open (no wait) or run and wait: an executable file is started itself with the
// parameters split into words; any other file, and http, https and mailto addresses,
// go to the desktop's opener as one argument.
void openOrRun(bool wait)
{
    const char* target = argText(argPath);
    std::string host;
    // The prefixes are matched without regard to case. The address goes to the host as UTF-8 with
    // backslashes turned into slashes; a failed conversion ends the call silently.
    if (startsWithNoCase(target, "http://") || startsWithNoCase(target, "https://") || startsWithNoCase(target, "mailto:")) {
        std::string url;
        if (sjisToUtf8(target, url) != 0)
            return;
        for (char& c : url)
            if (c == '\\')
                c = '/';
        host = url;
    } else {
        // Another scheme ("file:", "javascript:", ...) is not a path of ours.
        if (hasUrlScheme(target)) {
            trace("fileOperation: refused to open %s", {target});
            return;
        }
        // Anything that is not an address must exist on disk. An executable file is started
        // directly, in the data folder, with its parameters split into words. wait decides whether
        // the call waits; the exit code is not used.
        if (diskPathExisting(target, host) != 0) {
            trace("fileOperation: not found: %s", {target});
            return;
        }
        if (hostIsFile(host) && hostIsExecutable(host)) {
            std::string params;
            sjisToUtf8(argText(argParameters), params);
            int code = 0;
            if (processStartIn(host, splitCommandLineWords(params), dataFolderHost(), wait, &code) != 0)
                trace("fileOperation: could not start %s", {target});
            return;
        }
    }
    int code = 0;
    // Reached by the addresses and by existing files that are not executable; each goes to
    // xdg-open as one argument.
    if (processStartIn("xdg-open", {host}, dataFolderHost(), wait, &code) != 0)
        trace("fileOperation: xdg-open could not start for %s", {target});
}

}  // namespace

// Several steps may run in one call, in this order: picture cache, sound cache, layer save, make
// folder, copy, delete, then open or run. Only a failed layer save, or a failed cache add while
// the stop flag is set, returns -1. Other failures are only traced.
int cmdFileOperation()
{
    if (evaluateArguments(slotFileOperation) != 0)
        return -1;
    const char* path = argText(argPath);
    int64_t cache = argInteger(argCachePicture);
    // Cache numbers are 1-based, so cache 3 uses index 2. Numbers outside 1..preloadCacheCount are
    // ignored. The last argument is 0 for a picture and 1 for a sound.
    if (argGiven(argCachePicture) && cache >= 1 && cache <= preloadCacheCount && cacheAdd(int(cache) - 1, path, 0) != 0 &&
        stopFlag.load())
        return -1;
    cache = argInteger(argCacheSound);
    if (argGiven(argCacheSound) && cache >= 1 && cache <= preloadCacheCount && cacheAdd(int(cache) - 1, path, 1) != 0 &&
        stopFlag.load())
        return -1;
    if (argGiven(argLayer) && saveLayerPicture() != 0)
        return -1;
    // A folder without a trailing separator gets a backslash, so "save" becomes "save\". The same
    // text serves both for making and for removing.
    std::string folder = argText(argFolder);
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    std::string host;
    if (argGiven(argMakeFolder) && !folder.empty()) {
        if (diskPathForWrite(folder.c_str(), host) != 0 || hostMakeDirs(host) != hostOk)
            trace("fileOperation: could not make folder %s", {folder.c_str()});
    }
    if (argGiven(argCopy)) {
        std::string source, target;
        if (diskPathExisting(path, source) != 0 || diskPathForWrite(argText(argDestination), target) != 0 ||
            hostCopyFileAtomic(source, target) != hostOk)
            trace("fileOperation: could not copy %s to %s", {path, argText(argDestination)});
    }
    if (argGiven(argDelete)) {
        // The file is deleted only when path is not empty. The folder is then removed only if it
        // is empty.
        if (*path && (diskPathExisting(path, host) != 0 || hostRemoveFile(host) != hostOk))
            trace("fileOperation: could not delete %s", {path});
        if (!folder.empty() && (diskPathExisting(folder.c_str(), host) != 0 || hostRemoveEmptyDir(host) != hostOk))
            trace("fileOperation: could not remove folder %s", {folder.c_str()});
    }
    // When both are given, open wins and run is skipped.
    if (argGiven(argOpen))
        openOrRun(false);
    else if (argGiven(argRun))
        openOrRun(true);
    return 0;
}

namespace {

// A find-first match: '*' and '?' in the last component, without regard to ASCII case.
bool diskMatchExists(const char* scriptPath)
{
    std::string host;
    // Without a wildcard, the test is a plain existence check of the resolved path.
    if (!std::strpbrk(scriptPath, "*?"))
        return diskPathExisting(scriptPath, host) == 0;
    std::string text = scriptPath;
    size_t sep = std::string::npos;
    // The scan goes by CP932 characters, so a trail byte equal to '\' is not taken as a separator.
    // The last separator wins: "save\*.dat" gives folder "save\" and pattern "*.dat".
    for (size_t i = 0; i < text.size();) {
        size_t len = sjisCharLength(text.data(), i, text.size());
        if (len == 1 && (text[i] == '\\' || text[i] == '/'))
            sep = i;
        i += len;
    }
    std::string folder = sep == std::string::npos ? std::string() : text.substr(0, sep + 1);
    std::string pattern = sep == std::string::npos ? text : text.substr(sep + 1);
    // A bare pattern is matched in the data folder. A folder that does not exist means no match.
    if (folder.empty())
        host = dataFolderHost();
    else if (diskPathExisting(folder.c_str(), host) != 0)
        return false;
    // The pattern is converted to UTF-8 because it is compared with host names.
    std::string patternUtf8;
    if (sjisToUtf8(pattern, patternUtf8) != 0)
        return false;
    std::vector<HostDirEntry> entries;
    if (hostListDir(host, entries) != hostOk)
        return false;
    // The first entry that fnmatch accepts, with case folding, answers true. Since the whole
    // listing is scanned, folders match as well as files.
    for (const HostDirEntry& e : entries)
        if (fnmatch(patternUtf8.c_str(), e.hostName.c_str(), FNM_CASEFOLD) == 0)
            return true;
    return false;
}

}  // namespace

int cmdFileQuery()
{
    if (evaluateArguments(slotFileQuery) != 0)
        return -1;
    // Arguments 1-4 name the file; the last one given wins.
    int source = 0;
    // The list is scanned in argument order, so the last given source overrides the earlier ones.
    for (int id : {argQueryPath, argQueryData, argQueryPicture, argQuerySound})
        if (argGiven(id))
            source = id;
    if (source == 0)
        return 0;
    const char* name = argText(source);
    if (argGiven(argQueryExists)) {
        bool found = false;
        if (source == argQueryPath) {
            found = diskMatchExists(name);
        } else {
            FileRequest request;
            char resolved[260];
            // The kind passed to the media lookup is 0 for a picture, 1 for a sound and 9 for a
            // data file.
            int kind = source == argQueryPicture ? 0 : source == argQuerySound ? 1 : 9;
            int r = resolveMediaName(request, resolved, sizeof resolved, name, kind);
            found = r == 0;
        }
        return storeResult(argQueryResult, found ? 1 : 0) != 0 && stopFlag.load() ? -1 : 0;
    }
    if (argGiven(argQuerySize)) {
        int64_t size = 0;
        std::string host;
        // Only a dataFile source that resolves to an existing file gets its size. Other sources
        // and missing files give 0, and a negative size is stored as 0.
        if (source == argQueryData && diskPathExisting(name, host) == 0 && hostIsFile(host))
            size = hostFileSize(host);
        return storeResult(argQueryResult, size < 0 ? 0 : size) != 0 && stopFlag.load() ? -1 : 0;
    }
    if (argGiven(argQueryExecutable)) {
        std::string host, program, programSjis;
        // This is the program the host associates with the file, converted to CP932. A missing
        // file or a failed conversion leaves the text empty.
        if (diskPathExisting(name, host) == 0)
            program = executableForFile(host);
        if (utf8ToSjis(program, programSjis) != 0)
            programSjis.clear();
        // As elsewhere, a failed store ends the command only when the stop flag is set.
        return storeTextOrZero(argQueryResult, programSjis.c_str()) != 0 && stopFlag.load() ? -1 : 0;
    }
    return 0;
}
