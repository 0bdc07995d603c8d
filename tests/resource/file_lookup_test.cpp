// Name resolution: canonical names, type codes, the order of the sources, default
// extensions, and the preload caches.
#include <cstring>

#include "resource/compiler_link_files.h"
#include "tests/resource/pack_test_support.h"

using namespace packtest;

namespace {

std::string canonical(const char* name)
{
    char out[260];
    if (canonicalName(name, out, sizeof out) != 0)
        return "<too long>";
    return out;
}

// Each case is traced through the same folding rules. Separators become backslashes and runs of
// them collapse. "." segments drop, and ".." removes the segment before it, or nothing at the
// start. A leading "/" or ":/" and a trailing separator are dropped. Spaces are kept and ASCII
// letters are lowered. A double-byte lead byte shields the byte after it from both the separator
// and the lowering rules.
TEST(CanonicalName, FoldsSeparatorsDotsAndCaseButNotDoubleByteCharacters)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"BG/Title.PNG", "bg\\title.png"},
        {"bg\\\\chara//face.png", "bg\\chara\\face.png"},
        {"./a/./b/../c.txt", "a\\c.txt"},
        {"../../etc/passwd", "etc\\passwd"},  // ".." at the start removes nothing
        {"/abs/x", "abs\\x"},
        {":/layer/x", "layer\\x"},
        {"dir/", "dir"},
        {"with space/A B.txt", "with space\\a b.txt"},
        // "表" is 0x95 0x5C and "ソ" 0x83 0x5C: the second byte is not a separator;
        // "Ａ" (0x82 0x60) keeps its second byte, which is not a letter to lower.
        {"\x95\x5C/\x83\x5C\\X.PNG", "\x95\x5C\\\x83\x5C\\x.png"},
        {"\x82\x60\x82\x41.TXT", "\x82\x60\x82\x41.txt"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canonical(c.in), c.out) << c.in;
    // The result is -1 rather than a cut name when the name plus its terminator does not fit.
    // "abcdefgh" needs 9 bytes against 8 and is refused. "abcdefg" needs exactly 8 and fits.
    char small[8];
    EXPECT_EQ(canonicalName("abcdefgh", small, sizeof small), -1);
    EXPECT_EQ(canonicalName("abcdefg", small, sizeof small), 0);
}

// Only the listed endings, with their dot, map to a nonzero code, and the case of the ending is
// ignored. So "a.jpeg" gives 0, "png" with no dot gives 0, and "" gives 0.
TEST(FileTypeOfName, ByEndingIgnoringCase)
{
    struct Case {
        const char* name;
        uint8_t type;
    };
    const Case cases[] = {
        {"a.bmp", 1}, {"a.PNG", 2}, {"a.jpg", 3}, {"a.jpeg", 0}, {"a.Gif", 4}, {"a.wav", 5}, {"a.ogg", 6},
        {"a.psd", 7}, {"a.mcg", 8}, {"a.psb", 9}, {"a.WEBP", 10}, {"png", 0}, {"a.txt", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileTypeOfName(c.name), c.type) << c.name;
}

// Adds two helpers to the title folder. One writes a loose text file below the root. The other
// returns the source code from locateFile for a name, after folding it the way the engine expects.
struct FileLookup : TitleFolder {
    void loose(const std::string& relative, const std::string& text) { writeAll(root / relative, bytesOf(text)); }

    int where(const char* name)
    {
        FileRequest request;
        // The true flag also makes locateFile set the request's type from the name (see the
        // mixed-case test). Here only the returned source is used.
        return locateFile(request, canonical(name).c_str(), true);
    }
};

// "a.txt" exists both packed and loose, so the settings decide which copy wins. An unpacked title
// (packedTitle 0) reads only looseFirstUnpacked: {0,0,1,0} gives loose, while {0,0,0,1} still
// gives packed. A packed title reads only looseFirstPacked: {1,0,0,1} gives loose. An appended
// pack overrides both.
TEST_F(FileLookup, PacksOrLooseFilesFirstAsTheTitleSays)
{
    pack("data.mpf", {{"a.txt", bytesOf("packed")}, {"only-packed.txt", bytesOf("p")}});
    loose("a.txt", "loose");
    loose("only-loose.txt", "l");
    ASSERT_EQ(registerPacks(), 0);
    struct Case {
        uint8_t packedTitle, appended, looseFirstUnpackedSetting, looseFirstPackedSetting;
        const char* expected;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "packed"}, {0, 0, 1, 0, "loose"}, {0, 0, 0, 1, "packed"},
        {1, 0, 0, 1, "loose"},  {1, 0, 1, 0, "packed"},
        {1, 1, 1, 1, "packed"},  // an appended pack always wins
    };
    for (const Case& c : cases) {
        packedTitleMode = c.packedTitle;
        appendedPackMode = c.appended;
        looseFirstUnpacked = c.looseFirstUnpackedSetting;
        looseFirstPacked = c.looseFirstPackedSetting;
        EXPECT_EQ(load("a.txt"), c.expected) << int(c.packedTitle) << int(c.appended) << int(c.looseFirstUnpackedSetting)
                                              << int(c.looseFirstPackedSetting);
        // A name held by only one source is found there under every combination of settings.
        EXPECT_EQ(where("only-packed.txt"), fileSourcePack);
        EXPECT_EQ(where("only-loose.txt"), fileSourceLoose);
    }
    appendedPackMode = 0;
    // Zero means found nowhere.
    EXPECT_EQ(where("missing.txt"), 0);
    EXPECT_EQ(where("pac"), 0) << "a folder is not a loose file";
}

