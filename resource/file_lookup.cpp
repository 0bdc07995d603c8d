// Where a named data file lives, and bringing its bytes into memory. The source
// order is defined once here for every caller: the preload caches, the compiler-link
// files, then packs and loose files in the order the title's settings choose.
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "resource/compiler_link_files.h"
#include "resource/file_request.h"
#include "resource/pack_index.h"
#include "resource/pack_member.h"
#include "resource/preload_cache.h"

uint8_t looseFirstUnpacked = 0;
uint8_t looseFirstPacked = 0;
uint8_t pictureExtensionOrder[7] = {};
uint8_t soundExtensionOrder[2] = {};
std::string currentTitleFolder;

namespace {

constexpr int msgCannotRead = 104010;
constexpr int msgOutOfMemory = 104030;
constexpr size_t resolvedNameCapacity = 260;

struct ExtensionType {
    const char* extension;
    uint8_t type;
};
// Searched in order; the first ending that matches, ignoring case, gives the type.
constexpr ExtensionType extensionTypes[] = {
    {".bmp", fileTypeBmp}, {".png", fileTypePng}, {".jpg", fileTypeJpeg}, {".gif", fileTypeGif},
    {".wav", fileTypeWave}, {".ogg", fileTypeOgg}, {".psd", fileTypePsd}, {".mcg", fileTypeMcg},
    {".psb", fileTypePsb}, {".webp", fileTypeWebp},
};
// Extension codes of the title's settings, position = code - 1.
constexpr const char* pictureExtensions[] = {".png", ".bmp", ".jpg", ".gif", ".psb", ".webp"};
constexpr const char* soundExtensions[] = {".ogg", ".wav"};
// Endings that mean "the name already has its extension".
constexpr const char* pictureEndings[] = {".bmp", ".png", ".jpg", ".gif", ".psb", ".webp"};
constexpr const char* soundEndings[] = {".wav", ".ogg"};

bool sameNameNoCase(const char* a, const char* b) { return sjisCompareNoCase(a, std::strlen(a), b, std::strlen(b)) == 0; }

// An empty title folder falls back to the application folder, so findLoose and loadLoose map names
// against the same base.
const std::string& looseFolder() { return currentTitleFolder.empty() ? applicationFolder : currentTitleFolder; }

// The first cache, then the first slot, whose name matches without regard to case wins; the cache
// and slot numbers let loadFile find the bytes again.
bool findInCaches(FileRequest& request, const char* name)
{
    for (int c = 0; c < preloadCacheCount; ++c) {
        const PreloadCache& cache = preloadCaches[c];
        for (int s = 0; s < cache.slotCount; ++s) {
            if (!sameNameNoCase(cache.slots[s].name, name))
                continue;
            request.source = fileSourceCache;
            request.cacheNumber = c;
            request.cacheSlot = s;
            request.type = cache.slots[s].type;
            return true;
        }
    }
    return false;
}

// Stores the vector index, which loadFile checks against the vector's size before reading.
bool findInCompilerLink(FileRequest& request, const char* name)
{
    for (size_t i = 0; i < compilerLinkFiles.size(); ++i) {
        if (!sameNameNoCase(compilerLinkFiles[i].name.c_str(), name))
            continue;
        request.source = fileSourceCompilerLink;
        request.linkFile = int32_t(i);
        request.type = compilerLinkFiles[i].type;
        return true;
    }
    return false;
}

// Only checks that the mapped path is a file; with detectType false the type stays fileTypeOther
// whatever the extension.
bool findLoose(FileRequest& request, const char* name, bool detectType)
{
    std::string hostPath;
    if (hostMapPath(looseFolder(), name, hostPath) != hostOk || !hostIsFile(hostPath))
        return false;
    request.source = fileSourceLoose;
    request.type = detectType ? fileTypeOfName(name) : uint8_t(fileTypeOther);
    return true;
}

// A copy of bytes the cache or the compiler link keeps.
int copyKept(FileRequest& request, const uint8_t* bytes, uint32_t length, const char* name)
{
    // At least one byte is allocated so an empty file still yields a buffer the caller can free;
    // -3 follows a reported message, as loadFile promises.
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (!copy) {
        report(msgOutOfMemory, 1, {name});
        return -3;
    }
    if (length)
        std::memcpy(copy, bytes, length);
    request.data = copy;
    request.size = length;
    return 0;
}

int loadLoose(FileRequest& request, const char* name)
{
    std::string hostPath;
    HostFile file;
    // The name is mapped again here, so the host path comes from the folder current at load time.
    if (hostMapPath(looseFolder(), name, hostPath) != hostOk || file.open(hostPath) != hostOk) {
        report(msgCannotRead, 1, {name});
        return -3;
    }
    // A file that was opened but cannot be measured or read is as unreadable as one
    // that cannot be opened: the caller relies on a failed load having reported.
    int64_t size = file.size();
    if (size < 0) {
        report(msgCannotRead, 1, {name});
        return -3;
    }
    // A file beyond the request's 32-bit size cannot be held.
    uint8_t* bytes = uint64_t(size) <= UINT32_MAX ? static_cast<uint8_t*>(std::malloc(size ? size_t(size) : 1)) : nullptr;
    if (!bytes) {
        report(msgOutOfMemory, 1, {name});
        return -3;
    }
    if (file.readAt(0, bytes, size_t(size)) != hostOk) {
        std::free(bytes);
        report(msgCannotRead, 1, {name});
        return -3;
    }
    request.data = bytes;
    request.size = uint32_t(size);
    return 0;
}

// Tries name + each extension whose code the order names.
int locateWithExtensions(FileRequest& request, char* out, size_t cap, size_t baseLength, const uint8_t* order,
                         size_t orderCount, const char* const* extensions, size_t extensionCount)
{
    // Example: order {3, 1, 0, ...} for the base "bg" tries "bg.jpg", then "bg.png"; codes 0 or
    // above the extension count are skipped, as is any extension that would not fit in cap with
    // its terminator.
    for (size_t i = 0; i < orderCount; ++i) {
        if (order[i] < 1 || order[i] > extensionCount)
            continue;
        const char* ext = extensions[order[i] - 1];
        size_t extLength = std::strlen(ext);
        if (baseLength + extLength >= cap)
            continue;
        std::memcpy(out + baseLength, ext, extLength + 1);
        int r = locateFile(request, out, true);
        // A found source or a pack error ends the search and leaves the tried name in out.
        if (r != 0)
            return r;
    }
    // Nothing found: out is cut back to the name as it was given.
    out[baseLength] = 0;
    return 0;
}

template <size_t N>
bool endsWithAny(std::string_view name, const char* const (&tails)[N])
{
    for (const char* t : tails)
        if (endsWithNoCase(name, t))
            return true;
    return false;
}

}  // namespace

