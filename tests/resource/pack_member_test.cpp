// Loading pack members: stored and zlib members, checksums, repair from the parity
// block, and members whose entries or bytes cannot be trusted.
#include <zlib.h>

#include "formats/bytes.h"
#include "formats/hash.h"
#include "formats/pack_format.h"
#include "formats/pack_repair.h"
#include "resource/pack_member.h"
#include "tests/resource/pack_test_support.h"

using namespace packtest;

namespace {

struct PackMembers : TitleFolder {
    // Packs one member, registers, and returns its entry.
    PackEntry packOne(const std::string& name, const std::vector<uint8_t>& bytes, int storage, bool repair = true)
    {
        PackWriteOptions options;
        options.repairRecords = repair;
        PackInput input{name, bytes};
        input.storage = storage;
        pack("data.mpf", {input}, options);
        // The entry is read back from the written file, so its dataOffset and lengths are the
        // packer's own values. Registration only happens in loadMember.
        return entryNamed(root / "data.mpf", name);
    }

    // 0 and the bytes, or the failure and the first message.
    int loadMember(const char* name, std::vector<uint8_t>& out)
    {
        // -100 and -101 lie outside loadPackMember's results, so a failed registration or a missed
        // lookup cannot pass for a load result.
        if (registerPacks() != 0)
            return -100;
        FileRequest request;
        if (findPackMember(request, name) != 2)
            return -101;
        int r = loadPackMember(request, name);
        if (r == 0) {
            out.assign(request.data, request.data + request.size);
            // The loaded buffer belongs to the caller and is released with free.
            std::free(request.data);
        }
        return r;
    }

