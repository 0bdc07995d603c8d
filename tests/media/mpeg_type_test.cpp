// The MPEG type test by a file's first bytes, and a file that is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "media/mpeg_type.h"

namespace {

TEST(MpegType, FirstBytes)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int type;
    };
    // Of the fifth bytes tried after 00 00 01 BA, 0x20, 0x21 and 0x2F give 1, 0x40 and 0xFF give
    // 2, and 0x1F and 0x30 give 255. A B3 start code, only four bytes, or no bytes at all also
    // give 255.
    const Case cases[] = {
        {{0, 0, 1, 0xBA, 0x21}, 1}, {{0, 0, 1, 0xBA, 0x2F}, 1}, {{0, 0, 1, 0xBA, 0x20}, 1},
        {{0, 0, 1, 0xBA, 0x30}, 255}, {{0, 0, 1, 0xBA, 0x1F}, 255}, {{0, 0, 1, 0xBA, 0x40}, 2},
        {{0, 0, 1, 0xBA, 0xFF}, 2}, {{0, 0, 1, 0xB3, 0x44}, 255}, {{0, 0, 1, 0xBA}, 255}, {{}, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mpegTypeOfBytes(c.bytes.data(), c.bytes.size()), c.type) << c.bytes.size() << " bytes";
}

TEST(MpegType, FilesRelativeToTheFolder)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("movane-mpeg-" + std::to_string(getpid()));
    fs::create_directories(dir / "movie");
    std::ofstream(dir / "movie" / "Intro.MPG", std::ios::binary).write("\0\0\1\xBA\x44\0\0", 7);
    std::ofstream(dir / "short.mpg", std::ios::binary).write("\0\0\1\xBA", 4);
    std::ofstream(dir / "empty.mpg", std::ios::binary);
    // The name uses a backslash and a different case from Intro.MPG on disk, and still finds the
    // file and reads type 2.
    EXPECT_EQ(mpegTypeOfFile(dir.string(), "movie\\intro.mpg"), 2);
    EXPECT_EQ(mpegTypeOfFile(dir.string(), "short.mpg"), 255);
    EXPECT_EQ(mpegTypeOfFile(dir.string(), "empty.mpg"), 255);
    // A file that cannot be opened gives 0, which is kept apart from 255 for a file that opens but
    // has no known type.
    EXPECT_EQ(mpegTypeOfFile(dir.string(), "missing.mpg"), 0);
    EXPECT_EQ(mpegTypeOfFile(dir.string(), "movie"), 0);  // a folder does not open as a file
    fs::remove_all(dir);
}

}  // namespace