TEST_F(FileLookup, MixedCaseNamesWithSlashesFindPackedAndLooseFiles)
{
    pack("data.mpf", {{"bg\\title.png", bytesOf("title")}});
    loose("Chara/Face01.PNG", "face");
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(load("BG/Title.PNG"), "title");
    EXPECT_EQ(load("chara\\face01.png"), "face");
    FileRequest request;
    // With the type flag set, the type comes from the ".png" ending. With it clear, the same file
    // reports fileTypeOther.
    ASSERT_EQ(locateFile(request, "chara\\face01.png", true), fileSourceLoose);
    EXPECT_EQ(request.type, fileTypePng);
    ASSERT_EQ(locateFile(request, "chara\\face01.png", false), fileSourceLoose);
    EXPECT_EQ(request.type, fileTypeOther);
}

// kind 0 draws its candidate endings from pictureExtensionOrder and kind 1 from
// soundExtensionOrder. A result of 0 means the resolved name exists. A result of 1 leaves the name
// as given, folded to lower case.
TEST_F(FileLookup, DefaultExtensionsAreTriedInTheTitlesOrder)
{
    loose("bg01.bmp", "bmp");
    loose("bg02.png", "png");
    loose("bg02.bmp", "bmp");
    loose("voice.wav", "wav");
    loose("data.psd", "psd");
    ASSERT_EQ(registerPacks(), 0);
    // With these orders, "bg02" has both a .png and a .bmp copy and resolves to .png. "BG01" has
    // only a .bmp copy, so it falls through to bmp and comes back lowered as "bg01.bmp".
    pictureExtensionOrder[0] = 1;  // .png, then
    pictureExtensionOrder[1] = 9;  // (skipped)
    pictureExtensionOrder[2] = 2;  // .bmp
    soundExtensionOrder[0] = 1;
    soundExtensionOrder[1] = 2;
    struct Case {
        const char* name;
        int kind;
        int result;
        const char* resolved;
    };
    // Names that already carry an ending, like "voice.ogg", are looked up as they are: no other
    // ending is tried when the file is missing.
    const Case cases[] = {
        {"BG01", 0, 0, "bg01.bmp"},
        {"bg02", 0, 0, "bg02.png"},
        {"bg02.bmp", 0, 0, "bg02.bmp"},
        {"bg03", 0, 1, "bg03"},
        {"voice", 1, 0, "voice.wav"},
        {"voice.ogg", 1, 1, "voice.ogg"},
        {"data", 0, 1, "data"},  // .psd is never appended
        {"data.psd", 9, 0, "data.psd"},
    };
    for (const Case& c : cases) {
        FileRequest request;
        char out[260];
        EXPECT_EQ(resolveMediaName(request, out, sizeof out, c.name, c.kind), c.result) << c.name;
        EXPECT_STREQ(out, c.resolved) << c.name;
    }
}

TEST_F(FileLookup, CompilerLinkFilesComeAfterTheCachesAndBeforeEverythingElse)
{
    loose("mvbin/mvt00001.mbn", "loose");
    // The entry is stored under its folded name, so the mixed-case lookup below still matches it.
    compilerLinkFiles.push_back({"mvbin\\mvt00001.mbn", bytesOf("from the compiler"), 0});
    ASSERT_EQ(registerPacks(), 0);
    EXPECT_EQ(where("mvbin/MVT00001.mbn"), fileSourceCompilerLink);
    EXPECT_EQ(load("mvbin/mvt00001.mbn"), "from the compiler");
    // TitleFolder's SetUp does not reset this global list, so leaving the entry would leak it into
    // later tests.
    compilerLinkFiles.clear();
}

