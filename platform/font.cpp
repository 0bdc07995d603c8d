// FreeType faces found through fontconfig, chained per character.
#include "platform/font.h"

#include "platform/font_list.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <strings.h>

#include <cstring>
#include <new>
#include <string>

namespace {
// A font holds at most three faces: the family asked for and the two fallbacks.
constexpr int maxFaces = 3;
// Families tried after the one asked for: Japanese glyphs, then Latin ones.
constexpr const char* fallbackFamilies[] = {"IPAGothic", "DejaVu Sans"};

// The library is shared by every open font and counted by openFonts; hostFontClose ends it when
// the count returns to zero.
FT_Library library = nullptr;
int openFonts = 0;

// The file (and face index) of a family, only when fontconfig really has that family
// (it always answers with something, usually DejaVu).
bool findFamily(const char* family, std::string& file, int& index)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    bool found = false;
    FcChar8* name = nullptr;
    // The match counts only when one of its family names equals the asked family, ignoring case.
    // The nearest other font that fontconfig offers for a missing family fails this test.
    for (int n = 0; !found && FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
        found = strcasecmp(reinterpret_cast<const char*>(name), family) == 0;
    FcChar8* path = nullptr;
    if (found && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
        file = reinterpret_cast<const char*>(path);
        // A face with no index entry is taken as face 0 of its file.
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    } else {
        found = false;
    }
    FcPatternDestroy(match);
    return found;
}

// Decodes one UTF-8 character at s (advancing it); bad bytes give U+FFFD.
uint32_t nextCodePoint(const char*& s)
{
    auto b = [&](int k) { return uint8_t(s[k]); };
    uint8_t c = b(0);
    // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3, 11110xxx 4. A
    // continuation byte, or 0xF8 and above, gives 0.
    int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0) {
        ++s;
        return 0xFFFD;
    }
    // 0x7F >> length keeps the payload bits; for length 2 the mask is 0x1F. Example: C3 A9 gives
    // (0x03 << 6) | 0x29 = 0xE9.
    uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        // A bad continuation byte skips only the bytes before it, so it is read again as the next
        // lead. A terminating zero fails here too, so decoding never passes the string's end.
        if ((b(k) & 0xC0) != 0x80) {
            s += k;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(k) & 0x3F);
    }
    s += length;
    return cp;
}
}  // namespace

struct HostFont {
    FT_Face faces[maxFaces] = {};
    int faceCount = 0;
    int32_t ascent = 0;
    int32_t lineHeight = 0;

    // The face holding a glyph for cp (the first face when none does) and its index.
    FT_Face faceFor(uint32_t cp, FT_UInt& glyph) const
    {
        // Faces are tried in chain order; glyph index 0 means the face lacks the character.
        for (int i = 0; i < faceCount; ++i) {
            glyph = FT_Get_Char_Index(faces[i], cp);
            if (glyph != 0)
                return faces[i];
        }
        glyph = 0;
        return faces[0];
    }
};

HostFont* hostFontOpen(const char* family, int32_t pixelSize)
{
    // The Windows family names reach their stand-ins through the font list's aliases.
    if (pixelSize < 1 || pixelSize > 512 || fontConfigAcquire() != 0)
        return nullptr;
    // A failed init leaves the library null, so a later open tries again.
    if (!library && FT_Init_FreeType(&library) != 0)
        library = nullptr;
    auto* font = library ? new (std::nothrow) HostFont : nullptr;
    if (!font) {
        // With no other font open, the library just made is ended again. fontconfig's hold is
        // given back in every case.
        if (openFonts == 0 && library) {
            FT_Done_FreeType(library);
            library = nullptr;
        }
        fontConfigRelease();
        return nullptr;
    }
    std::string files[maxFaces];
    const char* wanted[maxFaces] = {family, fallbackFamilies[0], fallbackFamilies[1]};
    for (const char* name : wanted) {
        std::string file;
        int index = 0;
        if (!name || !*name || !findFamily(name, file, index))
            continue;
        // A second family that resolves to a file already in the chain is skipped, so each file is
        // opened once.
        bool seen = false;
        for (int i = 0; i < font->faceCount; ++i)
            seen = seen || files[i] == file;
        FT_Face face = nullptr;
        if (seen || FT_New_Face(library, file.c_str(), index, &face) != 0)
            continue;
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0) {
            FT_Done_Face(face);
            continue;
        }
        files[font->faceCount] = file;
        font->faces[font->faceCount++] = face;
    }
    // The count is raised before the empty check because hostFontClose lowers it and releases
    // fontconfig, undoing this open's acquire.
    ++openFonts;
    if (font->faceCount == 0) {
        hostFontClose(font);
        return nullptr;
    }
    const FT_Size_Metrics& m = font->faces[0]->size->metrics;
    // Metrics are 26.6 fixed point, and adding 63 before the shift rounds up: an ascender of 800
    // (12.5 px) gives 13.
    font->ascent = int32_t((m.ascender + 63) >> 6);
    font->lineHeight = int32_t((m.height + 63) >> 6);
    return font;
}

