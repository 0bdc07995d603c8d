/*
 * Recognises and deletes temporaries left by interrupted atomic saves. A name qualifies when it
 * ends in the mark followed by exactly six ASCII letters or digits, and removal deletes each
 * non-directory entry of the folder that qualifies.
 */
#include "persist/save_temporaries.h"

#include <vector>

#include "platform/hostfs.h"

namespace {
constexpr std::string_view temporaryMark = ".sd.tmp";
constexpr size_t uniqueLetters = 6;  // what mkstemp puts in place of XXXXXX

bool letterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

bool isUnfinishedSaveName(std::string_view name)
{
    // At least one character must come before the mark: ".sd.tmpAB12cd" alone (13 characters) is
    // refused.
    if (name.size() <= temporaryMark.size() + uniqueLetters)
        return false;
    size_t mark = name.size() - uniqueLetters - temporaryMark.size();
    if (name.substr(mark, temporaryMark.size()) != temporaryMark)
        return false;
    for (char c : name.substr(name.size() - uniqueLetters))
        if (!letterOrDigit(c))
            return false;
    return true;
}

void removeSaveTemporaries(const std::string& folder)
{
    std::vector<HostDirEntry> entries;
    if (hostListDir(folder, entries) != hostOk)
        return;
    for (const HostDirEntry& e : entries)
        if (!e.isDir && isUnfinishedSaveName(e.hostName))
            hostDeleteFile(hostJoin(folder, e.hostName));
}