TEST_F(FileLookup, ACachedFileWinsOverANewerLooseCopy)
{
    loose("bg.png", "old");
    ASSERT_EQ(registerPacks(), 0);
    // Kind 9 with no ending finds no file. cacheAdd still returns 0 and adds no slot.
    ASSERT_EQ(cacheAdd(2, "bg", 9), 0);  // not found: nothing happens
    EXPECT_EQ(preloadCaches[2].slotCount, 0);
    ASSERT_EQ(cacheAdd(2, "BG.png", 0), 0);
    // Rewriting the loose copy after caching shows that lookup checks the cache before loose
    // files. It also shows that the cache holds its own copy of the bytes.
    loose("bg.png", "newer");
    EXPECT_EQ(where("bg.png"), fileSourceCache);
    EXPECT_EQ(load("bg.png"), "old");
    EXPECT_EQ(preloadCaches[2].slots[0].type, fileTypePng);
    // This is the three bytes of "old", the only cached file.
    EXPECT_EQ(preloadCaches[2].totalBytes, 3u);
}

TEST_F(FileLookup, The513thFileEvictsTheOldestAndReAddingMakesAFileNewest)
{
    // Writes more loose files than the 512 slots that the checks below expect the cache to hold.
    for (int i = 0; i < 514; ++i)
        loose("se/" + std::to_string(i) + ".wav", std::to_string(i));
    ASSERT_EQ(registerPacks(), 0);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(cacheAdd(1, ("se/" + std::to_string(i) + ".wav").c_str(), 1), 0);
    PreloadCache& cache = preloadCaches[1];
    EXPECT_EQ(cache.slotCount, 512);

    // Re-adding file 0 moves it to the newest slot without loading it again (its
    // loose copy is gone).
    fs::remove(root / "se/0.wav");
    // This succeeds although the loose file is gone, so a name already cached is moved to the
    // newest slot (511) without being read again. Every other slot shifts down one.
    ASSERT_EQ(cacheAdd(1, "se/0.wav", 1), 0);
    EXPECT_EQ(cache.slotCount, 512);
    EXPECT_STREQ(cache.slots[511].name, "se\\0.wav");
    EXPECT_STREQ(cache.slots[0].name, "se\\1.wav");

    // The 513th distinct file evicts the oldest, which is now file 1.
    ASSERT_EQ(cacheAdd(1, "se/512.wav", 1), 0);
    // Slot 0 held file 1, which is evicted. Files shift down again, leaving file 0 at 510 and the
    // new file at 511.
    EXPECT_EQ(cache.slotCount, 512);
    EXPECT_STREQ(cache.slots[0].name, "se\\2.wav");
    EXPECT_STREQ(cache.slots[510].name, "se\\0.wav");
    EXPECT_STREQ(cache.slots[511].name, "se\\512.wav");
    // File 1 left the cache but is still on disk. File 0 is served from the cache even though its
    // loose copy was removed.
    EXPECT_EQ(where("se/1.wav"), fileSourceLoose);
    EXPECT_EQ(where("se/0.wav"), fileSourceCache);
    uint64_t total = 0;
    for (int i = 0; i < cache.slotCount; ++i)
        total += cache.slots[i].length;
    // totalBytes must stay equal to the sum of the slot lengths through moves and evictions.
    EXPECT_EQ(cache.totalBytes, total);

    // Removing slot 0 (file 2) shifts the rest down, so file 3 becomes the oldest.
    cacheRemove(1, 0);
    EXPECT_EQ(cache.slotCount, 511);
    EXPECT_STREQ(cache.slots[0].name, "se\\3.wav");
    // Cache number 7 is refused with -1.
    EXPECT_EQ(cacheAdd(7, "se/1.wav", 1), -1);
}

TEST_F(FileLookup, ALooseFileThatCannotBeOpenedWhenLoadedIsReported)
{
    loose("gone.txt", "x");
    ASSERT_EQ(registerPacks(), 0);
    FileRequest request;
    // locateFile succeeds while the file exists, and the failure only shows at load time after the
    // file is removed. The load returns -3 and a report whose text names the file.
    ASSERT_EQ(locateFile(request, "gone.txt", true), fileSourceLoose);
    fs::remove(root / "gone.txt");
    EXPECT_EQ(loadFile(request, "gone.txt"), -3);
    EXPECT_EQ(firstReport(), 104010);
    EXPECT_NE(std::string(firstReportText()).find("gone.txt"), std::string::npos);
}

}  // namespace
