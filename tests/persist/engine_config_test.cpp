// The engine configuration file, entry by entry; the save folder of every mode with the
// XDG folders and a user-dirs.dirs set by the test; the data-folder write test.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "formats/bytes.h"
#include "persist/engine_config.h"
#include "platform/folders.h"

namespace {
namespace fs = std::filesystem;

// Builds a config image of size bytes with entry n as a little-endian word at offset 4n. An entry
// that does not fit whole is dropped: with size 40, entry 9 (bytes 36-39) is written and entry 10
// (bytes 40-43) is not.
std::vector<uint8_t> configBytes(std::initializer_list<std::pair<int, uint32_t>> entries, size_t size = 128)
{
    std::vector<uint8_t> bytes(size, 0);
    for (auto [entry, value] : entries)
        if (size_t(entry + 1) * 4 <= size)
            writeLe32(bytes.data() + 4 * entry, value);
    return bytes;
}

// Runs the same two steps as a real load. readConfigEntries takes the raw words, and
// applyConfigEntries maps them onto a default EngineConfig.
EngineConfig configOf(const std::vector<uint8_t>& bytes)
{
    uint32_t entries[configEntryCount];
    readConfigEntries(bytes, entries);
    EngineConfig c;
    applyConfigEntries(entries, c);
    return c;
}

// Each case overwrites one entry of the defaults image and reads one field back through a
// projection lambda.
TEST(EngineConfig, EachEntryAndValue)
{
    // The defaults of a file whose every entry keeps them, for comparing one field.
    std::vector<uint8_t> defaults = configBytes({{0, 1}, {2, 1}, {3, 1}, {4, 1}, {6, 0}, {7, 0}, {8, 3}, {14, 1}});
    struct Case {
        int entry;
        uint32_t value;
        int (*field)(const EngineConfig&);
        int expected;
    };
    auto movie = [](const EngineConfig& c) { return int(c.movieMethod); };
    // Packs two flags as tens and units. Entry 2 = 0 gives 0 even with entry 3 still 1, so entry 2
    // turns both off; entry 3 = 0 alone gives 10.
    auto sse = [](const EngineConfig& c) { return int(c.sseOption) * 10 + int(c.sse2Option); };
    auto workers = [](const EngineConfig& c) { return c.workerMaximum; };
    auto display = [](const EngineConfig& c) { return int(c.changeDisplayMode); };
    auto scale = [](const EngineConfig& c) { return int(c.scaleMode); };
    // Packs three fields as hundreds, tens and units. Entry 8 = 0 gives 311 (drawing method 3,
    // smoothing 1, direct3d 1), and the out-of-range 4 gives 11 (method 0).
    auto method = [](const EngineConfig& c) { return c.drawingMethod * 100 + c.smoothing * 10 + c.direct3d; };
    auto dblclick = [](const EngineConfig& c) { return int(c.titleBarDoubleClick); };
    auto flag = [](const EngineConfig& c) { return int(c.scriptFlag); };
    auto ideal = [](const EngineConfig& c) { return int(c.skipIdealDevice); };
    auto tex16 = [](const EngineConfig& c) { return int(c.sixteenBitTextures); };
    auto dither = [](const EngineConfig& c) { return int(c.dithering); };
    auto composition = [](const EngineConfig& c) { return int(c.compositionOff); };
    // The mappings pinned here are as follows. Any nonzero entry 0 counts as 1. A nonzero entry 4
    // gives 4 workers and 0 gives 1. Entry 6 inverts only the value 1. Entry 7 maps 0-2 to 1-3 and
    // 3 to 0, and 4 falls back to 1. Entries 9 and 10 accept only 1 as true.
    const Case cases[] = {
        {0, 0, movie, 0}, {0, 1, movie, 1}, {0, 2, movie, 1},
        {2, 0, sse, 0}, {3, 0, sse, 10}, {2, 7, sse, 11},
        {4, 0, workers, 1}, {4, 1, workers, 4}, {4, 9, workers, 4},
        {6, 0, display, 1}, {6, 1, display, 0}, {6, 2, display, 1},
        {7, 0, scale, 1}, {7, 1, scale, 2}, {7, 2, scale, 3}, {7, 3, scale, 0}, {7, 4, scale, 1},
        {8, 0, method, 311}, {8, 1, method, 211}, {8, 2, method, 110}, {8, 3, method, 0}, {8, 4, method, 11},
        {9, 1, dblclick, 1}, {9, 2, dblclick, 0},
        {10, 1, flag, 1}, {10, 5, flag, 0},
        {12, 1, ideal, 1}, {13, 1, tex16, 1}, {14, 0, dither, 0}, {14, 3, dither, 1},
        {22, 1, composition, 1}, {22, 2, composition, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " = " + std::to_string(c.value));
        // A fresh copy per case, so no override leaks into the next case.
        std::vector<uint8_t> bytes = defaults;
        writeLe32(bytes.data() + 4 * c.entry, c.value);
        EXPECT_EQ(c.field(configOf(bytes)), c.expected);
    }
}

// A 40-byte file holds entries 0 to 9. The values set for entries 13, 14 and 22 lie beyond it and
// must read as zero.
TEST(EngineConfig, ShortFilesReadWholeEntriesOnly)
{
    // 40 bytes: entries 0-9; 13 reads 0 (32-bit textures), 14 reads 0 (no dithering),
    // 22 reads 0 (composition stays on).
    EngineConfig c = configOf(configBytes({{7, 3}, {13, 1}, {14, 1}, {22, 1}}, 40));
    // Entry 7 = 3 does fit in 40 bytes and maps to scale mode 0.
    EXPECT_EQ(c.scaleMode, 0);
    EXPECT_EQ(c.sixteenBitTextures, 0);
    EXPECT_EQ(c.dithering, 0);
    EXPECT_EQ(c.compositionOff, 0);
    // No entry supplies the tile limits. applyConfigEntries sets 512 x 256, although an
    // EngineConfig{} starts them at 0, as the last check shows.
    EXPECT_EQ(c.tileMaxWidth, 512);
    EXPECT_EQ(c.tileMaxHeight, 256);
    // A trailing partial entry is not read.
    std::vector<uint8_t> odd = configBytes({{10, 1}}, 43);
    uint32_t entries[configEntryCount];
    readConfigEntries(odd, entries);
    EXPECT_EQ(entries[10], 0u);
    EXPECT_EQ(EngineConfig{}.tileMaxWidth, 0);
}

// Points HOME and the XDG folders into a private temporary tree, so the folder lookups never see
// the real user's settings. XDG_DOCUMENTS_DIR is unset so the file-based lookup is reached; the
// data folder itself is never created.
struct Folders : ::testing::Test {
    fs::path root;
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("movane-persist-" + std::to_string(getpid()));
        fs::remove_all(root);
        // home/Documents exists to match the fallback that is used when there is no
        // user-dirs.dirs.
        fs::create_directories(root / "home" / "Documents");
        fs::create_directories(root / "config");
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        unsetenv("XDG_DOCUMENTS_DIR");
    }
    void TearDown() override { fs::remove_all(root); }
};

