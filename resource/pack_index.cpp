// Registration of the packs and the merged index. Everything read from a pack is
// checked against the pack's real size before it is used: a header whose table does
// not fit, an entry running past the table, or a member outside the file refuses the
// pack (message 104120, which names it) instead of being trusted.
#include "formats/bytes.h"
#include "resource/pack_index.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/options.h"
#include "engine/report.h"
#include "formats/ini_file.h"
#include "formats/pack_format.h"
#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "resource/pack_file.h"

PackIndex packIndex;
// Stays the default codec until setupPackNames succeeds.
PackNameCodec packNameCodec = defaultPackNameCodec();
std::string appendedPackPath;
uint64_t appendedPackOffset = 0;

namespace {

constexpr int msgPackNotOpened = 901040;
constexpr int msgTooManyFolders = 104110;
constexpr int msgFoldersTooDeep = 104111;
constexpr int msgPackVersion = 104120;
constexpr int msgTooManyPacks = 104130;
constexpr int msgTooManyMembers = 104140;
constexpr int msgDuplicateMember = 104150;

// Stored names are lowered before they are compared with this one, so it is written in lowercase.
constexpr char configMemberName[] = "mvbin\\mvcfg.mbn";

// 1 to 9 for "update1.mpf" ... "update9.mpf" (any case), else 0.
int updateSlotOf(const std::string& fileName)
{
    // The length 11 is "update" (6), one digit (1) and ".mpf" (4). For example, "Update3.MPF"
    // gives 3, while "update10.mpf" (12 bytes) gives 0.
    if (fileName.size() != 11 || !endsWithNoCase(fileName, ".mpf"))
        return 0;
    static constexpr char stem[] = "update";
    for (int i = 0; i < 6; ++i)
        if (asciiLower(fileName[i]) != stem[i])
            return 0;
    return fileName[6] >= '1' && fileName[6] <= '9' ? fileName[6] - '0' : 0;
}

// Byte equality of two names of the given length (an empty name may have no storage).
bool bytesEqual(const char* a, const char* b, size_t length) { return length == 0 || std::memcmp(a, b, length) == 0; }

// Takes its argument by value and lowers that copy, so the caller's string is unchanged.
std::string loweredSjis(std::string s)
{
    sjisLowerInPlace(s.data(), s.size());
    return s;
}

// The CP932 form of a host name for messages; a name without one is shown as it is.
std::string sjisNameOf(const HostDirEntry& e) { return e.sjisName.empty() ? e.hostName : e.sjisName; }

// Reports a refused or unreadable pack; returns the result registration gives.
int reportTableStatus(PackTableStatus status, const PackSource& pack)
{
    if (status == PackTableStatus::readError) {
        report(msgPackNotOpened, 1, {pack.displayPath.c_str()});
        return -2;
    }
    report(msgPackVersion, 1, {pack.displayPath.c_str()});
    return -1;
}

int openPack(const PackSource& pack, PackFile& file)
{
    if (file.open(pack.hostPath, pack.baseOffset) == 0)
        return 0;
    report(msgPackNotOpened, 1, {pack.displayPath.c_str()});
    return -1;
}

// Reads every registered pack's table into index.entries in registration order.
int readAllTables()
{
    PackIndex& index = packIndex;
    index.entries.reserve(index.totalEntryCount);
    for (size_t p = 0; p < index.packs.size(); ++p) {
        const PackSource& pack = index.packs[p];
        PackFile file;
        if (openPack(pack, file) != 0)
            return -1;
        PackTableStatus status;
        int r = forEachPackEntry(file, packNameCodec, status, [&](const PackEntry& e) {
            // The file may have grown since its header was counted.
            if (index.entries.size() >= packMemberLimit - 1) {
                // Returning -1 stops the walk while status stays ok, so the report at the end of
                // the loop is skipped and only this message is shown.
                report(msgTooManyMembers, 1, {int(packMemberLimit)});
                return -1;
            }
            PackIndexEntry entry{};
            entry.key = e.key;
            // The offset is taken before the name is appended, so it points at the start of that
            // name.
            entry.nameOffset = uint32_t(index.names.size());
            entry.nameLength = e.nameLength;
            entry.type = e.type;
            entry.storage = e.storage;
            entry.packNumber = uint8_t(p);
            entry.checksum = e.checksum;
            entry.unpackedLength = e.unpackedLength;
            entry.storedLength = e.storedLength;
            entry.dataOffset = e.dataOffset;
            entry.entryPosition = e.entryPosition;
            index.names.insert(index.names.end(), e.name, e.name + e.nameLength);
            // The pointer is taken only after the insert, because the insert may reallocate names.
            char* stored = index.names.data() + entry.nameOffset;
            sjisLowerInPlace(stored, e.nameLength);
            // The comparison happens after lowering, so the config member is recognised in any
            // case.
            if (e.nameLength == sizeof(configMemberName) - 1 && bytesEqual(stored, configMemberName, e.nameLength))
                packedTitleMode = 1;
            index.entries.push_back(entry);
            return 0;
        });
        if (r != 0) {
            // A callback failure has reported already; a refused table reports here.
            if (status != PackTableStatus::ok)
                reportTableStatus(status, pack);
            return -1;
        }
    }
    return 0;
}

// Compares the stored, lowered bytes of two entries. It is used only within a run of equal keys,
// where two different names can still share a key.
bool sameName(const PackIndexEntry& a, const PackIndexEntry& b)
{
    const char* names = packIndex.names.data();
    return a.nameLength == b.nameLength && bytesEqual(names + a.nameOffset, names + b.nameOffset, a.nameLength);
}

// Sorts by key and keeps one live entry per name: an update pack's entry replaces
// any earlier one of the same name; the same name twice outside update packs is an
// error. Equal keys are visited in registration order, which gives "later wins".
int resolveAndSort()
{
    PackIndex& index = packIndex;
    std::vector<PackIndexEntry>& all = index.entries;
    std::vector<uint32_t> order(all.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return all[a].key != all[b].key ? all[a].key < all[b].key : a < b;
    });
    std::vector<uint8_t> live(all.size(), 1);
    for (size_t runStart = 0; runStart < order.size();) {
        size_t runEnd = runStart + 1;
        while (runEnd < order.size() && all[order[runEnd]].key == all[order[runStart]].key)
            ++runEnd;
        for (size_t j = runStart + 1; j < runEnd; ++j) {
            const PackIndexEntry& newer = all[order[j]];
            for (size_t t = runStart; t < j; ++t) {
                // A name is compared only with earlier entries that are still live, so a chain of
                // update packs leaves only the last entry live.
                if (!live[order[t]] || !sameName(all[order[t]], newer))
                    continue;
                // Whether a duplicate is allowed depends only on the newer entry's pack. For
                // example, an ordinary entry at index 5 and an update-pack entry of the same name
                // at index 900 leave only 900 live, but two ordinary entries, even in one pack,
                // stop with the report.
                if (!index.packs[newer.packNumber].updatePack) {
                    std::string name(index.names.data() + newer.nameOffset, newer.nameLength);
                    report(msgDuplicateMember, 1, {name.c_str()});
                    return -1;
                }
                live[order[t]] = 0;
            }
        }
        runStart = runEnd;
    }
    // entries ends up ascending by key and holding only live entries. buildLookup and the
    // positions returned by findLookupRecord both depend on this order.
    std::vector<PackIndexEntry> sorted;
    sorted.reserve(all.size());
    for (uint32_t i : order)
        if (live[i])
            sorted.push_back(all[i]);
    all.swap(sorted);
    return 0;
}

