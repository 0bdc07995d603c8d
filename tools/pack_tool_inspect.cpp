// mvtool list, extract and verify: read a pack the way the runtime does (the same
// table checks, the same member loader with its repair), without the runtime's
// message dialog.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/bytes.h"
#include "formats/hash.h"
#include "formats/pack_repair.h"
#include "formats/sjis.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "resource/file_request.h"
#include "resource/pack_member.h"
#include "tools/commands.h"
#include "tools/pack_tool_options.h"

namespace {

struct ToolMember {
    std::string name;  // CP932, as stored
    uint8_t type;
    PackMemberLayout layout;
};

constexpr const char* typeNames[] = {"other", "bmp", "png", "jpg", "gif", "wav", "ogg", "psd", "mcg", "psb", "webp"};

// Types beyond the table are shown by number, e.g. type 12 prints as "type12".
std::string typeName(uint8_t type) { return type < std::size(typeNames) ? typeNames[type] : "type" + std::to_string(type); }

std::string storageName(uint8_t storage)
{
    // Storage kinds other than stored and zlib are shown as "storage" followed by the number.
    return storage == packStored ? "stored" : storage == packZlib ? "zlib" : "storage" + std::to_string(storage);
}

const char* statusText(PackTableStatus status)
{
    switch (status) {
    case PackTableStatus::notAPack: return "not a pack archive (no MPF magic)";
    case PackTableStatus::tooOld: return "the pack's format version is older than 234";
    case PackTableStatus::damaged: return "the header or the entry table is damaged";
    case PackTableStatus::readError: return "cannot be read";
    case PackTableStatus::ok: break;
    }
    return "ok";
}

// Opens a pack and reads its table. 0, or -1 after printing why.
int readMembers(const char* command, const std::string& path, const PackNameCodec& codec, PackFile& pack,
                PackHeader& header, std::vector<ToolMember>& members)
{
    if (pack.open(path, 0) != 0) {
        packToolError(command, "cannot open " + path);
        return -1;
    }
    PackTableStatus status = readPackFileHeader(pack, header);
    if (status == PackTableStatus::ok) {
        // forEachPackEntry takes status by reference, so damage found while walking the entries is
        // reported by the same check below as a bad header.
        forEachPackEntry(pack, codec, status, [&](const PackEntry& e) {
            ToolMember m;
            // Names are copied using the stored length, without relying on a terminator.
            m.name.assign(e.name, e.nameLength);
            m.type = e.type;
            m.layout = packMemberLayoutOf(e);
            members.push_back(std::move(m));
            return 0;
        });
    }
    if (status != PackTableStatus::ok) {
        packToolError(command, path + ": " + statusText(status));
        return -1;
    }
    return 0;
}

const char* memberErrorText(PackMemberError error)
{
    switch (error) {
    case PackMemberError::damaged: return "damaged beyond repair";
    case PackMemberError::outOfMemory: return "out of memory";
    case PackMemberError::inflateBuffer: return "the zlib stream holds more than the stated length";
    case PackMemberError::inflateFailed: return "zlib failed";
    case PackMemberError::unknownStorage: return "unknown storage";
    case PackMemberError::none: break;
    }
    return "ok";
}

// A member name as a relative host path, or "" when it is not safe to write: it
// must already be canonical apart from case (no '.', '..', empty or leading
// components, no ':' prefix) and convert to UTF-8.
std::string safeHostName(const std::string& name)
{
    char canonical[packNameMax + 1];
    // canonicalName writes the canonical form into a buffer of packNameMax + 1 bytes; a name it
    // cannot canonicalize is refused.
    if (name.empty() || canonicalName(name.c_str(), canonical, sizeof canonical) != 0)
        return "";
    std::string lowered = name;
    sjisLowerInPlace(lowered.data(), lowered.size());
    // Comparing against the lowered name rather than the name itself lets case be the only
    // permitted difference from the canonical form.
    if (lowered != canonical)
        return "";
    // In CP932 the byte 0x5C can be the second byte of a double-byte character, so separators are
    // replaced only after conversion to UTF-8.
    std::string utf8;
    // A name that does not convert from CP932 to UTF-8 is refused.
    if (sjisToUtf8(name, utf8) != 0)
        return "";
    // In UTF-8, '\' is only ever a separator.
    for (char& c : utf8)
        if (c == '\\')
            c = '/';
    return utf8;
}

int writeMember(const std::string& root, const std::string& relative, const uint8_t* data, size_t size)
{
    // Makes each parent folder in turn before writing the file: a/b/c.png makes root/a, then
    // root/a/b, then writes root/a/b/c.png; failing to make any folder stops the write.
    size_t from = 0;
    while (true) {
        size_t slash = relative.find('/', from);
        if (slash == std::string::npos)
            break;
        if (hostMakeDir(hostJoin(root, relative.substr(0, slash))) != hostOk)
            return -1;
        from = slash + 1;
    }
    return hostWriteFile(hostJoin(root, relative), data, size) == hostOk ? 0 : -1;
}

// What list, extract and verify share: the options, the usage text, the name codec
// and the pack's members. Returns -1 to go on, or the exit status to end with.
struct OpenedPack {
    PackToolArgs args;
    PackFile pack;
    PackHeader header;
    std::vector<ToolMember> members;
};

int openPackForCommand(const char* command, int argc, char** argv, size_t positionalCount, const char* usage,
                       OpenedPack& opened)
{
    PackToolArgs& args = opened.args;
    if (parsePackToolArgs(argc, argv, {}, {"--help"}, args) != 0)
        return 2;
    // --help takes priority over a wrong argument count; help goes to stdout with status 0, and a
    // wrong count prints usage on stderr with status 2.
    if (args.has("--help") || args.positional.size() != positionalCount) {
        std::fputs(usage, args.has("--help") ? stdout : stderr);
        return args.has("--help") ? 0 : 2;
    }
    PackNameCodec codec;
    if (packToolCodec(args, codec) != 0)
        return 2;
    if (readMembers(command, args.positional[0], codec, opened.pack, opened.header, opened.members) != 0)
        return 1;
    // -1 tells the caller to continue with opened filled in; any value of 0 or above is an exit
    // status.
    return -1;
}

}  // namespace

