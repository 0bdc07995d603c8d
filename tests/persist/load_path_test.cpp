// The load command's path after its arguments: each broken or mismatched save gives its
// message, is not fatal, and leaves the variables and the memory slots as they were.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "formats/bytes.h"
#include "persist/engine_config.h"
#include "persist/save_commands.h"
#include "persist/save_image.h"
#include "persist/save_state.h"
#include "persist/save_variables.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "resource/block_compression.h"
#include "script/variables.h"

namespace {
namespace fs = std::filesystem;

// Makes message boxes headless so reports cannot block, and binds the built-in compression. It
// also redirects workingFolder into a temporary tree, to be restored in TearDown. Variable 1000
// becomes a 4-element integer array.
struct LoadPath : ::testing::Test {
    fs::path folder;
    std::string savedWorking;
    void SetUp() override
    {
        messageBoxSetHeadless(true);
        blockCompressionBind(blockCompressionBuiltin());
        folder = fs::temp_directory_path() / ("movane-load-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "save");
        savedWorking = workingFolder;
        workingFolder = folder.string();
        saveFolderConfig = SaveFolderConfig{};
        // 1010 records, so number 1000 is a valid index.
        ASSERT_EQ(createVariableTable(1010), 0);
        VariableRecord& r = variableTable[1000];
        r.kind = 1;
        r.dimensionCount = 1;
        r.dimensions[0] = 4;
        // 5 is the value goodImage captures, and the value a successful load writes back over a
        // sentinel.
        ASSERT_EQ(createIntegerVariable(1000, 5), 0);
        clearMemorySlots();
    }
    void TearDown() override
    {
        freeVariableTable();
        clearMemorySlots();
        releasePendingSaveBlocks();
        workingFolder = savedWorking;
        fs::remove_all(folder);
        resetReports();
        // Clears stopFlag so a fatal report in one test cannot stop the next.
        stopFlag = 0;
    }
    void writeSave(const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(hostWriteFile((folder / "save" / "f.sd").string(), bytes.data(), bytes.size()), hostOk);
    }
    // Loads data n of f.sd (or slot 0) into variable 1000 (or a layer) and gives the
    // number of the first report (0 for none).
    int load(int64_t n, bool toLayer = false, bool fromSlot = false, int64_t slot = 0)
    {
        // Clears the reports first, so firstReportNumber belongs to this load alone.
        resetReports();
        LoadTarget t;
        t.variable = 1000;
        t.whole = true;
        t.toLayer = toLayer;
        t.layer = "thumb";
        // Every load through this helper expects the -1 failure result.
        EXPECT_EQ(loadSaveData("F", fromSlot, slot, n, t), -1);
        EXPECT_EQ(stopFlag.load(), 0);  // never fatal
        return reportCount() ? firstReportNumber() : 0;
    }
};

// Data 1 is a whole-variable block of variable 1000 at its starting value. Data 2 is a hand-built
// picture block with a 4-byte payload, which lets the kind checks be exercised.
std::vector<uint8_t> goodImage()
{
    PendingBlocks pending{};
    EXPECT_EQ(buildVariableBlock(1000, 0, true, pending[1]), 0);
    std::vector<uint8_t> picture(saveBlockHeaderSize + 4, 0);
    writeBlockHeader(picture.data(), {blockPicture, 0, 4, 1688});
    pending[2] = picture;
    return buildSaveImage(pending);
}

TEST_F(LoadPath, BrokenAndMismatchedSavesReportAndChangeNothing)
{
    const std::vector<uint8_t> good = goodImage();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int64_t data;
        bool toLayer;
        int message;
    };
    // version has its word at offset 4 changed to 481. cut loses its final byte, and shortFile
    // keeps only 100 bytes.
    std::vector<uint8_t> version = good, cut(good.begin(), good.end() - 1), shortFile(good.begin(), good.begin() + 100);
    writeLe32(version.data() + 4, 481);
    // Valid data numbers are 1 to 1024, so 0 and 1025 both give 101000. A number in range but
    // never saved gives 102110, and a picture and a variable each refuse the other's target.
    const std::vector<Case> cases = {
        {"a data number never saved", good, 3, false, 102110},
        {"a data number of 0", good, 0, false, 101000},
        {"a data number of 1025", good, 1025, false, 101000},
        {"another version", version, 1, false, 108040},
        {"a record cut short", cut, 1, false, 108030},
        {"shorter than the header", shortFile, 1, false, 108030},
        {"a picture into a variable", good, 2, false, 108050},
        {"a variable into a layer", good, 1, true, 108100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSave(c.bytes);
        // The sentinel 77 shows that no failing load wrote into the variable, even partly.
        variableTable[1000].integers[0] = 77;
        EXPECT_EQ(load(c.data, c.toLayer), c.message);
        EXPECT_EQ(variableTable[1000].integers[0], 77);
    }
    fs::remove(folder / "save" / "f.sd");
    // A missing file gives 102100, unlike a missing data number in an existing file (102110).
    EXPECT_EQ(load(1), 102100);
    EXPECT_EQ(load(1, false, true, 7), 102110);   // a memory slot never written
    // Slot 500 is out of range and gives the same 101000 as a bad data number.
    EXPECT_EQ(load(1, false, true, 500), 101000);
}

TEST_F(LoadPath, ADamagedSnapshotLeavesEverySlotAsItWas)
{
    std::vector<std::vector<uint8_t>> slots(memorySlotCount);
    slots[1] = goodImage();
    slots[2] = std::vector<uint8_t>(5000, 3);
    PendingBlocks pending{};
    ASSERT_EQ(buildSnapshotBlock(slots, pending[snapshotDataNumber]), 0);
    std::vector<uint8_t> image = buildSaveImage(pending);
    // Damage the last entry, after slots 1 and 2 have unpacked fine.
    image[image.size() - 5] ^= 0x5A;
    writeSave(image);
    // The sentinel in slot 1 and the still-empty slot 2 show that nothing unpacked before the
    // failure was committed.
    memorySlots[1] = {9, 9, 9};
    EXPECT_EQ(loadSaveData("f", false, 0, snapshotDataNumber, LoadTarget{}), -1);
    EXPECT_EQ(memorySlots[1], (std::vector<uint8_t>{9, 9, 9}));
    EXPECT_TRUE(memorySlots[2].empty());

    // Undamaged, it refills every slot, empty ones included.
    pending[snapshotDataNumber].clear();
    ASSERT_EQ(buildSnapshotBlock(slots, pending[snapshotDataNumber]), 0);
    writeSave(buildSaveImage(pending));
    // Slot 7 is filled before the load; the snapshot holds it empty, so loading must empty it.
    memorySlots[7] = {1};
    EXPECT_EQ(loadSaveData("f", false, 0, snapshotDataNumber, LoadTarget{}), 0);
    EXPECT_EQ(memorySlots[1], slots[1]);
    EXPECT_EQ(memorySlots[2], slots[2]);
    EXPECT_TRUE(memorySlots[7].empty());
    // A slot's image loads like a file.
    variableTable[1000].integers[0] = 1;
    resetReports();
    LoadTarget t;
    t.variable = 1000;
    t.whole = true;
    // fromSlot reads slot 1, which holds goodImage. Data 1 restores variable 1000 from the
    // sentinel 1 back to 5.
    EXPECT_EQ(loadSaveData("", true, 1, 1, t), 0);
    EXPECT_EQ(variableTable[1000].integers[0], 5);
}

}  // namespace
