// Registration of packs and the merged index: which files count as packs, which
// headers and tables are refused, duplicates and update packs, and lookups.
#include <cstring>
#include <functional>

#include "formats/pack_format.h"
#include "resource/pack_member.h"
#include "tests/resource/pack_test_support.h"

using namespace packtest;

namespace {

using PackRegistration = TitleFolder;

std::vector<PackInput> one(const std::string& name, const std::string& text) { return {{name, bytesOf(text)}}; }

// With no pack at all, registration still succeeds. Every lookup returns 0 with the request's
// source left as none, and no report is raised.
TEST_F(PackRegistration, NoPacksGiveAnEmptyIndexAndEveryLookupMisses)
{
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_TRUE(packIndex.entries.empty());
    FileRequest request;
    EXPECT_EQ(findPackMember(request, "bg\\title.png"), 0);
    EXPECT_EQ(request.source, fileSourceNone);
    EXPECT_EQ(reportCount(), 0);
}

// Packs are found beside the title and in a "pac" folder one level down, whatever the case of the
// folder or file name. They are not found in pac/pac or in other folders.
TEST_F(PackRegistration, PacksBesideTheTitleAndInItsPacFolderAnyCase)
{
    pack("data.mpf", one("a.txt", "beside"));
    pack("PAC/More.MPF", one("b.txt", "in pac"));
    pack("pac/pac/deep.mpf", one("c.txt", "two levels down"));
    pack("other/x.mpf", one("d.txt", "not a pac folder"));
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(load("a.txt"), "beside");
    EXPECT_EQ(load("B.TXT"), "in pac");
    FileRequest request;
    EXPECT_EQ(findPackMember(request, "c.txt"), 0);
    EXPECT_EQ(findPackMember(request, "d.txt"), 0);
    ASSERT_EQ(packIndex.packs.size(), 2u);
    // The display path is folded to lower case and backslashes, relative to the title folder.
    EXPECT_EQ(packIndex.packs[1].displayPath, ".\\pac\\more.mpf");
}

TEST_F(PackRegistration, AFileWithoutTheMagicIsSkippedAndNotCounted)
{
    // 99 packs are the most a title may have; a .mpf without the magic is not one of them.
    for (int i = 0; i < 99; ++i)
        pack("p" + std::to_string(i) + ".mpf", one("m" + std::to_string(i), "x"));
    // Files ending in .mpf that lack the magic are passed over without a report and not counted
    // toward the limit. This includes a two-byte file shorter than the magic.
    writeAll(root / "junk.mpf", bytesOf("MPF? this is not a pack at all, not at all"));
    writeAll(root / "tiny.mpf", bytesOf("MP"));
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(packIndex.packs.size(), 99u);
    EXPECT_EQ(packIndex.entries.size(), 99u);

    pack("p99.mpf", one("m99", "x"));
    // A hundredth real pack exceeds the limit. Registration fails with the report number this test
    // expects.
    EXPECT_EQ(registerPacks(), -1);
    EXPECT_EQ(firstReport(), 104130);
}

TEST_F(PackRegistration, VersionsBelow234AndNegativeOnesAreRefused)
{
    struct Case {
        int32_t version;
        bool accepted;
    };
    // 0x8000022A is negative as an int32_t. Its low bits are 554, which would be accepted if the
    // sign were ignored.
    const Case cases[] = {{233, false}, {234, true}, {554, true}, {int32_t(0x8000022Au), false}, {0, false}};
    for (const Case& c : cases) {
        // Each version needs its own folder, since a refused data.mpf would otherwise stay for the
        // next case.
        fresh();
        PackWriteOptions options;
        options.version = c.version;
        pack("data.mpf", one("a.txt", "v"), options);
        EXPECT_EQ(registerPacks(), c.accepted ? 0 : -1) << c.version;
        if (!c.accepted) {
            EXPECT_EQ(firstReport(), 104120) << c.version;
            EXPECT_NE(std::string(firstReportText()).find(".\\data.mpf"), std::string::npos);
        }
    }
}

TEST_F(PackRegistration, TheSameNameInTwoOrdinaryPacksStopsStartUp)
{
    // Both names fold to "bg\title.png", so the two ordinary packs collide. The report names the
    // folded name.
    pack("a.mpf", one("bg\\title.png", "first"));
    pack("pac/b.mpf", one("BG/Title.png", "second"));
    EXPECT_EQ(registerPacks(), -1);
    EXPECT_EQ(firstReport(), 104150);
    EXPECT_NE(std::string(firstReportText()).find("bg\\title.png"), std::string::npos);
}

TEST_F(PackRegistration, UpdatePacksReplaceMembersAndTheHighestUpdateWins)
{
    pack("base.mpf", {{"a.txt", bytesOf("base a")}, {"b.txt", bytesOf("base b")}, {"c.txt", bytesOf("base c")}});
    // Names starting with "update" in any case mark update packs, and those in the pac folder
    // count too. The higher number wins: update3 replaces update1's b.txt, update1 replaces base's
    // a.txt, and c.txt stays from base.
    pack("UPDATE1.MPF", {{"a.txt", bytesOf("update1 a")}, {"b.txt", bytesOf("update1 b")}});
    pack("pac/update3.mpf", {{"b.txt", bytesOf("update3 b")}});
    ASSERT_EQ(registerPacks(), 0) << firstReportText();
    EXPECT_EQ(load("a.txt"), "update1 a");
    EXPECT_EQ(load("b.txt"), "update3 b");
    EXPECT_EQ(load("c.txt"), "base c");
    // The replaced entries are gone from the index; update packs come after every
    // ordinary pack.
    EXPECT_EQ(packIndex.entries.size(), 3u);
    ASSERT_EQ(packIndex.packs.size(), 3u);
    EXPECT_FALSE(packIndex.packs[0].updatePack);
    EXPECT_TRUE(packIndex.packs[1].updatePack);
    EXPECT_EQ(packIndex.packs[2].displayPath, ".\\pac\\update3.mpf");
}

TEST_F(PackRegistration, ThePackedConfigurationMarksAPackedTitle)
{
    // The mere presence of this member sets packedTitleMode.
    pack("data.mpf", one("mvbin\\mvcfg.mbn", "cfg"));
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(packedTitleMode, 1);
}

TEST_F(PackRegistration, DamagedHeadersAndTablesRefuseThePackByName)
{
    // With 8-byte names, each entry takes 27 + 8 = 35 bytes, so the table is 70 bytes long.
    std::vector<PackInput> members = {{"aaaa.txt", bytesOf("hello")}, {"bbbb.txt", bytesOf("world")}};
    struct Damage {
        const char* what;
        std::function<std::vector<uint8_t>(const std::vector<PackEntry>&)> bytes;  // the patch
        std::function<uint64_t(const std::vector<PackEntry>&)> at;                 // where it goes
    };
    // The descriptions place the table length at byte 12 and the entry count at byte 8. A 60-byte
    // table cuts the second entry. Eight little-endian bytes 0,0,0,0,1,0,0,0 make an offset of
    // 2^32. A name length of 250 runs past the 70-byte table.
    const Damage damages[] = {
        {"entries running past the table", [](auto&) { return le32(60); }, [](auto&) { return uint64_t(12); }},
        {"table longer than the file", [](auto&) { return le32(0x7FFFFFF0); }, [](auto&) { return uint64_t(12); }},
        {"more entries than the table holds", [](auto&) { return le32(1000); }, [](auto&) { return uint64_t(8); }},
        {"a member's offset beyond the file",
         [](auto&) { return std::vector<uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}; },
         [](auto& e) { return packStorageBytePosition(e[1]) + 9; }},
        {"a member's length beyond the file", [](auto&) { return le32(0xFFFFFF00u); },
         [](auto& e) { return packStorageBytePosition(e[0]) + 5; }},
        {"a name running past the table",
         [](auto&) { return std::vector<uint8_t>{encodePackNameLength(defaultPackNameCodec(), 250)}; },
         [](auto& e) { return e[1].entryPosition; }},
    };
    for (const Damage& d : damages) {
        // Each damage needs a newly written, undamaged pack.
        fresh();
        pack("data.mpf", members);
        // Offsets are taken from the real entries, so patches land on fields of the pack just
        // written.
        std::vector<PackEntry> entries = entriesOf(root / "data.mpf");
        ASSERT_EQ(entries.size(), 2u);
        patch(root / "data.mpf", d.at(entries), d.bytes(entries));
        EXPECT_EQ(registerPacks(), -1) << d.what;
        EXPECT_EQ(firstReport(), 104120) << d.what;
        EXPECT_NE(std::string(firstReportText()).find(".\\data.mpf"), std::string::npos) << d.what;
    }
}

