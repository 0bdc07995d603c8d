// One pack member with fuzzed entry fields, stored bytes and repair record, through
// the member loader: stored and zlib members, checksum failures and repair, lengths
// that lie. Input layout:
//   [0] storage | [1..4] unpacked length | [5] flags (bit 0: unpacked = stored length,
//   bit 1: correct checksum) | [6..7] stored length (clamped to the rest) |
//   [8..11] checksum | rest: stored bytes followed by whatever repair record follows.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "formats/bytes.h"
#include "formats/hash.h"
#include "formats/pack_format.h"
#include "fuzz/scratch_folder.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "resource/file_request.h"
#include "resource/pack_index.h"
#include "resource/pack_member.h"

namespace {
const std::string& titleFolder() { return fuzzScratchFolder("pack-member"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        messageBoxSetHeadless(true);
        return true;
    }();
    (void)ready;
    if (size < 12)
        return 0;
    const uint8_t* rest = data + 12;
    size_t restLength = size - 12;
    PackEntry e;
    e.nameLength = 5;
    std::memcpy(e.name, "m.bin", 5);
    e.key = packKeyOf(e.name, 5);
    e.storage = data[0];
    e.storedLength = uint32_t(readLe16(data + 6) % (restLength + 1));
    e.unpackedLength = (data[5] & 1) ? e.storedLength : readLe32(data + 1);
    e.checksum = (data[5] & 2) ? murmurHash2(rest, e.storedLength) : readLe32(data + 8);
    std::vector<uint8_t> table;
    e.dataOffset = packHeaderSize + packEntryFixedSize + 5;
    appendPackEntry(table, e, packNameCodec);
    PackHeader header;
    header.entryCount = 1;
    header.tableLength = uint32_t(table.size());
    std::vector<uint8_t> image(packHeaderSize);
    writePackHeader(image.data(), header);
    image.insert(image.end(), table.begin(), table.end());
    image.insert(image.end(), rest, rest + restLength);

    applicationFolder = titleFolder();
    appendedPackMode = 0;
    if (hostWriteFile(hostJoin(applicationFolder, "data.mpf"), image.data(), image.size()) != hostOk)
        return 0;
    if (registerPacks() != 0)
        return 0;
    FileRequest request;
    if (findPackMember(request, "m.bin") != 2)
        __builtin_trap();  // a pack written this way must index its member
    if (loadPackMember(request, "m.bin") == 0) {
        if (request.size != e.unpackedLength)
            __builtin_trap();
        std::free(request.data);
    }
    return 0;
}
