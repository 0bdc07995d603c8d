// The blocks of the compiler link, read as hostile input: the runtime's walk of the
// handed-over files, the folder text of block 1, and mvtool mv's reading of block 1.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/compiler_link_layout.h"
#include "resource/compiler_link_files.h"
#include "tools/link_handover.h"

namespace {

namespace cl = compilerlink;

// Appends v as four little-endian bytes, the form of every length in a record.
void putU32(std::vector<uint8_t>& b, uint32_t v)
{
    uint8_t w[4];
    writeLe32(w, v);
    b.insert(b.end(), w, w + 4);
}

// A record as the compiler writes it; nameLength overrides the stored length.
void putRecord(std::vector<uint8_t>& b, const std::string& name, const std::string& data, int64_t nameLength = -1)
{
    // By default the stored length counts the name and its zero. A given nameLength replaces only
    // the stored number; the bytes written stay the name plus a zero, so the two can disagree on
    // purpose.
    putU32(b, nameLength < 0 ? uint32_t(name.size() + 1) : uint32_t(nameLength));
    b.insert(b.end(), name.begin(), name.end());
    b.push_back(0);
    putU32(b, uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
}

TEST(CompilerLinkBlock, WalksTheRecordsTheCompilerWrites)
{
    // One file with data, one empty, and one with a non-ASCII name, covering an empty data field
    // and a Shift-JIS name.
    std::vector<OutputFile> written = {
        {"mvbin\\mvt00001.mbn", {1, 2, 3}},
        {"mvbin\\mve.mbn", {}},
        {"cg\\\x83\x65\x83\x58\x83\x67.png", {9}},  // a Shift-JIS name ("テスト")
    };
    // The buffer is sized by handOverSize and filled by writeHandOver, as a real handover would
    // be.
    uint64_t size = handOverSize(written);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> block(size);
    writeHandOver(written, block.data(), block.size());

    std::vector<CompilerLinkFile> files;
    ASSERT_EQ(readCompilerLinkBlock(block.data(), block.size(), 3, files), 0);
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].name, "mvbin\\mvt00001.mbn");
    EXPECT_EQ(files[0].bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(files[1].bytes.empty());
    // The type is chosen from the .png extension.
    EXPECT_EQ(files[2].type, 2);  // PNG, by the name
}

TEST(CompilerLinkBlock, RefusesEveryMalformedBlockAndKeepsNothing)
{
    // 260 characters plus the zero putRecord adds make a stored length of 261, one past the limit.
    std::string name261(260, 'a');
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
        uint32_t count;
    };
    auto one = [](const std::string& name, const std::string& data, int64_t length = -1) {
        std::vector<uint8_t> b;
        putRecord(b, name, data, length);
        return b;
    };
    std::vector<Case> cases;
    cases.push_back({"fewer records than the count", one("mvbin\\mvc.mbn", "x"), 2});
    {
        std::vector<uint8_t> b = one("mvbin\\mvc.mbn", "x");
        // One extra byte after a complete record.
        b.push_back(0);
        cases.push_back({"bytes left over", b, 1});
    }
    {
        std::vector<uint8_t> b = one("mvbin\\mvc.mbn", "xyz");
        // Removing the last data byte leaves the stored data length one byte past the block's end.
        b.pop_back();
        cases.push_back({"data past the end", b, 1});
    }
    cases.push_back({"name length 0", one("", "x", 0), 1});
    cases.push_back({"name length above 260", one(name261, "x"), 1});
    cases.push_back({"name length past the end", one("mvbin\\mvc.mbn", "", 4000), 1});
    // A length of 5 ends inside "mvbin", so its range holds no zero.
    cases.push_back({"name not terminated within its length", one("mvbin\\mvc.mbn", "x", 5), 1});
    // The pointer-and-length constructor keeps the embedded zero, which a plain string literal
    // would cut off.
    cases.push_back({"name holding a zero early", one(std::string("mvbin\0x.mbn", 11), "x"), 1});
    cases.push_back({"upper-case name", one("MVBIN\\mvc.mbn", "x"), 1});
    cases.push_back({"slash in the name", one("mvbin/mvc.mbn", "x"), 1});
    cases.push_back({"dot segments", one("mvbin\\..\\mvc.mbn", "x"), 1});
    cases.push_back({"no CP932 form", one("mvbin\\\x81\x7f.mbn", "x"), 1});
    // Two bytes, too short even for the first four-byte length.
    cases.push_back({"a bare length", std::vector<uint8_t>{5, 0}, 1});

    for (const Case& c : cases) {
        // Each case starts with a stale entry, to show that a refusal empties the list instead of
        // leaving old or partial records.
        std::vector<CompilerLinkFile> files = {CompilerLinkFile{"old", {1}, 0}};
        EXPECT_EQ(readCompilerLinkBlock(c.block.data(), c.block.size(), c.count, files), -1) << c.what;
        EXPECT_TRUE(files.empty()) << c.what;
    }
}

TEST(CompilerLinkBlock, Block1FolderAndRequest)
{
    std::vector<uint8_t> block(cl::block1Size, 0);
    std::string folder, error;
    EXPECT_EQ(cl::readFolder(block.data(), folder), -1);  // empty
    std::memset(block.data() + cl::folder, 'a', cl::folderCapacity);
    EXPECT_EQ(cl::readFolder(block.data(), folder), -1);  // not terminated inside the block
    // A folder of folderCapacity characters leaves no room for its zero and is refused; one
    // character fewer fits.
    EXPECT_EQ(cl::writeFolder(block.data(), std::string(cl::folderCapacity, 'a')), -1);
    ASSERT_EQ(cl::writeFolder(block.data(), std::string(cl::folderCapacity - 1, 'a')), 0);
    EXPECT_EQ(cl::readFolder(block.data(), folder), 0);
    EXPECT_EQ(folder.size(), cl::folderCapacity - 1);

    // mvtool mv: the version first, then an absolute folder.
    ASSERT_EQ(cl::writeFolder(block.data(), "/titles/demo"), 0);
    // A version other than cl::version is refused, and the error text names the number found.
    writeLe32(block.data() + cl::linkVersion, 553);
    EXPECT_EQ(readLinkRequest(block.data(), block.size(), folder, error), -1);
    EXPECT_NE(error.find("553"), std::string::npos);
    writeLe32(block.data() + cl::linkVersion, cl::version);
    ASSERT_EQ(readLinkRequest(block.data(), block.size(), folder, error), 0);
    EXPECT_EQ(folder, "/titles/demo");
    // writeFolder accepts a relative folder, but readLinkRequest refuses it.
    ASSERT_EQ(cl::writeFolder(block.data(), "relative"), 0);
    EXPECT_EQ(readLinkRequest(block.data(), block.size(), folder, error), -1);
    EXPECT_EQ(readLinkRequest(block.data(), 100, folder, error), -1);

    EXPECT_EQ(cl::announcedBlock2Size(block.data()), 16u);  // 0 means 16
}

}  // namespace