// Bytes of a lookup record before its name.
constexpr size_t lookupRecordHead = 15;

// The lookup records and the buckets by the top bits of the key: at least as many
// buckets as entries (a power of two), so a bucket holds about one record and a
// lookup reads one bucket and, mostly, one cache line of records.
void buildLookup()
{
    // bits is the smallest value with 2^bits >= n, capped at 20. For n = 1000 that gives 10 bits,
    // 1024 buckets and a shift of 22. For n = 0 it gives one bucket and a shift of 32. The extra
    // bucket at the end is a sentinel, so bucket + 1 is always valid in findLookupRecord.
    PackIndex& index = packIndex;
    size_t n = index.entries.size();
    int bits = 0;
    while (bits < 20 && (size_t(1) << bits) < n)
        ++bits;
    index.bucketShift = 32 - bits;
    index.buckets.assign((size_t(1) << bits) + 1, PackIndexBucket{0, 0});
    index.lookupRecords.clear();
    // The reserve is an upper bound, because names still holds the names of entries that
    // resolveAndSort dropped.
    index.lookupRecords.reserve(n * lookupRecordHead + index.names.size());
    size_t e = 0;
    for (size_t b = 0; b < (size_t(1) << bits); ++b) {
        index.buckets[b] = {uint32_t(e), uint32_t(index.lookupRecords.size())};
        // The top bits of the key never decrease along the sorted entries, so each bucket takes a
        // contiguous run. The shift is done in 64 bits because a shift of 32 on a 32-bit value,
        // which happens when bits is 0, is undefined.
        for (; e < n && (uint64_t(index.entries[e].key) >> index.bucketShift) == b; ++e) {
            const PackIndexEntry& entry = index.entries[e];
            appendLe32(index.lookupRecords, entry.key);
            index.lookupRecords.push_back(entry.nameLength);
            index.lookupRecords.push_back(entry.type);
            index.lookupRecords.push_back(entry.packNumber);
            // This skips the name-length byte, the name and one more byte. For example,
            // entryPosition 100 with a 10-byte name gives 112.
            appendLe64(index.lookupRecords, entry.entryPosition + 1 + entry.nameLength + 1);
            const char* name = index.names.data() + entry.nameOffset;
            index.lookupRecords.insert(index.lookupRecords.end(), name, name + entry.nameLength);
        }
    }
    index.buckets.back() = {uint32_t(n), uint32_t(index.lookupRecords.size())};
}

