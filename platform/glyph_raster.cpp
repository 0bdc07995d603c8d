// FreeType's monochrome rendering into the one-bit raster, faces kept open per file.
#include "platform/glyph_raster.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cstring>
#include <string>
#include <deque>

#include "platform/font_list.h"
#include "platform/textconv.h"

namespace {

constexpr const char* fallbackFamilies[] = {"IPAGothic", "DejaVu Sans"};

// One opened face, keyed by file and face index; sizedHeight lets sizeFace skip resizing at an
// unchanged height.
struct OpenFace {
    std::string file;
    int32_t index = 0;
    FT_Face face = nullptr;
    int32_t sizedHeight = -1;  // the pixel height the face is set to now
    int32_t baseline = 0;
};

GlyphRasterDriver driver = nullptr;
FT_Library library = nullptr;
std::deque<OpenFace> faces;  // a handful (a deque: records stay put as it grows): the entries in use and the fallbacks
// Set once the fallbacks have been looked up, until glyphRasterRelease clears it. An empty
// fallbackFiles slot means that family was not found.
bool fallbacksFound = false;
std::string fallbackFiles[2];
int32_t fallbackIndices[2] = {};

FT_Face openFace(const std::string& file, int32_t index, OpenFace*& record)
{
    // Faces stay open once opened and are reused across calls; a file that fails to open is not
    // recorded and is tried again next time.
    for (OpenFace& f : faces) {
        if (f.file == file && f.index == index) {
            record = &f;
            return f.face;
        }
    }
    FT_Face face = nullptr;
    if (file.empty() || FT_New_Face(library, file.c_str(), index, &face) != 0)
        return nullptr;
    faces.push_back({file, index, face, -1, 0});
    record = &faces.back();
    return face;
}

// The fallback faces' files, through fontconfig (only when the family really is there).
void findFallbacks()
{
    if (fallbacksFound || fontConfigAcquire() != 0)
        return;
    fallbacksFound = true;
    for (int k = 0; k < 2; ++k) {
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(fallbackFamilies[k]));
        if (!pattern)
            continue;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            continue;
        FcChar8* family = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // The family must match exactly, so fontconfig's substitute for a missing family is
        // refused.
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
            std::strcmp(reinterpret_cast<const char*>(family), fallbackFamilies[k]) == 0 &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            fallbackFiles[k] = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            fallbackIndices[k] = index;
        }
        FcPatternDestroy(match);
    }
    fontConfigRelease();
}

// Scales the face so that its Windows cell is pixelHeight high.
int sizeFace(OpenFace& f, int32_t pixelHeight)
{
    if (f.sizedHeight == pixelHeight)
        return 0;
    FT_Face face = f.face;
    int64_t ascent = face->ascender, cell = int64_t(face->ascender) - face->descender;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
        ascent = os2->usWinAscent;
        cell = int64_t(os2->usWinAscent) + os2->usWinDescent;
    }
    if (cell <= 0 || face->units_per_EM == 0) {
        cell = face->units_per_EM ? face->units_per_EM : 1;
        ascent = cell * 4 / 5;
    }
    // The em is scaled so the whole cell fits pixelHeight, at 72 dpi where points equal pixels.
    // Example: an em of 1000 units, a cell of 1200 and a height of 12 give 12*64*1000/1200 = 640,
    // a 10-pixel em. The baseline is (1000*12 + 600)/1200 = 10.
    FT_F26Dot6 charHeight = FT_F26Dot6(int64_t(pixelHeight) * 64 * face->units_per_EM / cell);
    // The size never goes below one pixel, which is 64 in 26.6 units.
    if (FT_Set_Char_Size(face, 0, charHeight < 64 ? 64 : charHeight, 72, 72) != 0)
        return -1;
    f.sizedHeight = pixelHeight;
    f.baseline = int32_t((ascent * pixelHeight + cell / 2) / cell);
    return 0;
}

