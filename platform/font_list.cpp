// The font list, built from fontconfig's fonts, and the alias table of the Windows
// Japanese family names.
#include "platform/font_list.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/textconv.h"

namespace {

// A Windows family name and the installed family that stands in for it.
struct FontAlias {
    const char8_t* name;  // UTF-8
    const char* backing;  // fontconfig family
};
// One entry per Windows name, full-width and ASCII forms alike, is listed only when its backing
// family is installed.
constexpr FontAlias fontAliases[] = {
    {u8"ＭＳ ゴシック", "IPAGothic"},   {u8"MS Gothic", "IPAGothic"},   {u8"ＭＳ Ｐゴシック", "IPAPGothic"},
    {u8"MS PGothic", "IPAPGothic"},     {u8"MS UI Gothic", "IPAPGothic"}, {u8"ＭＳ 明朝", "IPAMincho"},
    {u8"MS Mincho", "IPAMincho"},       {u8"ＭＳ Ｐ明朝", "IPAPMincho"}, {u8"MS PMincho", "IPAPMincho"},
};

// The character sets an entry can stand for, Japanese first.
constexpr const char* characterSetLanguages[] = {"ja", "en", "el", "ru"};

// defaultFaceEntry tries these in order; the first whose CP932 name is in the list wins.
constexpr const char8_t* defaultFaceNames[] = {u8"ＭＳ ゴシック", u8"標準ゴシック", u8"ＭＳ Ｐゴシック", u8"ＭＳ 明朝", u8"標準明朝"};

const char* utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The list that fontList and fontListEntry serve, where entry n is entries[n - 1]. Build, replace
// and release all write it without a lock.
std::vector<FontListEntry> entries;

// configUsers counts acquires not yet released; the mutex makes each count change, and the FcInit
// or FcFini at either end, one step.
std::mutex configLock;
int configUsers = 0;

// The fontconfig rules that give each Windows name its stand-in, then the Japanese
// faces that come closest when the stand-in is missing.
std::string aliasRules()
{
    std::string xml = "<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>";
    for (const FontAlias& a : fontAliases) {
        // Example: MS Gothic prefers IPAGothic, then VL Gothic, then Noto Sans CJK JP.
        xml += "<alias binding=\"same\"><family>";
        xml += utf8(a.name);
        xml += "</family><prefer><family>";
        xml += a.backing;
        xml += "</family><family>VL Gothic</family><family>Noto Sans CJK JP</family></prefer></alias>";
    }
    xml += "</fontconfig>";
    return xml;
}

int loadAliasRules(FcConfig* config)
{
    std::string xml = aliasRules();
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) ? 0 : -1;
}

// One installed family: its regular and bold faces and what it covers.
struct Family {
    std::string name;  // CP932
    std::string file, boldFile;
    int32_t index = 0, boldIndex = 0;
    // The large start makes the first face seen always become the regular face.
    int regularDistance = 1 << 30;
    uint8_t proportional = 1;
    bool covers[std::size(characterSetLanguages)] = {};
};

std::string patternString(FcPattern* p, const char* object, int n = 0)
{
    FcChar8* s = nullptr;
    return FcPatternGetString(p, object, n, &s) == FcResultMatch ? reinterpret_cast<const char*>(s) : "";
}

int patternInteger(FcPattern* p, const char* object, int fallback)
{
    int v = 0;
    return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : fallback;
}

// The family's first name, and the Japanese one when fontconfig has it.
void familyNames(FcPattern* p, std::string& key, std::string& shown)
{
    key = patternString(p, FC_FAMILY, 0);
    shown = key;
    for (int n = 0;; ++n) {
        std::string name = patternString(p, FC_FAMILY, n);
        if (name.empty())
            break;
        // FC_FAMILYLANG runs parallel to FC_FAMILY, so name n's language is at index n; the first
        // name marked ja is shown.
        if (patternString(p, FC_FAMILYLANG, n) == "ja") {
            shown = name;
            break;
        }
    }
}

void addFace(std::map<std::string, Family>& families, FcPattern* p)
{
    std::string key, shown;
    familyNames(p, key, shown);
    std::string file = patternString(p, FC_FILE);
    if (key.empty() || file.empty())
        return;
    std::string sjis;
    if (utf8ToSjis(shown, sjis) != 0 || sjis.empty())
        return;  // a name CP932 cannot hold
    // Faces group by their first family name, so a family's regular and bold faces land in one
    // record. Every face rewrites f.name, so the last face's CP932 name stays.
    Family& f = families[key];
    f.name = sjis;
    int weight = patternInteger(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    int slant = patternInteger(p, FC_SLANT, FC_SLANT_ROMAN);
    int spacing = patternInteger(p, FC_SPACING, FC_PROPORTIONAL);
    int index = patternInteger(p, FC_INDEX, 0);
    // The score is the distance from a regular upright face: the weight difference, plus 1000 for
    // any slant. Example: regular is 80 and bold 200, so a bold upright face scores 120 and beats
    // an italic regular one at 1000.
    int distance = std::abs(weight - FC_WEIGHT_REGULAR) + (slant != FC_SLANT_ROMAN ? 1000 : 0);
    if (distance < f.regularDistance) {
        f.regularDistance = distance;
        f.file = file;
        f.index = index;
        f.proportional = (spacing == FC_MONO || spacing == FC_DUAL || spacing == FC_CHARCELL) ? 0 : 1;
    }
    // The first upright face of bold weight or heavier becomes the bold face; later ones are
    // ignored.
    if (weight >= FC_WEIGHT_BOLD && slant == FC_SLANT_ROMAN && f.boldFile.empty()) {
        f.boldFile = file;
        f.boldIndex = index;
    }
    FcLangSet* langs = nullptr;
    if (FcPatternGetLangSet(p, FC_LANG, 0, &langs) == FcResultMatch) {
        for (size_t k = 0; k < std::size(characterSetLanguages); ++k)
            f.covers[k] = f.covers[k] ||
                          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(characterSetLanguages[k])) == FcLangEqual;
    }
}