TEST_F(Folders, SaveFolderOfEveryMode)
{
    const std::string home = (root / "home").string();
    const std::string data = (root / "data").string();
    // Without user-dirs.dirs: ~/Documents.
    EXPECT_EQ(documentsFolder(), home + "/Documents");
    // $HOME in the file is expanded against the HOME that SetUp set. Only the documents line may
    // change the answer, not the desktop line or the comment.
    std::ofstream(root / "config" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                         "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const std::string docs = documentsFolder();
    EXPECT_EQ(docs, home + "/Dokumente");
    struct Case {
        int mode;
        std::string expected;
    };
    // Modes 0 and 4 give no save folder. Mode 1 is under the data folder, mode 2 under documents,
    // and mode 3 under documents/My Games. Each path ends in prefix + "_SaveData/", the title and
    // "save/".
    const Case cases[] = {
        {0, ""},
        {1, data + "/BRAMBLE_SaveData/tidewell/save/"},
        {2, home + "/Dokumente/BRAMBLE_SaveData/tidewell/save/"},
        {3, home + "/Dokumente/My Games/BRAMBLE_SaveData/tidewell/save/"},
        {4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(saveFolderForMode(c.mode, "BRAMBLE", "tidewell", dataFolder(), docs), c.expected) << c.mode;
    // The environment variable overrides user-dirs.dirs.
    setenv("XDG_DOCUMENTS_DIR", "/srv/docs", 1);
    EXPECT_EQ(documentsFolder(), "/srv/docs");
}

TEST(UserDirs, DocumentsEntry)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // The value must be absolute or relative to $HOME. "$HOME/" alone, a relative path, a missing
    // closing quote and a commented line all give "". Leading spaces are allowed, and the last
    // assignment wins.
    const Case cases[] = {
        {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n", "/h/Docs"},
        {"  XDG_DOCUMENTS_DIR=\"/abs/path\"", "/abs/path"},
        {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", ""},            // disabled: the home folder itself
        {"XDG_DOCUMENTS_DIR=\"relative\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"$HOME/unterminated\n", ""},
        {"#XDG_DOCUMENTS_DIR=\"/commented\"\n", ""},
        {"XDG_DOCUMENTS_DIR=\"/first\"\nXDG_DOCUMENTS_DIR=\"/second\"\n", "/second"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(userDirsDocuments(c.text, "/h"), c.expected) << c.text;
}

TEST_F(Folders, WriteTestNeverTouchesAnExistingFile)
{
    const fs::path folder = root / "title";
    fs::create_directories(folder);
    // An existing file in the folder must keep its contents, and the probe must leave no file of
    // its own beside it.
    std::ofstream(folder / "ini1234.tmp") << "keep";
    testDataFolderWritable(folder.string());
    EXPECT_EQ(workingFolderNotWritable, 0);
    // One entry means the probe removed whatever it created.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    std::ifstream kept(folder / "ini1234.tmp");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "keep");
    // Root ignores permission bits, so the read-only case runs only for other users.
    if (geteuid() != 0) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        testDataFolderWritable(folder.string());
        EXPECT_EQ(workingFolderNotWritable, 1);
        // Restores write permission so TearDown's remove_all can delete the folder.
        fs::permissions(folder, fs::perms::owner_all);
    }
    // A folder that does not exist counts as not writable.
    testDataFolderWritable((root / "missing").string());
    EXPECT_EQ(workingFolderNotWritable, 1);
    // workingFolderNotWritable is a global; clearing it keeps the next test from starting flagged.
    workingFolderNotWritable = 0;
}

}  // namespace