// Copies FreeType's monochrome bitmap into the raster at (left, top), clipped.
void copyBitmap(const FT_Bitmap& bitmap, int32_t left, int32_t top, uint8_t* bits, int32_t side)
{
    // Rows are side/8 bytes, with the leftmost pixel in the high bit, as in FreeType's mono
    // bitmaps.
    const int32_t stride = side / 8;
    for (uint32_t row = 0; row < bitmap.rows; ++row) {
        int32_t y = top + int32_t(row);
        if (y < 0 || y >= side)
            continue;
        const uint8_t* from = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t* to = bits + ptrdiff_t(y) * stride;
        for (uint32_t col = 0; col < bitmap.width; ++col) {
            int32_t x = left + int32_t(col);
            // Bits are ORed in, and any outside the square are dropped.
            if (x >= 0 && x < side && (from[col >> 3] & (0x80 >> (col & 7))))
                to[x >> 3] = uint8_t(to[x >> 3] | (0x80 >> (x & 7)));
        }
    }
}

int freetypeDraw(const GlyphRequest& request, uint8_t* bits, int32_t side)
{
    // The raster is cleared first, so every return, on error or not, leaves at most this glyph's
    // ink.
    std::memset(bits, 0, size_t(side) * size_t(side) / 8);
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        return glyphRasterNoRaster;
    }
    findFallbacks();
    // The faces to try, in order: the entry's own (its bold face for bold), then the
    // fallbacks.
    const FontListEntry* entry = fontListEntry(request.entry);
    struct Candidate {
        const std::string* file;
        int32_t index;
    } candidates[3];
    int count = 0;
    bool ownBold = false;
    if (entry) {
        ownBold = request.bold && !entry->boldFile.empty();
        candidates[count++] = ownBold ? Candidate{&entry->boldFile, entry->boldIndex} : Candidate{&entry->file, entry->index};
    }
    for (int k = 0; k < 2; ++k)
        candidates[count++] = {&fallbackFiles[k], fallbackIndices[k]};

    uint32_t cp = sjisCharCodePoint(request.code);
    // For entries with the yen flag, byte 0x5C maps to U+00A5, the yen sign.
    if (entry && entry->yenBackslash && request.code == 0x5C)
        cp = 0xA5;
    OpenFace* chosen = nullptr;
    FT_UInt glyph = 0;
    for (int k = 0; k < count && glyph == 0; ++k) {
        OpenFace* record = nullptr;
        if (!openFace(*candidates[k].file, candidates[k].index, record))
            continue;
        if (!chosen)
            chosen = record;  // the missing glyph comes from the first face
        FT_UInt g = cp ? FT_Get_Char_Index(record->face, cp) : 0;
        if (g != 0) {
            chosen = record;
            glyph = g;
            // The entry's own bold face counts only when it held the glyph; a glyph from a
            // fallback is emboldened instead.
            ownBold = ownBold && k == 0;
        }
    }
    // glyphRasterNoFont is returned only when no candidate opens or the chosen face cannot be
    // sized. A character that no face has draws glyph 0 of the first face that opened.
    if (!chosen)
        return glyphRasterNoFont;
    if (sizeFace(*chosen, request.pixelHeight) != 0)
        return glyphRasterNoFont;
    FT_Face face = chosen->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0)
        return 0;  // a glyph that cannot load draws no ink
    if (request.bold && !ownBold)
        FT_GlyphSlot_Embolden(face->glyph);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) != 0)
        return 0;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && bitmap.pitch > 0)
        copyBitmap(bitmap, face->glyph->bitmap_left, chosen->baseline - face->glyph->bitmap_top, bits, side);
    return 0;
}

}  // namespace

int glyphRasterDraw(const GlyphRequest& request, uint8_t* bits, int32_t side)
{
    return driver ? driver(request, bits, side) : freetypeDraw(request, bits, side);
}

void glyphRasterUseDriver(GlyphRasterDriver d) { driver = d; }

void glyphRasterRelease()
{
    for (OpenFace& f : faces)
        FT_Done_Face(f.face);
    faces.clear();
    if (library)
        FT_Done_FreeType(library);
    library = nullptr;
    // Clearing the flag makes the next draw look the fallbacks up again; the driver stays as set.
    fallbacksFound = false;
}