    void damage(const PackEntry& e, uint64_t at, uint8_t mask)
    {
        std::vector<uint8_t> all = readAll(root / "data.mpf");
        // The offset is relative to the member's stored bytes, not to the start of the file.
        all[e.dataOffset + at] ^= mask;
        writeAll(root / "data.mpf", all);
    }
};

TEST_F(PackMembers, StoredAndZlibMembersLoadWhole)
{
    for (int storage : {int(packStored), int(packZlib)}) {
        // Sizes cover an empty member, one byte, exactly one 1024-byte block and a run past
        // several blocks.
        for (size_t size : {size_t(0), size_t(1), size_t(1024), size_t(5000)}) {
            fresh();
            std::vector<uint8_t> bytes(size);
            for (size_t i = 0; i < size; ++i)
                bytes[i] = uint8_t(i % 7);
            packOne("m.bin", bytes, storage);
            std::vector<uint8_t> out;
            EXPECT_EQ(loadMember("m.bin", out), 0) << storage << " " << size;
            EXPECT_EQ(out, bytes);
        }
    }
}

TEST_F(PackMembers, OneDamagedBlockIsRepairedInMemoryOnly)
{
    for (int storage : {int(packStored), int(packZlib)}) {
        fresh();
        // 4500 bytes make 4 full 1024-byte blocks and a last block of 404.
        std::vector<uint8_t> bytes = noise(4500, 3);  // five blocks, the last short
        PackEntry e = packOne("m.bin", bytes, storage);
        std::vector<uint8_t> before = readAll(root / "data.mpf");
        // Several bytes of one block, including one in the short last block's range.
        uint64_t block = e.storedLength > 4096 ? 4 : 1;
        // Random bytes do not shrink under zlib, so storedLength is above 4096 in both storages.
        // Block 4 is then damaged at 4096, 4099 and 4296, all inside the short last block.
        for (uint64_t k : {0u, 3u, 200u})
            if (block * 1024 + k < e.storedLength)
                damage(e, block * 1024 + k, 0x5A);
        std::vector<uint8_t> damaged = readAll(root / "data.mpf");
        std::vector<uint8_t> out;
        EXPECT_EQ(loadMember("m.bin", out), 0) << storage;
        EXPECT_EQ(out, bytes);
        // Repair happens in memory only: the file keeps its damaged bytes.
        EXPECT_EQ(readAll(root / "data.mpf"), damaged) << "the pack is never rewritten";
        EXPECT_NE(damaged, before);
    }
}

TEST_F(PackMembers, MembersThatCannotBeRepairedFailWith104100)
{
    struct Case {
        const char* what;
        int storage;
        bool repairData;
        std::vector<uint64_t> damagedBytes;
    };
    // Offsets 100 and 1124 are both byte 100 of their 1024-byte block, the case the parity cannot
    // rebuild. Without repair records, a single damaged byte is already fatal.
    const Case cases[] = {
        {"two blocks damaged at the same position", packStored, true, {100, 1124}},
        {"two zlib blocks damaged at the same position", packZlib, true, {100, 1124}},
        {"no repair data", packStored, false, {100}},
    };
    for (const Case& c : cases) {
        fresh();
        PackEntry e = packOne("bg\\broken.png", noise(3000, 4), c.storage, c.repairData);
        for (uint64_t at : c.damagedBytes)
            damage(e, at, 0x11);
        std::vector<uint8_t> out;
        EXPECT_EQ(loadMember("bg\\broken.png", out), -2) << c.what;
        EXPECT_EQ(firstReport(), 104100) << c.what;
        std::string text = firstReportText();
        EXPECT_NE(text.find(".\\data.mpf"), std::string::npos) << c.what;
        EXPECT_NE(text.find("bg\\broken.png"), std::string::npos) << c.what;
    }
}

TEST_F(PackMembers, EntriesThatLieAboutLengthsAreRefusedBeforeAllocating)
{
    struct Case {
        const char* what;
        int storage;
        uint32_t unpackedLength;
        int result;
        int message;
    };
    const Case cases[] = {
        {"stored member whose unpacked length differs", packStored, 5000, -2, 104100},
        {"zlib member claiming more than deflate can give", packZlib, 0xFFFFFFF0u, -2, 104100},
        {"zlib member whose stream ends short", packZlib, 3001, -2, 104100},
        {"zlib member whose stream holds more", packZlib, 2999, -2, 900040},
    };
    for (const Case& c : cases) {
        fresh();
        PackEntry e = packOne("m.bin", std::vector<uint8_t>(3000, 'a'), c.storage);
        // The unpacked length sits one byte past the storage byte. For zlib, 3001 leaves the
        // stream short and 2999 leaves extra output, which gives a different report number.
        patch(root / "data.mpf", packStorageBytePosition(e) + 1, le32(c.unpackedLength));
        std::vector<uint8_t> out;
        EXPECT_EQ(loadMember("m.bin", out), c.result) << c.what;
        EXPECT_EQ(firstReport(), c.message) << c.what;
    }
}

TEST_F(PackMembers, APackChangedAfterStartUpFailsTheLoadCleanly)
{
    PackEntry e = packOne("m.bin", noise(3000, 5), packStored);
    ASSERT_EQ(registerPacks(), 0);
    FileRequest request;
    ASSERT_EQ(findPackMember(request, "m.bin"), 2);

    // Cut inside the member: its bytes cannot be read whole.
    fs::resize_file(root / "data.mpf", e.dataOffset + 100);
    // The request was filled before the cut, and loading rereads the pack. A member cut short
    // fails with -2.
    EXPECT_EQ(loadPackMember(request, "m.bin"), -2);
    EXPECT_EQ(firstReport(), 104100);

    // Gone altogether: the pack cannot be opened.
    resetReports();
    fs::remove(root / "data.mpf");
    // A pack that cannot be opened fails with -3 and a separate report number.
    EXPECT_EQ(loadPackMember(request, "m.bin"), -3);
    EXPECT_EQ(firstReport(), 901040);
}

TEST_F(PackMembers, AnUnknownStorageIsReportedAsAnUnreadablePack)
{
    PackEntry e = packOne("m.bin", bytesOf("abc"), packStored);
    // 7 is not one of the known storage codes. The member is reported as an unreadable pack, not
    // as damaged.
    patch(root / "data.mpf", packStorageBytePosition(e), {7});
    std::vector<uint8_t> out;
    EXPECT_EQ(loadMember("m.bin", out), -3);
    EXPECT_EQ(firstReport(), 901040);
}

TEST(PackRepairBlocks, RebuildsOneBlockAndNeverTwoAtOnePosition)
{
    std::vector<uint8_t> data = noise(2500, 9);
    std::vector<uint8_t> record;
    appendPackRepairRecord(data.data(), uint32_t(data.size()), true, record);
    ASSERT_EQ(record.size(), packRepairRecordSize(2500));
    // The record starts with the block size (1024) and the block count. 2500 bytes give 3 blocks:
    // 1024, 1024 and 452.
    ASSERT_EQ(readLe32(record.data()), 1024u);
    ASSERT_EQ(readLe32(record.data() + 4), 3u);
    const uint8_t* checks = record.data() + 8;
    // Two check bytes per block come first, 6 for 3 blocks, and the parity follows them.
    const uint8_t* parity = checks + 6;
    uint32_t checksum = murmurHash2(data.data(), data.size());

    std::vector<uint8_t> copy = data;
    // Two bytes of the third block are flipped. A single damaged block can be rebuilt, and the
    // result 1 counts the repaired block.
    copy[2048] ^= 0xFF;  // the short last block, at several positions
    copy[2400] ^= 0x0F;
    EXPECT_EQ(repairPackBlocks(copy.data(), 2500, checksum, checks, 3, parity), 1);
    EXPECT_EQ(copy, data);

    copy = data;
    // Bytes 10 and 1034 are the same position (10) in blocks 0 and 1, so no rebuild is possible.
    copy[10] ^= 0x20;
    copy[1034] ^= 0x40;
    EXPECT_EQ(repairPackBlocks(copy.data(), 2500, checksum, checks, 3, parity), -1);

    // A record for another length is not used.
    EXPECT_EQ(repairPackBlocks(copy.data(), 2500, checksum, checks, 2, parity), -1);
}

}  // namespace