TEST_F(PackRegistration, HeaderCountsReaching200000MembersAreRefused)
{
    // Only the header is read for the count; its table must still fit the file.
    std::vector<uint8_t> bytes(packHeaderSize + packEntryFixedSize * 200000);
    PackHeader header;
    header.entryCount = 200000;
    header.tableLength = uint32_t(packEntryFixedSize * 200000);
    writePackHeader(bytes.data(), header);
    writeAll(root / "huge.mpf", bytes);
    EXPECT_EQ(registerPacks(), -1);
    EXPECT_EQ(firstReport(), 104140);
    EXPECT_NE(std::string(firstReportText()).find("200000"), std::string::npos);
}

TEST_F(PackRegistration, PacFoldersDeeperThan32LevelsAreRefusedWhenTheScanGoesThatDeep)
{
    fs::path deep = root;
    // 33 nested pac folders against a scan depth of 40, so the scan reaches past the 32-level
    // limit.
    for (int i = 0; i < 33; ++i)
        deep /= "pac";
    fs::create_directories(deep);
    EXPECT_EQ(scanPackFolders(root.string(), 40), -1);
    EXPECT_EQ(firstReport(), 104111);
}

TEST_F(PackRegistration, AnAppendedPackIsReadAtItsOffsetAndFolderPacksAreIgnored)
{
    std::vector<uint8_t> image;
    std::string error;
    ASSERT_EQ(buildPackImage({{"mvbin\\mvt00001.mbn", noise(3000, 1)}, {"bg.png", bytesOf("appended")}}, {}, image, error), 0);
    std::vector<uint8_t> runtime = noise(777, 2);
    // The pack image is appended after 777 bytes of noise. That offset is passed below as
    // appendedPackOffset.
    runtime.insert(runtime.end(), image.begin(), image.end());
    writeAll(root / "movane-title", runtime);
    pack("data.mpf", one("bg.png", "folder"));
    // Both a folder pack and an update pack hold bg.png. The appended copy still wins, so neither
    // is registered in this mode.
    pack("update1.mpf", one("bg.png", "update"));
    appendedPackMode = 1;
    appendedPackPath = (root / "movane-title").string();
    appendedPackOffset = 777;
    ASSERT_EQ(registerPacks(), 0) << firstReportText();
    EXPECT_EQ(load("bg.png"), "appended");
    // The larger member is 3000 bytes of noise, so it checks that more than a short text loads
    // from the appended pack.
    EXPECT_EQ(load("mvbin/mvt00001.mbn").size(), 3000u);
}

