// Read faults: every read a loader makes is made to fail in turn, as a failing disk
// would. The loader must fail, raise exactly one numbered report (the one that says
// what could not be read) and leave nothing behind (the sanitizer run checks that).
#include <functional>

#include "formats/script_file_layout.h"
#include "graphics/picture.h"
#include "platform/hostfs.h"
#include "script/script_files.h"
#include "tests/resource/pack_test_support.h"

using namespace packtest;

namespace {

// mve.mbn with one message: the header, then number and text.
std::vector<uint8_t> messageCatalogueFile()
{
    std::vector<uint8_t> b(messageCatalogueRecordsOffset, 0);
    b[messageCatalogueCountOffset] = 1;
    for (uint8_t v : le32(900001))
        b.push_back(v);
    for (char c : std::string("read-fault test"))
        b.push_back(uint8_t(c));
    b.push_back(0);
    return b;
}

// A 2 x 2 PNG, 8-bit RGBA.
const std::vector<uint8_t> smallPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x12, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x08, 0x1b, 0x18, 0x60, 0x0c, 0x00, 0x40, 0x57,
    0x06, 0xfb, 0x56, 0x7c, 0xc5, 0xa6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

int loadPicture(const char* name)
{
    pictureExtensionOrder[0] = 1;  // .png
    DecodedPicture out;
    int r = pictureLoadByName(name, out);
    bool filled = out.pixels.bytes != nullptr;
    decodedPictureFree(out);
    // A failed load must not hand back a picture, a clean one must.
    return r == 0 && !filled ? -100 : r;
}

struct ReadFaults : TitleFolder {
    void SetUp() override
    {
        TitleFolder::SetUp();
        stopFlag.store(0);  // a fatal report stops the engine, and a stopping engine decodes nothing
    }
    void TearDown() override
    {
        hostfsFailReadAt(0);
        TitleFolder::TearDown();
    }
};

struct FaultCase {
    const char* loader;
    // Writes the title's files and runs the steps before the load (reads not counted).
    std::function<void(ReadFaults&)> prepare;
    std::function<int()> load;
    uint64_t reads;  // the reads of a clean load, each of which is failed in turn
    int report;      // the one message a failed read raises
};

void packWith(ReadFaults& t, const char* name, const std::vector<uint8_t>& bytes, int storage)
{
    t.pack("data.mpf", {{name, bytes, -1, storage}, {"other.txt", bytesOf("filler")}});
}

// A stored member with one damaged byte: a clean load reads the data, then the
// repair record's head and body, and mends it.
void damagedMember(ReadFaults& t)
{
    t.pack("data.mpf", {{"blob.bin", noise(3000, 7), -1, packStored}});
    PackEntry e = entryNamed(t.root / "data.mpf", "blob.bin");
    std::vector<uint8_t> bytes = readAll(t.root / "data.mpf");
    patch(t.root / "data.mpf", e.dataOffset + 1500, {uint8_t(bytes[e.dataOffset + 1500] ^ 0x5A)});
}

int loadWhole(const char* name)
{
    FileRequest request;
    if (locateFile(request, name, true) <= 0)
        return -100;
    int r = loadFile(request, name);
    if (r == 0)
        std::free(request.data);
    return r;
}

void registered(ReadFaults& t)
{
    ASSERT_EQ(registerPacks(), 0);
    ASSERT_EQ(reportCount(), 0);
}

const FaultCase faultCases[] = {
    {"pack registration (header, then the table)",
     [](ReadFaults& t) { packWith(t, "mvbin\\mve.mbn", messageCatalogueFile(), packStored); },
     [] { return registerPacks(); }, 5, 901040},
    {"update pack registration",
     [](ReadFaults& t) {
         packWith(t, "mvbin\\mve.mbn", messageCatalogueFile(), packStored);
         t.pack("update1.mpf", {{"mvbin\\mve.mbn", messageCatalogueFile()}});
     },
     [] { return registerPacks(); }, 10, 901040},
    {"compiled file, stored in a pack",
     [](ReadFaults& t) {
         packWith(t, "mvbin\\mve.mbn", messageCatalogueFile(), packStored);
         registered(t);
     },
     [] { return loadMessageCatalogue(); }, 1, 104100},
    {"compiled file, deflated in a pack",
     [](ReadFaults& t) {
         packWith(t, "mvbin\\mve.mbn", messageCatalogueFile(), packZlib);
         registered(t);
     },
     [] { return loadMessageCatalogue(); }, 1, 104100},
    {"damaged member mended by its repair record",
     [](ReadFaults& t) {
         damagedMember(t);
         registered(t);
     },
     [] { return loadWhole("blob.bin"); }, 3, 104100},
    {"loose compiled file",
     [](ReadFaults& t) {
         writeAll(t.root / "mvbin" / "mve.mbn", messageCatalogueFile());
         registered(t);
     },
     [] { return loadMessageCatalogue(); }, 1, 104010},
    {"loose picture",
     [](ReadFaults& t) {
         writeAll(t.root / "bg" / "Title.PNG", smallPng);
         registered(t);
     },
     [] { return loadPicture("BG/title"); }, 1, 104010},
    {"picture in a pack",
     [](ReadFaults& t) {
         packWith(t, "bg\\title.png", smallPng, packStored);
         registered(t);
     },
     [] { return loadPicture("bg\\title"); }, 1, 104100},
};

TEST_F(ReadFaults, EveryFailedReadFailsTheLoadWithOneReport)
{
    for (const FaultCase& c : faultCases) {
        SCOPED_TRACE(c.loader);
        fresh();
        c.prepare(*this);
        hostfsFailReadAt(0);
        ASSERT_EQ(c.load(), 0) << firstReportText();
        ASSERT_EQ(reportCount(), 0);
        const uint64_t reads = hostfsReadCount();
        ASSERT_EQ(reads, c.reads);
        for (uint64_t k = 1; k <= reads; ++k) {
            SCOPED_TRACE("read " + std::to_string(k) + " of " + std::to_string(reads) + " fails");
            fresh();
            c.prepare(*this);
            hostfsFailReadAt(int(k));
            int result = c.load();
            uint64_t readsMade = hostfsReadCount();
            hostfsFailReadAt(0);
            EXPECT_GE(readsMade, k);  // the failing read was made
            EXPECT_LT(result, 0);
            EXPECT_EQ(reportCount(), 1);
            EXPECT_EQ(firstReport(), c.report) << firstReportText();
        }
    }
}

TEST_F(ReadFaults, AFailedRegistrationLeavesNoIndex)
{
    packWith(*this, "a.txt", bytesOf("text"), packStored);
    // The last read of a clean registration is the second pass over the table.
    hostfsFailReadAt(0);
    ASSERT_EQ(registerPacks(), 0);
    const int reads = int(hostfsReadCount());
    ASSERT_NE(packIndexFind("a.txt", 5), -1);
    hostfsFailReadAt(reads);
    EXPECT_LT(registerPacks(), 0);
    EXPECT_EQ(packIndexFind("a.txt", 5), -1);
}

// The counter and the fault hook themselves: counting restarts when the hook is set,
// only the chosen read fails, and 0 turns faults off.
TEST_F(ReadFaults, TheHookFailsOnlyTheChosenRead)
{
    writeAll(root / "f.bin", bytesOf("abcdef"));
    std::string path = (root / "f.bin").string();
    char buffer[6];
    struct Case {
        int failAt;
        int expected[4];  // results of four reads in a row
    };
    const Case cases[] = {
        {0, {hostOk, hostOk, hostOk, hostOk}},
        {1, {hostIoError, hostOk, hostOk, hostOk}},
        {3, {hostOk, hostOk, hostIoError, hostOk}},
        {5, {hostOk, hostOk, hostOk, hostOk}},
    };
    for (const Case& c : cases) {
        hostfsFailReadAt(c.failAt);
        HostFile file;
        ASSERT_EQ(file.open(path), hostOk);
        EXPECT_EQ(file.readAt(0, buffer, 2), c.expected[0]) << c.failAt;
        EXPECT_EQ(hostReadAt(path, 2, buffer, 2), c.expected[1]) << c.failAt;
        std::vector<uint8_t> whole;
        EXPECT_EQ(hostReadFile(path, whole), c.expected[2]) << c.failAt;
        EXPECT_EQ(file.readAt(4, buffer, 2), c.expected[3]) << c.failAt;
        EXPECT_EQ(hostfsReadCount(), 4u);
    }
}

}  // namespace