FontListEntry entryOf(const Family& f, bool japanese)
{
    FontListEntry e;
    e.name = f.name;
    e.file = f.file;
    e.index = f.index;
    e.boldFile = f.boldFile;
    e.boldIndex = f.boldIndex;
    e.proportional = f.proportional;
    e.notJapanese = japanese ? 0 : 1;
    return e;
}

// Enumerates config's fonts into the list: the aliases whose stand-ins exist, then
// every family by name, once per character set.
int enumerate(FcConfig* config)
{
    entries.clear();
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT,
                                            FC_SPACING, FC_LANG, nullptr);
    // An empty pattern matches every font, so FcFontList returns all of config's fonts with only
    // the listed properties.
    FcFontSet* set = all && objects ? FcFontList(config, all, objects) : nullptr;
    if (objects)
        FcObjectSetDestroy(objects);
    if (all)
        FcPatternDestroy(all);
    if (!set)
        return -1;
    std::map<std::string, Family> families;
    for (int i = 0; i < set->nfont; ++i)
        addFace(families, set->fonts[i]);
    FcFontSetDestroy(set);

    for (const FontAlias& a : fontAliases) {
        auto it = families.find(a.backing);
        std::string sjis;
        if (it == families.end() || utf8ToSjis(utf8(a.name), sjis) != 0)
            continue;
        FontListEntry e = entryOf(it->second, true);
        e.name = sjis;
        e.yenBackslash = 1;
        entries.push_back(e);
    }
    std::vector<const Family*> sorted;
    for (auto& [key, f] : families)
        sorted.push_back(&f);
    // The map is ordered by the first UTF-8 name, so the list is re-sorted by CP932 bytes;
    // stable_sort keeps map order among equal names.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Family* a, const Family* b) { return a->name < b->name; });
    for (const Family* f : sorted) {
        bool any = false;
        for (size_t k = 0; k < std::size(characterSetLanguages); ++k) {
            if (f->covers[k]) {
                // Only index 0, ja, gives an entry marked Japanese. Example: a family covering ja
                // and en gets two adjacent entries, with notJapanese 0 and then 1.
                entries.push_back(entryOf(*f, k == 0));
                any = true;
            }
        }
        if (!any)
            entries.push_back(entryOf(*f, false));  // a symbol face: listed once
    }
    return 0;
}

}  // namespace

int fontConfigAcquire()
{
    std::lock_guard<std::mutex> hold(configLock);
    if (configUsers == 0) {
        // A failed FcInit leaves the count at zero, so the next acquire tries again.
        if (!FcInit())
            return -1;
        loadAliasRules(FcConfigGetCurrent());  // without them the names match DejaVu
    }
    ++configUsers;
    return 0;
}

void fontConfigRelease()
{
    std::lock_guard<std::mutex> hold(configLock);
    // A release with no acquire to match leaves the count at zero.
    if (configUsers > 0 && --configUsers == 0)
        FcFini();
}

int fontListBuild()
{
    if (fontConfigAcquire() != 0) {
        entries.clear();
        return -1;
    }
    int result = enumerate(FcConfigGetCurrent());
    fontConfigRelease();
    return result;
}

int fontListBuildFromFolders(std::span<const std::string> folders)
{
    if (fontConfigAcquire() != 0)
        return -1;
    FcConfig* config = FcConfigCreate();
    int result = config ? 0 : -1;
    for (const std::string& folder : folders)
        if (result == 0 && !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str())))
            result = -1;
    if (result == 0)
        result = enumerate(config);
    if (config)
        FcConfigDestroy(config);
    fontConfigRelease();
    return result;
}

void fontListReplace(std::vector<FontListEntry> list) { entries = std::move(list); }

std::span<const FontListEntry> fontList() { return entries; }

const FontListEntry* fontListEntry(int64_t n)
{
    // Example: with 3 entries, n = 1 gives entries[0] and n = 3 gives entries[2], while 0, 4 or a
    // negative n gives null.
    return n >= 1 && n <= int64_t(entries.size()) ? &entries[size_t(n - 1)] : nullptr;
}

void fontListRelease()
{
    entries.clear();
    entries.shrink_to_fit();
}

int32_t defaultFaceEntry(std::span<const FontListEntry> list)
{
    for (const char8_t* wanted : defaultFaceNames) {
        std::string sjis;
        if (utf8ToSjis(utf8(wanted), sjis) != 0)
            continue;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == sjis)
                return int32_t(i + 1);
    }
    return 1;
}