int toolList(int argc, char** argv)
{
    OpenedPack opened;
    if (int status = openPackForCommand("list", argc, argv, 1,
                                        "usage: mvtool list [--pack-name-table T] [--pack-name-key K] PACK.mpf\n",
                                        opened);
        status >= 0)
        return status;
    const PackToolArgs& args = opened.args;
    const PackHeader& header = opened.header;
    const std::vector<ToolMember>& members = opened.members;
    std::printf("%s: version %d, %zu members\n", args.positional[0].c_str(), header.version, members.size());
    std::printf("%-6s %-7s %10s %10s %12s %-8s  %s\n", "type", "storage", "unpacked", "stored", "offset", "checksum", "name");
    // Each row shows the member's layout fields; the name is converted to UTF-8 lossily so that
    // any stored name can be printed.
    for (const ToolMember& m : members)
        std::printf("%-6s %-7s %10" PRIu32 " %10" PRIu32 " %12" PRIu64 " %08" PRIx32 "  %s\n", typeName(m.type).c_str(),
                    storageName(m.layout.storage).c_str(), m.layout.unpackedLength, m.layout.storedLength,
                    m.layout.dataOffset, m.layout.checksum, sjisToUtf8Lossy(m.name).c_str());
    return 0;
}

int toolExtract(int argc, char** argv)
{
    OpenedPack opened;
    if (int status = openPackForCommand("extract", argc, argv, 2,
                                        "usage: mvtool extract [--pack-name-table T] [--pack-name-key K] PACK.mpf DIR\n",
                                        opened);
        status >= 0)
        return status;
    const PackToolArgs& args = opened.args;
    const std::vector<ToolMember>& members = opened.members;
    PackFile& pack = opened.pack;
    const std::string& root = args.positional[1];
    // The output folder is made before any member is read; if that fails the command ends with
    // status 1.
    if (hostMakeDir(root) != hostOk) {
        packToolError("extract", "cannot make the folder " + root);
        return 1;
    }
    int failures = 0;
    // A member that cannot be named, read or written is counted and skipped, so one bad member
    // does not stop the rest.
    for (const ToolMember& m : members) {
        std::string shown = sjisToUtf8Lossy(m.name);
        std::string relative = safeHostName(m.name);
        if (relative.empty()) {
            packToolError("extract", "skipped '" + shown + "': the name could leave the folder or is not valid");
            ++failures;
            continue;
        }
        uint8_t* data = nullptr;
        bool repaired = false;
        // On success data holds unpackedLength bytes, and repaired reports whether the repair data
        // was used to mend it.
        PackMemberError error = readPackMember(pack, m.layout, m.name.c_str(), data, repaired);
        if (error != PackMemberError::none) {
            packToolError("extract", "skipped '" + shown + "': " + memberErrorText(error));
            ++failures;
            continue;
        }
        if (repaired)
            std::printf("%s: repaired from its repair data\n", shown.c_str());
        int w = writeMember(root, relative, data, m.layout.unpackedLength);
        // The buffer is released whether or not the write succeeded.
        std::free(data);
        if (w != 0) {
            packToolError("extract", "cannot write " + hostJoin(root, relative));
            ++failures;
        }
    }
    std::printf("%zu members, %d not extracted\n", members.size(), failures);
    // Exits with 1 when any member was not extracted.
    return failures ? 1 : 0;
}