struct ScanFolder {
    std::string hostPath;
    std::string displayPath;
    int depth;
};

}  // namespace

int setupPackNames()
{
    // A command-line option wins, and movane.ini fills in only a value the options left empty. The
    // origin strings name whichever source supplied the bad value in the message box.
    std::string tableText = engineOptions.packNameTable, keyText = engineOptions.packNameKey;
    const char* tableOrigin = "--pack-name-table";
    const char* keyOrigin = "--pack-name-key";
    std::string iniPath;
    std::vector<uint8_t> iniBytes;
    if (!applicationFolder.empty() && hostMapPath(applicationFolder, "movane.ini", iniPath) == hostOk &&
        hostReadFile(iniPath, iniBytes, 1 << 20) == hostOk) {
        IniFile ini;
        parseIni(std::string_view(reinterpret_cast<const char*>(iniBytes.data()), iniBytes.size()), ini);
        if (const std::string* v = ini.find("format", "pack-name-table"); v && tableText.empty()) {
            tableText = *v;
            tableOrigin = "movane.ini [format]";
        }
        if (const std::string* v = ini.find("format", "pack-name-key"); v && keyText.empty()) {
            keyText = *v;
            keyOrigin = "movane.ini [format]";
        }
    }
    std::string error;
    PackNameCodec codec;
    // On failure packNameCodec keeps its previous value, because it is assigned only at the end.
    if (packNameCodecFromSettings(tableText, "", codec, error) != 0) {
        showMessageBox(nullptr, "%s: %s", {tableOrigin, error.c_str()});
        return -1;
    }
    // The default key applies when neither the option nor the ini file gives one.
    uint8_t key = defaultPackNameKey;
    if (!keyText.empty() && parsePackNameKey(keyText, key, error) != 0) {
        showMessageBox(nullptr, "%s: %s", {keyOrigin, error.c_str()});
        return -1;
    }
    codec.key = key;
    packNameCodec = codec;
    return 0;
}