void resetLookupSettings()
{
    looseFirstUnpacked = 0;
    looseFirstPacked = 0;
    std::memset(pictureExtensionOrder, 0, sizeof pictureExtensionOrder);
    std::memset(soundExtensionOrder, 0, sizeof soundExtensionOrder);
    currentTitleFolder.clear();
}

// A null name is treated as empty and yields fileTypeOther.
uint8_t fileTypeOfName(const char* name)
{
    std::string_view n(name ? name : "");
    for (const ExtensionType& e : extensionTypes)
        if (endsWithNoCase(n, e.extension))
            return e.type;
    return fileTypeOther;
}

int locateFile(FileRequest& request, const char* name, bool detectType)
{
    // Reset first so a name found nowhere leaves the request with no source and the neutral type.
    request.source = fileSourceNone;
    request.type = fileTypeOther;
    if (findInCaches(request, name))
        return fileSourceCache;
    if (findInCompilerLink(request, name))
        return fileSourceCompilerLink;
    uint8_t looseFirst = packedTitleMode ? looseFirstPacked : looseFirstUnpacked;
    // An appended pack always puts packs first. Example: a packed title with looseFirstPacked 1
    // and no appended pack checks loose files before packs, and not again after them.
    bool packsFirst = appendedPackMode || looseFirst == 0;
    if (!packsFirst && findLoose(request, name, detectType))
        return fileSourceLoose;
    // A positive source or the -2 pack error is returned as is; 0 falls through to loose files.
    int r = findPackMember(request, name);
    if (r != 0)
        return r;
    if (packsFirst && findLoose(request, name, detectType))
        return fileSourceLoose;
    return 0;
}

// Relies on the source and indices that locateFile wrote; a request with no source or out-of-range
// indices gets -1 without a message.
int loadFile(FileRequest& request, const char* nameForMessages)
{
    switch (request.source) {
    case fileSourceLoose:
        return loadLoose(request, nameForMessages);
    case fileSourcePack:
        return loadPackMember(request, nameForMessages);
    case fileSourceCompilerLink: {
        if (request.linkFile < 0 || size_t(request.linkFile) >= compilerLinkFiles.size())
            return -1;
        const CompilerLinkFile& f = compilerLinkFiles[size_t(request.linkFile)];
        return copyKept(request, f.bytes.data(), uint32_t(f.bytes.size()), nameForMessages);
    }
    case fileSourceCache: {
        if (request.cacheNumber < 0 || request.cacheNumber >= preloadCacheCount || request.cacheSlot < 0 ||
            request.cacheSlot >= preloadCaches[request.cacheNumber].slotCount)
            return -1;
        const PreloadSlot& s = preloadCaches[request.cacheNumber].slots[request.cacheSlot];
        return copyKept(request, s.bytes, s.length, nameForMessages);
    }
    default:
        return -1;
    }
}

int resolveMediaName(FileRequest& request, char* out, size_t cap, const char* name, int kind)
{
    if (!out || cap == 0)
        return 1;
    if (cap > resolvedNameCapacity)
        cap = resolvedNameCapacity;
    request.source = fileSourceNone;
    // A name whose canonical form does not fit leaves out empty and counts as not found.
    if (canonicalName(name, out, cap) != 0) {
        out[0] = 0;
        return 1;
    }
    size_t length = std::strlen(out);
    int r;
    // The ending test sees the lowered canonical name, so "BG.PNG" is taken as complete; kinds
    // other than 0 and 1, and names already ending in a known extension, are looked up exactly.
    if (kind == 0 && !endsWithAny(out, pictureEndings))
        r = locateWithExtensions(request, out, cap, length, pictureExtensionOrder, 7, pictureExtensions, 6);
    else if (kind == 1 && !endsWithAny(out, soundEndings))
        r = locateWithExtensions(request, out, cap, length, soundExtensionOrder, 2, soundExtensions, 2);
    else
        r = locateFile(request, out, true);
    // Maps locateFile's codes: negative to -1, any positive source to 0, not found to 1.
    if (r < 0)
        return -1;
    return r > 0 ? 0 : 1;
}