int toolVerify(int argc, char** argv)
{
    OpenedPack opened;
    if (int status = openPackForCommand("verify", argc, argv, 1,
                                        "usage: mvtool verify [--pack-name-table T] [--pack-name-key K] PACK.mpf\n"
                                        "Checks every member's checksum and unpacking, and whether damaged ones can be repaired.\n",
                                        opened);
        status >= 0)
        return status;
    const PackToolArgs& args = opened.args;
    const std::vector<ToolMember>& members = opened.members;
    PackFile& pack = opened.pack;
    int repairable = 0, broken = 0, unprotected = 0;
    for (const ToolMember& m : members) {
        std::string shown = sjisToUtf8Lossy(m.name);
        uint8_t head[packRepairHeadSize] = {};
        // A repair head that cannot be read, or whose first little-endian 32-bit word is 0, counts
        // as having no repair data; this is only tallied, not treated as an error.
        if (pack.readAt(m.layout.dataOffset + m.layout.storedLength, head, sizeof head) != 0 || readLe32(head) == 0)
            ++unprotected;
        // The checksum of every member, zlib ones included (the runtime tests those
        // only when they fail to inflate).
        std::vector<uint8_t> stored(m.layout.storedLength);
        // A failed read counts the same as a failed checksum.
        bool checksumOk = pack.readAt(m.layout.dataOffset, stored.data(), stored.size()) == 0 &&
                          murmurHash2(stored.data(), stored.size()) == m.layout.checksum;
        uint8_t* data = nullptr;
        bool repaired = false;
        PackMemberError error = readPackMember(pack, m.layout, m.name.c_str(), data, repaired);
        std::free(data);
        // A member the loader cannot produce is damaged; one it produced despite a failed checksum
        // was mended by its repair data; all others are intact.
        if (error != PackMemberError::none) {
            std::printf("DAMAGED    %s: %s\n", shown.c_str(), memberErrorText(error));
            ++broken;
        } else if (!checksumOk) {
            std::printf("REPAIRABLE %s: checksum fails; the repair data mends it\n", shown.c_str());
            ++repairable;
        }
    }
    // Intact is the total minus repairable and damaged: 10 members with 1 repairable and 2 damaged
    // report 7 intact.
    std::printf("%s: %zu members, %zu intact, %d repairable, %d damaged; %d without repair data\n",
                args.positional[0].c_str(), members.size(), members.size() - size_t(repairable + broken), repairable,
                broken, unprotected);
    // Repairable members also make the exit status 1; members that only lack repair data do not.
    return repairable + broken ? 1 : 0;
}
