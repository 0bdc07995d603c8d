/*
 * Exercises the host file layer against a scratch folder that is rebuilt for every test. The tests
 * map Windows-style CP932 names onto existing host files in any case, refuse malformed names, map
 * a path for a new file, and read, append, delete and list. SetUp builds the tree through the same
 * layer, so a failure there stops the test before any mapping is checked.
 */
#include "platform/hostfs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/textconv.h"

namespace {
// A scratch title folder with a few files whose names differ in case, one folder
// level, and a name whose Shift-JIS form has 0x5C as its second byte.
class HostFsTest : public ::testing::Test {
protected:
    std::string root;
    void SetUp() override
    {
        // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array and not a
        // string literal.
        char tmpl[] = "/tmp/movane-hostfs-XXXXXX";
        root = mkdtemp(tmpl);
        ASSERT_EQ(hostMakeDir(root + "/mvbin"), hostOk);
        ASSERT_EQ(hostWriteFile(root + "/mvbin/mvt00001.mbn", "x", 1), hostOk);
        ASSERT_EQ(hostMakeDir(root + "/BG"), hostOk);
        ASSERT_EQ(hostWriteFile(root + "/BG/Title.PNG", "png", 3), hostOk);
        // U+8868 "表" is 0x95 0x5C in CP932.
        ASSERT_EQ(hostMakeDir(root + "/\xE8\xA1\xA8"), hostOk);
        ASSERT_EQ(hostWriteFile(root + "/\xE8\xA1\xA8/a.txt", "t", 1), hostOk);
    }
    // One shell rm -rf removes the whole tree, with root in quotes.
    void TearDown() override { std::system(("rm -rf '" + root + "'").c_str()); }
};
}  // namespace

TEST_F(HostFsTest, MapsWindowsNamesInAnyCase)
{
    struct Case {
        const char* name;
        const char* expect;  // relative to root; null = not found
    };
    // Backslash and slash both separate components, and "." and doubled separators are skipped. A
    // hit comes back in the host's own spelling, so "bg\\title.png" gives /BG/Title.PNG.
    const Case cases[] = {
        {"mvbin\\MVT00001.MBN", "/mvbin/mvt00001.mbn"},
        {"MVBIN/mvt00001.mbn", "/mvbin/mvt00001.mbn"},
        {"bg\\title.png", "/BG/Title.PNG"},
        {"./bg//TITLE.png", "/BG/Title.PNG"},
        {"\x95\x5C\\A.TXT", "/\xE8\xA1\xA8/a.txt"},  // second byte 0x5C is not a separator
        {"bg\\missing.png", nullptr},
        {"nothing\\title.png", nullptr},
    };
    for (const Case& c : cases) {
        std::string path;
        int r = hostMapPath(root, c.name, path);
        if (c.expect) {
            EXPECT_EQ(r, hostOk) << c.name;
            EXPECT_EQ(path, root + c.expect) << c.name;
        } else {
            EXPECT_EQ(r, hostNotFound) << c.name;
        }
    }
}

TEST_F(HostFsTest, RefusesNamesThatAreNotCp932)
{
    std::string path;
    // A name that fails CP932 decoding gets hostBadName, not hostNotFound.
    EXPECT_EQ(hostMapPath(root, "\x81", path), hostBadName);  // a lone lead byte
    EXPECT_EQ(hostMapPath(root, "", path), hostBadName);
}

TEST_F(HostFsTest, MapForWriteKeepsANewLastComponent)
{
    std::string path;
    // Only the folders must exist. The last component is kept as given, since nothing on disk has
    // that name yet.
    EXPECT_EQ(hostMapPathForWrite(root, "BG\\new.txt", path), hostOk);
    EXPECT_EQ(path, root + "/BG/new.txt");
    EXPECT_EQ(hostMapPathForWrite(root, "nofolder\\new.txt", path), hostNotFound);
}

TEST_F(HostFsTest, ReadWriteAppendDeleteAndList)
{
    std::string f = root + "/log.txt";
    EXPECT_EQ(hostAppendFile(f, "ab", 2), hostOk);
    EXPECT_EQ(hostAppendFile(f, "cd", 2), hostOk);
    std::vector<uint8_t> data;
    EXPECT_EQ(hostReadFile(f, data), hostOk);
    EXPECT_EQ(std::string(data.begin(), data.end()), "abcd");
    // The third argument caps the size, and the 4-byte file is over a cap of 3.
    EXPECT_EQ(hostReadFile(f, data, 3), hostTooLarge);
    char two[2];
    EXPECT_EQ(hostReadAt(f, 2, two, 2), hostOk);
    EXPECT_EQ(std::string(two, 2), "cd");
    // Offset 3 plus 2 bytes needs a fifth byte, so a short read counts as an error and not as a
    // partial result.
    EXPECT_EQ(hostReadAt(f, 3, two, 2), hostIoError);  // runs past the end
    EXPECT_EQ(hostFileSize(f), 4);

    std::vector<HostDirEntry> entries;
    // Root holds four entries: BG, log.txt, mvbin and the U+8868 folder. The positions checked
    // match ascending byte order of host names: BG (0x42) comes first and the folder whose UTF-8
    // name begins 0xE8 comes last.
    EXPECT_EQ(hostListDir(root, entries), hostOk);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].hostName, "BG");
    EXPECT_TRUE(entries[0].isDir);
    EXPECT_EQ(entries[3].sjisName, "\x95\x5C");

    EXPECT_EQ(hostDeleteFile(f), hostOk);
    EXPECT_EQ(hostDeleteFile(f), hostNotFound);
    EXPECT_EQ(hostReadFile(f, data), hostNotFound);
}
