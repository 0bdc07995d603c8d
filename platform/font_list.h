// The font list scripts choose faces from: every installed family, once per character
// set it covers (Japanese first), opened by alias entries that give the Windows
// Japanese family names to the IPA faces that stand in for them. Entries are numbered
// from 1 in list order. Names are CP932 bytes; families whose name CP932 cannot hold
// are left out.
//
// The same alias table is loaded into fontconfig (fontConfigAcquire), so a family
// asked for by a Windows name finds its stand-in everywhere (the menu font too).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct FontListEntry {
    std::string name;         // CP932
    std::string file;         // the regular face
    int32_t index = 0;        // face index in file
    std::string boldFile;     // a bold face of the family; empty: the regular one, emboldened
    int32_t boldIndex = 0;
    uint8_t proportional = 1;  // 0 for a fixed-pitch family (mono, dual, charcell)
    uint8_t notJapanese = 1;   // 0 for a family's Japanese entry
    uint8_t yenBackslash = 0;  // the byte 0x5C shows as the yen sign (the Windows names)
};

// Builds the list from the fonts fontconfig knows. 0, or -1 when fontconfig cannot
// start (the list is then empty).
int fontListBuild();
// Builds the list from the font files of these folders only, with a private
// fontconfig configuration (tests). 0 or -1.
int fontListBuildFromFolders(std::span<const std::string> folders);
// Puts a list in place as it is (tests of the text drawing).
void fontListReplace(std::vector<FontListEntry> entries);
std::span<const FontListEntry> fontList();
// Entry n (1-based), or null.
const FontListEntry* fontListEntry(int64_t n);
void fontListRelease();

// The face every font slot starts with: the first present, by exact name, of
// "ＭＳ ゴシック", "標準ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "標準明朝"; else entry 1.
int32_t defaultFaceEntry(std::span<const FontListEntry> list);

// fontconfig for the process, with the alias table loaded: the first acquire starts
// it, the last release ends it. 0, or -1 when it cannot start.
int fontConfigAcquire();
void fontConfigRelease();
