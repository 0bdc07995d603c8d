// The font list: the default face chooser over given lists, and lists built from
// private font folders (an alias entry only with its stand-in, the flags, Japanese
// entries first). Also the text style command's start-up values.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/font_list.h"
#include "platform/textconv.h"

namespace {

std::string sjis(const char8_t* utf8)
{
    std::string out;
    EXPECT_EQ(utf8ToSjis(reinterpret_cast<const char*>(utf8), out), 0);
    return out;
}

std::vector<FontListEntry> named(std::vector<std::string> names)
{
    std::vector<FontListEntry> list;
    for (std::string& n : names) {
        FontListEntry e;
        e.name = n;
        list.push_back(e);
    }
    return list;
}

TEST(FontList, DefaultFaceChooser)
{
    const std::string gothic = sjis(u8"ＭＳ ゴシック"), standard = sjis(u8"標準ゴシック"), mincho = sjis(u8"ＭＳ 明朝"),
                      pgothic = sjis(u8"ＭＳ Ｐゴシック");
    struct Case {
        const char* name;
        std::vector<std::string> list;
        int32_t expected;
    } cases[] = {
        {"no gothic: the standard one before mincho", {"Arial", mincho, standard}, 3},
        {"gothic first whatever its place", {standard, pgothic, gothic}, 3},
        {"P gothic before mincho", {mincho, pgothic}, 2},
        {"none of them: entry 1", {"Arial", "Courier"}, 1},
        {"empty list: entry 1", {}, 1},
    };
    for (Case& c : cases)
        EXPECT_EQ(defaultFaceEntry(named(c.list)), c.expected) << c.name;
}

// A folder holding links to some of the installed font files.
struct FontFolder {
    std::filesystem::path path;
    explicit FontFolder(std::vector<const char*> files)
    {
        path = std::filesystem::temp_directory_path() / ("movane-fonts-" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (const char* f : files)
            std::filesystem::create_symlink(f, path / std::filesystem::path(f).filename());
    }
    ~FontFolder() { std::filesystem::remove_all(path); }
};

constexpr const char* ipaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontList, AliasesOnlyWithTheirStandIns)
{
    if (!std::filesystem::exists(ipaGothic) || !std::filesystem::exists(dejaVu))
        GTEST_SKIP() << "the IPA and DejaVu fonts are not installed";
    {
        FontFolder folder({ipaGothic, dejaVu});
        std::vector<std::string> folders{folder.path.string()};
        ASSERT_EQ(fontListBuildFromFolders(folders), 0);
    }
    std::vector<std::string> names;
    for (const FontListEntry& e : fontList())
        names.push_back(e.name);
    ASSERT_GE(names.size(), 4u);
    // The Gothic names lead the list; the P-Gothic and Mincho ones are absent.
    EXPECT_EQ(names[0], sjis(u8"ＭＳ ゴシック"));
    EXPECT_EQ(names[1], "MS Gothic");
    EXPECT_EQ(fontList()[0].yenBackslash, 1);
    EXPECT_EQ(fontList()[0].notJapanese, 0);
    EXPECT_EQ(fontList()[0].proportional, 0);  // IPAGothic is fixed pitch (dual)
    for (const char8_t* absent : {u8"ＭＳ Ｐゴシック", u8"MS UI Gothic", u8"ＭＳ 明朝"})
        EXPECT_EQ(std::count(names.begin(), names.end(), sjis(absent)), 0);
    // Then the families by name: DejaVu Sans (not Japanese, proportional) before
    // IPAゴシック, whose Japanese entry comes first.
    size_t dejaVuAt = size_t(std::find(names.begin(), names.end(), "DejaVu Sans") - names.begin());
    size_t ipaAt = size_t(std::find(names.begin(), names.end(), sjis(u8"IPAゴシック")) - names.begin());
    ASSERT_LT(dejaVuAt, names.size());
    ASSERT_LT(ipaAt, names.size());
    EXPECT_LT(dejaVuAt, ipaAt);
    EXPECT_EQ(fontList()[dejaVuAt].notJapanese, 1);
    EXPECT_EQ(fontList()[dejaVuAt].proportional, 1);
    EXPECT_EQ(fontList()[ipaAt].notJapanese, 0);
    ASSERT_LT(ipaAt + 1, names.size());
    EXPECT_EQ(names[ipaAt + 1], names[ipaAt]);  // its Western entry
    EXPECT_EQ(fontList()[ipaAt + 1].notJapanese, 1);

    FontFolder latinOnly({dejaVu});
    std::vector<std::string> folders{latinOnly.path.string()};
    ASSERT_EQ(fontListBuildFromFolders(folders), 0);
    ASSERT_FALSE(fontList().empty());
    EXPECT_EQ(fontList()[0].name, "DejaVu Sans");
    EXPECT_EQ(defaultFaceEntry(fontList()), 1);
    fontListRelease();
}

}  // namespace
