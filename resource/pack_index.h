// The merged pack index: every member of every pack of the title, built once at
// start-up by registerPacks and read-only afterwards.
//
// Packs are the *.mpf files in the title folder and its "pac" folder (any case), and
// the update packs update1.mpf ... update9.mpf found there, registered after all the
// ordinary packs in slot order; or, in appended-pack mode, the one pack appended to
// the runtime. The index holds only live entries: a member that an update pack
// replaces is dropped while the index is built (a later update pack, or a later
// entry of the same update pack, wins), and the same name in two ordinary packs
// stops start-up with message 104150.
//
// Entries are sorted by key (unsigned); a bucket table by the key's top bits gives
// the run of entries to search (about one), and each entry's key and name lie side by
// side, so a lookup is one hash, two memory reads and one name compare; it opens no
// file. Decoded names are kept in memory, lowered.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/pack_names.h"
#include "resource/file_request.h"

constexpr int packListCapacity = 100;     // the 100th pack is refused (104130)
constexpr uint32_t packMemberLimit = 200000;  // reaching it is refused (104140)
constexpr int packUpdateSlots = 9;
constexpr int packScanFolderCapacity = 1000;  // folder list of the scan (104110)
constexpr int packScanDepthLimit = 32;        // folder depth of the scan (104111)
constexpr int packScanMaxDepth = 1;           // the title folder and its pac folder

struct PackSource {
    std::string hostPath;     // the file to open
    std::string displayPath;  // CP932, as messages show it (".\pac\data.mpf", lowered)
    uint64_t baseOffset = 0;  // where the pack starts in the file
    bool updatePack = false;  // file name update1 ... update9 (any case)
};

struct PackIndexEntry {
    uint32_t key;
    uint32_t nameOffset;  // into PackIndex::names
    uint8_t nameLength;
    uint8_t type;
    uint8_t storage;
    uint8_t packNumber;
    uint32_t checksum;
    uint32_t unpackedLength;
    uint32_t storedLength;
    uint64_t dataOffset;
    uint64_t entryPosition;  // of the name-length byte, from the pack's start
};

// A bucket of the lookup: its first entry position and where its records start.
struct PackIndexBucket {
    uint32_t firstEntry;
    uint32_t recordOffset;
};

struct PackIndex {
    std::vector<PackSource> packs;               // the pack number is the position
    std::string updateSlots[packUpdateSlots + 1];  // host paths of update1..9 (0 unused)
    std::string updateDisplay[packUpdateSlots + 1];
    uint32_t totalEntryCount = 0;                // sum of the header counts
    std::vector<PackIndexEntry> entries;         // live entries, ascending key
    // What a lookup reads, one record per entry in key order: key (4 bytes), name
    // length (1), type code (1), pack number (1), storage byte position (8), lowered
    // name; numbers little-endian. Key, name and result share cache lines.
    std::vector<uint8_t> lookupRecords;
    std::vector<char> names;                     // decoded names, ASCII lowered
    std::vector<PackIndexBucket> buckets;        // entries with key >> bucketShift == b: [buckets[b], buckets[b+1])
    int bucketShift = 32;
};

extern PackIndex packIndex;
// The name scrambling in use; built from the title's settings by setupPackNames.
extern PackNameCodec packNameCodec;

// The pack appended to the runtime, when appendedPackMode is set: the file and the
// offset of the pack in it. Start-up sets both before registerPacks.
extern std::string appendedPackPath;
extern uint64_t appendedPackOffset;

// Builds packNameCodec from movane.ini ([format] pack-name-table, pack-name-key) in
// the title folder, each replaced by its option (--pack-name-table, --pack-name-key)
// when given. 0, or -1 after a message box naming the bad setting.
int setupPackNames();

// Finds and checks every pack and builds the index (setupPackNames first). 0, or -1
// after a reported message; start-up then ends.
int registerPacks();

// Walks root (a host folder, depth 1) breadth first, entering only folders named
// "pac" (any case) down to maxDepth, registering the packs found and filling the
// update slots. 0, or -1 after a reported message.
int scanPackFolders(const std::string& root, int maxDepth);

// Checks a pack's header and takes it into the pack list. 0 also when the file is
// not a pack (no magic; it is skipped); -1 or -2 (cannot be opened) after a message.
int registerPack(const std::string& hostPath, const std::string& displayPath, uint64_t baseOffset);

// Looks up a canonical member name: 2 found (the request filled: source 2, type,
// pack number, index position, storage byte position), 0 not found.
int findPackMember(FileRequest& request, const char* name);

// Position of the live entry of name in packIndex.entries, or -1.
int32_t packIndexFind(const char* name, size_t length);

// Forgets the index and every pack (tests, fuzzing).
void resetPackIndex();