// The new total is checked before the pack is added. For example, a total of 199990 plus 20
// entries reaches 200000 and is refused. The pack is pushed before the capacity check, so the
// 100th pack is added to the list and then refused with -1.
int registerPack(const std::string& hostPath, const std::string& displayPath, uint64_t baseOffset)
{
    PackIndex& index = packIndex;
    PackSource source;
    source.hostPath = hostPath;
    source.displayPath = displayPath;
    source.baseOffset = baseOffset;
    PackFile file;
    if (file.open(hostPath, baseOffset) != 0) {
        report(msgPackNotOpened, 1, {displayPath.c_str()});
        return -2;
    }
    PackHeader header;
    PackTableStatus status = readPackFileHeader(file, header);
    // A file without the magic is skipped quietly and does not count toward any limit.
    if (status == PackTableStatus::notAPack)
        return 0;
    if (status != PackTableStatus::ok)
        return reportTableStatus(status, source);
    if (uint64_t(index.totalEntryCount) + header.entryCount >= packMemberLimit) {
        report(msgTooManyMembers, 1, {int(packMemberLimit)});
        return -1;
    }
    index.totalEntryCount += header.entryCount;
    index.packs.push_back(std::move(source));
    if (index.packs.size() >= size_t(packListCapacity)) {
        report(msgTooManyPacks, 1, {packListCapacity});
        return -1;
    }
    return 0;
}

// The folders list works as a breadth-first queue that is walked by index, because push_back may
// reallocate it. The root has depth 1; with maxDepth 1 its "pac" folder (depth 2) is listed, but
// no folder inside that one is entered.
int scanPackFolders(const std::string& root, int maxDepth)
{
    PackIndex& index = packIndex;
    std::vector<ScanFolder> folders;
    folders.push_back({root, ".", 1});
    std::vector<HostDirEntry> entries;
    for (size_t i = 0; i < folders.size(); ++i) {
        // An unreadable folder holds no packs, as an empty one.
        if (hostListDir(folders[i].hostPath, entries) != hostOk)
            continue;
        for (const HostDirEntry& e : entries) {
            // The reference is taken again for each entry because the push_back below may move the
            // elements of folders.
            const ScanFolder& folder = folders[i];
            if (e.isDir) {
                if (folder.depth > maxDepth || loweredSjis(e.hostName) != "pac")
                    continue;
                if (folders.size() >= size_t(packScanFolderCapacity)) {
                    reportPlain(msgTooManyFolders, 1);
                    return -1;
                }
                if (folder.depth >= packScanDepthLimit) {
                    reportPlain(msgFoldersTooDeep, 1);
                    return -1;
                }
                folders.push_back({hostJoin(folder.hostPath, e.hostName), folder.displayPath + "\\" + sjisNameOf(e), folder.depth + 1});
                continue;
            }
            if (e.hostName.size() < 4 || !endsWithNoCase(e.hostName, ".mpf"))
                continue;
            std::string hostPath = hostJoin(folder.hostPath, e.hostName);
            std::string display = loweredSjis(folder.displayPath + "\\" + sjisNameOf(e));
            // Update packs are only recorded here. A later find for the same slot overwrites the
            // earlier one, so the root's update file gives way to one found in "pac".
            if (int slot = updateSlotOf(e.hostName)) {
                index.updateSlots[slot] = hostPath;
                index.updateDisplay[slot] = display;
                continue;
            }
            if (registerPack(hostPath, display, 0) != 0)
                return -1;
        }
    }
    return 0;
}