void hostFontClose(HostFont* font)
{
    if (!font)
        return;
    for (int i = 0; i < font->faceCount; ++i)
        FT_Done_Face(font->faces[i]);
    delete font;
    if (--openFonts == 0 && library) {
        FT_Done_FreeType(library);
        library = nullptr;
    }
    fontConfigRelease();
}

int32_t hostFontAscent(const HostFont* font) { return font ? font->ascent : 0; }
int32_t hostFontLineHeight(const HostFont* font) { return font ? font->lineHeight : 0; }

int32_t hostFontTextWidth(HostFont* font, const char* utf8)
{
    if (!font || !utf8)
        return 0;
    int32_t width = 0;
    for (const char* s = utf8; *s;) {
        FT_UInt glyph = 0;
        FT_Face face = font->faceFor(nextCodePoint(s), glyph);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0)
            width += int32_t((face->glyph->advance.x + 32) >> 6);
    }
    return width;
}

namespace {
// Blends an 8-bit coverage bitmap at (left, top) over the target, inside its clip.
void blendCoverage(const HostGlyphTarget& t, const FT_Bitmap& bitmap, int32_t left, int32_t top, uint32_t rgb)
{
    const int32_t red = int32_t(rgb >> 16) & 0xFF, green = int32_t(rgb >> 8) & 0xFF, blue = int32_t(rgb) & 0xFF;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        int32_t y = top + int32_t(row);
        if (y < t.clipTop || y >= t.clipBottom)
            continue;
        const uint8_t* coverage = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t* line = t.pixels + ptrdiff_t(y) * t.stride;
        for (uint32_t col = 0; col < bitmap.width; ++col) {
            int32_t x = left + int32_t(col);
            int32_t a = coverage[col];
            // Zero coverage leaves the pixel untouched, so the alpha byte changes only under ink.
            if (a == 0 || x < t.clipLeft || x >= t.clipRight)
                continue;
            uint8_t* p = line + ptrdiff_t(x) * 4;
            // Each channel becomes colour*a + old*(255-a), divided by 255 with rounding. At a =
            // 255 the colour replaces the pixel. At a = 128, blue 255 over 0 gives (32640 + 127) /
            // 255 = 128.
            p[0] = uint8_t((blue * a + p[0] * (255 - a) + 127) / 255);
            p[1] = uint8_t((green * a + p[1] * (255 - a) + 127) / 255);
            p[2] = uint8_t((red * a + p[2] * (255 - a) + 127) / 255);
            p[3] = 255;
        }
    }
}
}  // namespace

int32_t hostFontDraw(HostFont* font, const HostGlyphTarget& target, int32_t x, int32_t baseline, uint32_t rgb,
                     const char* utf8)
{
    if (!font || !utf8 || !target.pixels)
        return 0;
    HostGlyphTarget t = target;
    // The clip never reaches outside the pixels.
    t.clipLeft = t.clipLeft < 0 ? 0 : t.clipLeft;
    t.clipTop = t.clipTop < 0 ? 0 : t.clipTop;
    t.clipRight = t.clipRight > t.width ? t.width : t.clipRight;
    t.clipBottom = t.clipBottom > t.height ? t.height : t.clipBottom;
    int32_t pen = x;
    for (const char* s = utf8; *s;) {
        FT_UInt glyph = 0;
        FT_Face face = font->faceFor(nextCodePoint(s), glyph);
        if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        FT_GlyphSlot g = face->glyph;
        // Only 8-bit gray bitmaps are blended; a glyph in another mode still advances the pen.
        if (g->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
            blendCoverage(t, g->bitmap, pen + g->bitmap_left, baseline - g->bitmap_top, rgb);
        pen += int32_t((g->advance.x + 32) >> 6);
    }
    return pen - x;
}
