// Replacing a file atomically: whatever write fails, the old file stays byte for byte
// and no temporary file is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/hostfs.h"

namespace {
namespace fs = std::filesystem;

TEST(AtomicWrite, AFailedWriteAtEveryByteCountKeepsTheOldFile)
{
    const fs::path folder = fs::temp_directory_path() / ("movane-atomic-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string path = (folder / "slot.sd").string();
    std::vector<uint8_t> old(300), fresh(700);
    for (size_t i = 0; i < old.size(); ++i)
        old[i] = uint8_t(i * 7);
    for (size_t i = 0; i < fresh.size(); ++i)
        fresh[i] = uint8_t(i * 13 + 1);
    ASSERT_EQ(hostWriteFileAtomic(path, old.data(), old.size()), hostOk);
    for (int64_t fail = 0; fail < int64_t(fresh.size()); ++fail) {
        hostfsFailWriteAfter(fail);
        ASSERT_EQ(hostWriteFileAtomic(path, fresh.data(), fresh.size()), hostIoError) << fail;
        std::vector<uint8_t> now;
        ASSERT_EQ(hostReadFile(path, now), hostOk);
        ASSERT_EQ(now, old) << "after a failure at byte " << fail;
    }
    hostfsFailWriteAfter(-1);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    ASSERT_EQ(hostWriteFileAtomic(path, fresh.data(), fresh.size()), hostOk);
    std::vector<uint8_t> now;
    ASSERT_EQ(hostReadFile(path, now), hostOk);
    EXPECT_EQ(now, fresh);
    EXPECT_EQ(hostWriteFileAtomic((folder / "no" / "such.sd").string(), fresh.data(), fresh.size()), hostNotFound);
    fs::remove_all(folder);
}

}  // namespace
