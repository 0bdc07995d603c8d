/*
 * Keeps the key store as one text string that every call scans afresh by lines. keyStoreLoad fills
 * it from the per-user file, keyStoreFind reads a value, the delete calls edit it in place, and
 * keyStoreSave writes it back whole. Section lines decide which key the following value lines
 * belong to, and key paths come from keyStoreNormalizePath.
 */
#include "services/key_store.h"

#include <cstdint>
#include <vector>

#include "platform/folders.h"
#include "platform/hostfs.h"

namespace {

// Root names, matched exactly as written, case included.
constexpr std::string_view rootNames[] = {
    "HKEY_CLASSES_ROOT",    "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE", "HKEY_USERS",
    "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG", "HKEY_DYN_DATA",
};

// Only A-Z are lowered; other bytes, UTF-8 ones included, are compared as they are.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// A trailing CR is removed too, so files with CRLF line ends parse like LF ones.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Root compared as written, the rest without ASCII case.
bool sameKey(std::string_view a, std::string_view b)
{
    // A path with no '\' is all root: "HKEY_USERS" against "HKEY_USERS\x" fails on the rest, while
    // "HKEY_USERS\Soft" equals "HKEY_USERS\SOFT".
    size_t ra = a.find('\\'), rb = b.find('\\');
    std::string_view rootA = a.substr(0, ra), rootB = b.substr(0, rb);
    if (rootA != rootB)
        return false;
    std::string_view restA = ra == std::string_view::npos ? std::string_view() : a.substr(ra);
    std::string_view restB = rb == std::string_view::npos ? std::string_view() : b.substr(rb);
    return equalNoCase(restA, restB);
}

// A subkey's path is the key's path, a '\', and more.
bool isSubkeyOf(std::string_view candidate, std::string_view key)
{
    return candidate.size() > key.size() + 1 && candidate[key.size()] == '\\' && sameKey(candidate.substr(0, key.size()), key);
}

std::string_view sectionPath(std::string_view line)
{
    std::string_view s = trim(line);
    // A line not wrapped in brackets, and an empty [], yields an empty path, which callers treat
    // as not a section. Trailing separators are then removed, so [A\B\] names the same key as
    // [A\B].
    if (s.size() < 2 || s.front() != '[' || s.back() != ']')
        return {};
    s = s.substr(1, s.size() - 2);
    while (!s.empty() && s.back() == '\\')
        s.remove_suffix(1);
    return s;
}

struct Line {
    size_t begin, end;  // end after the line break
    std::string_view text;  // without the line break
};

// begin and end span the line together with its '\n', so erasing that range removes the whole
// line. The last line may lack a break, and an empty store gives no lines.
std::vector<Line> splitLines(std::string_view store)
{
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < store.size()) {
        size_t nl = store.find('\n', pos);
        size_t end = nl == std::string_view::npos ? store.size() : nl + 1;
        size_t textEnd = nl == std::string_view::npos ? store.size() : nl;
        lines.push_back({pos, end, store.substr(pos, textEnd - pos)});
        pos = end;
    }
    return lines;
}

bool isComment(std::string_view line)
{
    std::string_view s = trim(line);
    return s.empty() || s.front() == ';' || s.front() == '#';
}

// A value line's name and value; false for other lines.
bool valueLine(std::string_view line, std::string_view& name, std::string_view& value)
{
    if (isComment(line) || !sectionPath(line).empty())
        return false;
    // The name ends at the first '=', so a value may itself contain '='.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    name = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    // Quotes go only as a pair at both ends: "" gives an empty value, and a lone leading quote
    // stays.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return !name.empty();
}

bool sameValueName(std::string_view a, std::string_view b) { return equalNoCase(a, b); }

}  // namespace

int keyStoreNormalizePath(std::string_view scriptPath, std::string& keyPath)
{
    std::string p(scriptPath);
    for (char& c : p)
        if (c == '/')
            c = '\\';
    for (std::string_view root : rootNames) {
        // The root must be followed by a separator: HKEY_USERS alone fails, while HKEY_USERS/
        // passes as HKEY_USERS once the trailing separators are dropped.
        if (p.size() > root.size() && p.compare(0, root.size(), root) == 0 && p[root.size()] == '\\') {
            while (!p.empty() && p.back() == '\\')
                p.pop_back();
            keyPath = p;
            return 0;
        }
    }
    return -1;
}

namespace {
// The first line of a key that holds the named value (the default value is "@"), and
// the value; false when the key has none.
bool findValueLine(std::string_view store, std::string_view keyPath, std::string_view valueName, Line& found,
                   std::string_view& value)
{
    bool inKey = false;
    // An empty value name means the default value, stored under @.
    std::string_view wanted = valueName.empty() ? std::string_view("@") : valueName;
    for (const Line& l : splitLines(store)) {
        std::string_view section = sectionPath(l.text);
        if (!section.empty()) {
            // Every section header resets inKey, so a key written in several sections is searched
            // in all of them, and value lines before the first section never match. The first
            // match in file order wins.
            inKey = sameKey(section, keyPath);
            continue;
        }
        std::string_view name;
        if (inKey && valueLine(l.text, name, value) && sameValueName(name, wanted)) {
            found = l;
            return true;
        }
    }
    return false;
}
}  // namespace

int keyStoreFind(std::string_view store, std::string_view keyPath, std::string_view valueName, std::string& value)
{
    Line line{};
    std::string_view v;
    if (!findValueLine(store, keyPath, valueName, line, v))
        return -1;
    value.assign(v);
    return 0;
}

bool keyStoreDeleteValue(std::string& store, std::string_view keyPath, std::string_view valueName)
{
    Line line{};
    std::string_view v;
    if (!findValueLine(store, keyPath, valueName, line, v))
        return false;
    // Only that first matching line goes; a repeated name further down stays.
    store.erase(line.begin, line.end - line.begin);
    return true;
}

bool keyStoreDeleteKey(std::string& store, std::string_view keyPath)
{
    std::vector<Line> lines = splitLines(store);
    for (const Line& l : lines) {
        std::string_view section = sectionPath(l.text);
        if (!section.empty() && isSubkeyOf(section, keyPath))
            return false;  // a key with subkeys stays
    }
    // Every section of this key (a hand-edited file may repeat one) goes with its lines.
    std::string kept;
    kept.reserve(store.size());
    bool inKey = false, changed = false;
    for (const Line& l : lines) {
        std::string_view section = sectionPath(l.text);
        if (!section.empty())
            inKey = sameKey(section, keyPath);
        // The key's header lines fall inside inKey too, so they are dropped with the values; lines
        // before the first section are kept.
        if (inKey)
            changed = true;
        else
            kept.append(store, l.begin, l.end - l.begin);
    }
    if (changed)
        store.swap(kept);
    return changed;
}

std::string keyStoreFilePath() { return hostJoin(hostJoin(configFolder(), "movane"), "registry.txt"); }

int keyStoreLoad(std::string& store)
{
    store.clear();
    std::vector<uint8_t> bytes;
    // The limit passed is 16 << 20 = 16,777,216 bytes.
    int r = hostReadFile(keyStoreFilePath(), bytes, uint64_t(16) << 20);
    if (r == hostNotFound)
        return 0;
    if (r != hostOk)
        return -1;
    store.assign(bytes.begin(), bytes.end());
    return 0;
}

int keyStoreSave(const std::string& store)
{
    hostMakeDir(hostJoin(configFolder(), "movane"));
    return hostWriteFileAtomic(keyStoreFilePath(), store.data(), store.size()) == hostOk ? 0 : -1;
}