// Update packs are registered after all ordinary packs, in slot order, which gives
// resolveAndSort's later-wins rule its meaning. The updatePack flag is set only when registerPack
// really added a pack, not when it skipped a file without the magic.
int registerPacks()
{
    resetPackIndex();
    if (setupPackNames() != 0)
        return -1;
    PackIndex& index = packIndex;
    if (appendedPackMode) {
        std::string display;
        size_t slash = appendedPackPath.find_last_of('/');
        // The display name is the part after the last '/' converted to CP932, or the whole path
        // when the conversion fails.
        if (utf8ToSjis(appendedPackPath.substr(slash == std::string::npos ? 0 : slash + 1), display) != 0)
            display = appendedPackPath;
        if (registerPack(appendedPackPath, display, appendedPackOffset) != 0)
            return -1;
    } else {
        if (scanPackFolders(applicationFolder, packScanMaxDepth) != 0)
            return -1;
        for (int slot = 1; slot <= packUpdateSlots; ++slot) {
            if (index.updateSlots[slot].empty())
                continue;
            size_t before = index.packs.size();
            if (registerPack(index.updateSlots[slot], index.updateDisplay[slot], 0) != 0)
                return -1;
            if (index.packs.size() > before)
                index.packs.back().updatePack = true;
        }
    }
    if (readAllTables() != 0 || resolveAndSort() != 0) {
        // Clearing entries makes every later lookup return not found, because findLookupRecord
        // gives up on an empty index.
        index.entries.clear();
        return -1;
    }
    buildLookup();
    return 0;
}

namespace {

// The lookup record of name, or null.
const uint8_t* findLookupRecord(const char* name, size_t length, uint32_t& position)
{
    const PackIndex& index = packIndex;
    // The length limit matters because a record stores the name length in a single byte.
    if (length > packNameMax || index.entries.empty())
        return nullptr;
    uint32_t key = packKeyOf(name, length);
    uint64_t bucket = uint64_t(key) >> index.bucketShift;
    const PackIndexBucket& first = index.buckets[bucket];
    const uint8_t* p = index.lookupRecords.data() + first.recordOffset;
    const uint8_t* end = index.lookupRecords.data() + index.buckets[bucket + 1].recordOffset;
    // position starts at the bucket's first entry and counts records, so it ends as the entry's
    // index in entries. Records inside a bucket ascend by key, so a larger key ends the search
    // early.
    for (position = first.firstEntry; p < end; ++position) {
        uint32_t recordKey = readLe32(p);
        size_t recordLength = p[4];
        const char* recordName = reinterpret_cast<const char*>(p + lookupRecordHead);
        if (recordKey > key)
            break;
        // Stored names are lowered; callers pass canonical (lowered) names, so the
        // plain compare nearly always decides.
        if (recordKey == key && recordLength == length &&
            (bytesEqual(recordName, name, length) || sjisCompareNoCase(recordName, length, name, length) == 0))
            return p;
        p += lookupRecordHead + recordLength;
    }
    return nullptr;
}

}  // namespace

int32_t packIndexFind(const char* name, size_t length)
{
    uint32_t position = 0;
    return findLookupRecord(name, length, position) ? int32_t(position) : -1;
}

int findPackMember(FileRequest& request, const char* name)
{
    uint32_t position = 0;
    // Uses strlen, so name must end with a NUL. Bytes 5, 6 and 7 of the record are the type, the
    // pack number and the eight-byte position, as buildLookup wrote them.
    const uint8_t* record = findLookupRecord(name, std::strlen(name), position);
    if (!record)
        return 0;
    request.source = fileSourcePack;
    request.type = record[5];
    request.packNumber = record[6];
    request.indexPosition = int32_t(position);
    request.entryPosition = int64_t(readLe64(record + 7));
    return 2;
}

void resetPackIndex()
{
    // Assigning a default PackIndex empties the pack list, the update slots, the entries and the
    // lookup tables. packNameCodec is left as it is.
    packIndex = PackIndex{};
}