TEST_F(PackRegistration, ATitleMayNameItsOwnNameScramblingAndOptionsWin)
{
    PackWriteOptions custom;
    // A custom swap table with key 0x99. Its first pair moves entry 0, which the default table
    // does not.
    custom.names = makePackNameCodec({{{0, 255}, {1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}, {11, 12}, {13, 14}, {15, 16},
                                       {17, 18}, {19, 20}, {21, 22}, {23, 24}, {25, 26}}},
                                     0x99);
    pack("data.mpf", one("bg\\a.png", "custom"), custom);
    const std::string table = "0-255,1-2,3-4,5-6,7-8,9-10,11-12,13-14,15-16,17-18,19-20,21-22,23-24,25-26";

    // With the defaults the lengths and names decode to something else: the table
    // no longer fits and the pack is refused.
    EXPECT_EQ(registerPacks(), -1);
    // Under the default table, the stored length bytes decode to other lengths and the table no
    // longer fits.
    EXPECT_EQ(firstReport(), 104120);
    resetReports();
    FileRequest request;

    // The title's settings file gives the same pairs and key, with the key written as hex "99", so
    // registration now succeeds.
    writeAll(root / "movane.ini", bytesOf("[format]\npack-name-table = " + table + "\npack-name-key = 99\n"));
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(load("bg/a.png"), "custom");

    // An option replaces the title's setting.
    engineOptions.packNameKey = "3c";
    // Only the key differs from the title's setting and lengths depend only on the table, so
    // registration still succeeds. Names decode differently, though, and the lookup misses with 0.
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(findPackMember(request, "bg\\a.png"), 0);

    // A malformed setting stops start-up and says which one.
    engineOptions.packNameKey = "zz";
    testing::internal::CaptureStderr();
    // The error goes to standard error and names the option, not the title's setting.
    EXPECT_EQ(registerPacks(), -1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("--pack-name-key"), std::string::npos);
}

TEST_F(PackRegistration, LookupFillsTheRequestWithTheEntry)
{
    pack("data.mpf", {{"se\\click.wav", bytesOf("RIFF")}, {"pic.dat", bytesOf("x"), 8}});
    ASSERT_EQ(registerPacks(), 0);
    FileRequest request;
    // A hit returns 2 and fills source, type, pack number and the storage byte's position.
    ASSERT_EQ(findPackMember(request, "se\\click.wav"), 2);
    EXPECT_EQ(request.source, fileSourcePack);
    EXPECT_EQ(request.type, fileTypeWave);
    EXPECT_EQ(request.packNumber, 0);
    PackEntry e = entryNamed(root / "data.mpf", "se\\click.wav");
    EXPECT_EQ(request.entryPosition, int64_t(packStorageBytePosition(e)));
    // The entry's type code is authoritative, whatever the name says.
    ASSERT_EQ(findPackMember(request, "pic.dat"), 2);
    EXPECT_EQ(request.type, fileTypeMcg);
}

}  // namespace
