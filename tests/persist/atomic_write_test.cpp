// Replacing a file atomically: whatever write fails, the old file stays byte for byte
// and no temporary file is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persist/save_temporaries.h"
#include "platform/hostfs.h"

namespace {
namespace fs = std::filesystem;

// Sweeps every failure point from byte 0 to byte 699 of the 700-byte new contents. Each attempt
// must return hostIoError and leave the 300-byte old file unchanged when read back.
TEST(AtomicWrite, AFailedWriteAtEveryByteCountKeepsTheOldFile)
{
    // The process id keeps parallel runs apart, and remove_all first clears what a killed earlier
    // run left behind.
    const fs::path folder = fs::temp_directory_path() / ("movane-atomic-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "slot.sd").string();
    std::vector<uint8_t> old(300), fresh(700);
    // The two fillers differ at byte 0 (0 against 1) and in length, so any partial replacement
    // shows up in the comparison.
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = uint8_t(i * 7);
    for (size_t i = 0; i < fresh.size(); ++i)
        fresh[i] = uint8_t(i * 13 + 1);
    ASSERT_EQ(hostWriteFileAtomic(path, old.data(), old.size()), hostOk);
    for (int64_t fail = 0; fail < int64_t(fresh.size()); ++fail) {
        // Arms the host file layer's injected failure at byte fail; it stays armed for the next
        // write attempt.
        hostfsFailWriteAfter(fail);
        ASSERT_EQ(hostWriteFileAtomic(path, fresh.data(), fresh.size()), hostIoError) << fail;
        std::vector<uint8_t> now;
        ASSERT_EQ(hostReadFile(path, now), hostOk);
        ASSERT_EQ(now, old) << "after a failure at byte " << fail;
    }
    // -1 disarms the injection; without this the successful write below would fail too.
    hostfsFailWriteAfter(-1);
    // Exactly one entry, slot.sd itself: no failed attempt may have left its temporary file in the
    // folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    ASSERT_EQ(hostWriteFileAtomic(path, fresh.data(), fresh.size()), hostOk);
    std::vector<uint8_t> now;
    ASSERT_EQ(hostReadFile(path, now), hostOk);
    EXPECT_EQ(now, fresh);
    // A missing parent folder is reported as hostNotFound rather than as an I/O error.
    EXPECT_EQ(hostWriteFileAtomic((folder / "no" / "such.sd").string(), fresh.data(), fresh.size()), hostNotFound);
    fs::remove_all(folder);
}

// The temporaries a killed save leaves are removed at the next start; nothing else in
// the save folder is touched, however close its name.
TEST(AtomicWrite, UnfinishedSaveTemporariesAreRemovedAndNothingElse)
{
    const fs::path folder = fs::temp_directory_path() / ("movane-temporaries-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Row {
        const char* name;
        bool removed;
    };
    // The table's rule: only a non-empty stem, then ".sd.tmp", then exactly six letters or digits.
    // Five characters, seven characters, a '-', a missing ".sd" and an empty stem all stay.
    const Row rows[] = {
        {"slot.sd.tmpAb12Z9", true}, {"x.sd.tmp000000", true},    {"slot.sd", false},         {"slot.sd.tmp", false},
        {"slot.sd.tmpAb12Z", false}, {"slot.sd.tmpAb12Z9x", false}, {"slot.sd.tmpAb-2Z9", false}, {"a.tmpAb12Z9", false},
        {".sd.tmpAb12Z9", false},    {"notes.txt", false},
    };
    for (const Row& r : rows) {
        // The name rule is checked directly, and the file is also created so the folder sweep is
        // judged against the same table.
        EXPECT_EQ(isUnfinishedSaveName(r.name), r.removed) << r.name;
        ASSERT_EQ(hostWriteFile((folder / r.name).string(), "x", 1), hostOk);
    }
    // A directory whose name matches the pattern must survive the sweep.
    fs::create_directories(folder / "dir.sd.tmpAAAAAA");
    removeSaveTemporaries(folder.string());
    for (const Row& r : rows)
        EXPECT_EQ(fs::exists(folder / r.name), !r.removed) << r.name;
    EXPECT_TRUE(fs::is_directory(folder / "dir.sd.tmpAAAAAA"));
    // The sweep is run on a folder that does not exist; the test only needs it to return.
    removeSaveTemporaries((folder / "absent").string());
    fs::remove_all(folder);
}

}  // namespace
