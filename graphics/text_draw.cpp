// Text into layer pictures. A cell's colours interpolate between its four corners:
// along the rows left(t) = TL + trunc(t (BL - TL) / (h - 1)), right(t) likewise, and
// along a row colour(i) = left(t) + trunc(i (right(t) - left(t)) / (w - 1)), over the
// glyph's own rows and columns; the corners are taken turned back, so the gradient
// lies on the picture as its pattern says whatever the glyph's turn.
#include "graphics/text_draw.h"

#include <array>
#include <string>

#include "engine/report.h"
#include "formats/command_slots.h"
#include "formats/sjis.h"
#include "graphics/draw_slots.h"
#include "graphics/layer_record.h"
#include "platform/font_list.h"
#include "platform/glyph_raster.h"
#include "script/command_catalogue_file.h"

namespace {

constexpr int msgRange = 101000;
constexpr int msgNoMemory = 100010;
constexpr int msgNoFont = 102040;

enum CornerColour : uint8_t { colourA, colourB, colourMid };
// The pattern's picture corners: top left, top right, bottom left, bottom right.
constexpr CornerColour patternCorners[9][4] = {
    {colourA, colourA, colourA, colourA},     {colourA, colourA, colourB, colourB},
    {colourB, colourB, colourA, colourA},     {colourA, colourB, colourA, colourB},
    {colourB, colourA, colourB, colourA},     {colourA, colourMid, colourMid, colourB},
    {colourMid, colourA, colourB, colourMid}, {colourB, colourMid, colourMid, colourA},
    {colourMid, colourB, colourA, colourMid},
};
// For each turn, the picture corner each glyph corner lands on (same corner order).
constexpr uint8_t turnedCorner[4][4] = {{0, 1, 2, 3}, {1, 3, 0, 2}, {3, 2, 1, 0}, {2, 0, 3, 1}};

struct Rgb {
    int c[3];  // blue, green, red
};
Rgb channels(int32_t colour) { return {{colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF}}; }

int lerp(int from, int to, int64_t step, int64_t steps) { return from + int((step * (to - from)) / steps); }

// Truncating division of |n| < 2^16 by d = 1..256 as a multiply and a shift: with
// m = ceil(2^32 / d) the error stays below 2^-16, less than any fraction n / d leaves
// below the next integer, so the quotient is exact.
constexpr std::array<uint64_t, 257> makeReciprocals()
{
    std::array<uint64_t, 257> t{};
    for (uint64_t d = 1; d <= 256; ++d)
        t[d] = ((uint64_t(1) << 32) + d - 1) / d;
    return t;
}
constexpr std::array<uint64_t, 257> reciprocals = makeReciprocals();

enum WriteRule { replaceSmoothed, replaceOneBit, overSmoothed, overOneBit };

// Writes one pixel by the write rule; w is the cell pixel's weight.
template <WriteRule rule>
inline void writePixel(uint8_t* p, const int k[3], uint8_t w)
{
    if constexpr (rule == replaceSmoothed) {
        p[0] = uint8_t(k[0]), p[1] = uint8_t(k[1]), p[2] = uint8_t(k[2]), p[3] = w;
    } else if constexpr (rule == replaceOneBit) {
        if (w)
            p[0] = uint8_t(k[0]), p[1] = uint8_t(k[1]), p[2] = uint8_t(k[2]), p[3] = 255;
        else
            p[0] = p[1] = p[2] = 0, p[3] = 255;
    } else if constexpr (rule == overOneBit) {
        if (w)
            p[0] = uint8_t(k[0]), p[1] = uint8_t(k[1]), p[2] = uint8_t(k[2]), p[3] = 255;
    } else {
        const int a = p[3];
        // The rule's exact results where they are plain: full coverage becomes the
        // colour, opaque; no coverage over an opaque pixel moves no byte, and over a
        // transparent one takes the colour and keeps alpha 0.
        if (w == 0) {
            if (a == 255)
                return;
            if (a == 0) {
                p[0] = uint8_t(k[0]), p[1] = uint8_t(k[1]), p[2] = uint8_t(k[2]);
                return;
            }
        } else if (w == 255) {
            p[0] = uint8_t(k[0]), p[1] = uint8_t(k[1]), p[2] = uint8_t(k[2]), p[3] = 255;
            return;
        }
        // u / (alpha + 1) as one 32-bit fraction (exact: see reciprocals).
        const int u = w + 1;
        const int alpha = (u + a - ((u * a) >> 8) - 1) & 0xFF;
        const uint64_t factor = uint64_t(u) * reciprocals[size_t(alpha + 1)];
        for (int ch = 0; ch < 3; ++ch) {
            const int d = k[ch] - p[ch];
            const int q = int((uint64_t(d < 0 ? -d : d) * factor) >> 32);
            p[ch] = uint8_t(p[ch] + (d < 0 ? -q : q));
        }
        p[3] = uint8_t(alpha);
    }
}

// The rows of a cell, through the pixel steps of its turn.
template <WriteRule rule>
void writeCell(const GlyphCell& cell, const TextPaint& paint, uint8_t* first, int64_t rowStep, int64_t columnStep)
{
    const int32_t w = cell.width, h = cell.height;
    const auto& c = paint.corners;
    for (int32_t t = 0; t < cell.validRows; ++t) {
        int left[3], right[3];
        for (int ch = 0; ch < 3; ++ch) {
            left[ch] = h > 1 ? lerp(c[0][ch], c[2][ch], t, h - 1) : c[0][ch];
            right[ch] = h > 1 ? lerp(c[1][ch], c[3][ch], t, h - 1) : c[1][ch];
        }
        const bool plain = w == 1 || (left[0] == right[0] && left[1] == right[1] && left[2] == right[2]);
        const uint8_t* weights = cell.weights.data() + size_t(t) * size_t(w);
        uint8_t* p = first + t * rowStep;
        if (plain) {
            for (int32_t i = 0; i < w; ++i, p += columnStep)
                writePixel<rule>(p, left, weights[i]);
            continue;
        }
        for (int32_t i = 0; i < w; ++i, p += columnStep) {
            int k[3];
            for (int ch = 0; ch < 3; ++ch)
                k[ch] = lerp(left[ch], right[ch], i, w - 1) & 0xFF;
            writePixel<rule>(p, k, weights[i]);
        }
    }
}

int reportRasterFailure(int result)
{
    reportAtPlain(result == glyphRasterNoFont ? msgNoFont : msgNoMemory, 1);
    return -1;
}

// The characters' codes: a lead byte and its trail byte are one character; a lead
// byte at the end is one on its own.
uint16_t nextCode(const char* text, size_t& i, size_t length)
{
    size_t n = sjisCharLength(text, i, length);
    uint16_t code = n == 2 ? uint16_t(uint8_t(text[i]) << 8 | uint8_t(text[i + 1])) : uint8_t(text[i]);
    i += n;
    return code;
}

// A picture whose text changed: the processed copy is stale, the layer changed.
void pictureTextDrawn(ObjectNode* node, LayerRecord& r)
{
    r.hasAlpha = 1;
    pixelBufferFree(r.pictures.processed);
    r.pictures.showsProcessed = false;
    r.pictures.processedFrame = 0;
    markLayerWhole(r);
    markLayerChanged(node);
    layerRedrawRequested = 1;
}

}  // namespace

TextPaint textPaintFor(const FontSlot& slot)
{
    Rgb a = channels(slot.textColour);
    Rgb b = slot.secondColour == -1 ? a : channels(slot.secondColour);
    Rgb m;
    for (int ch = 0; ch < 3; ++ch)
        m.c[ch] = a.c[ch] + (b.c[ch] - a.c[ch]) / 2;
    const Rgb* byName[3] = {&a, &b, &m};
    TextPaint paint{};
    paint.rotation = slot.glyphRotation <= 3 ? slot.glyphRotation : 0;
    paint.drawOver = slot.drawOver != 0;
    paint.smoothing = slot.smoothing == 1;
    int pattern = slot.gradientPattern <= 8 ? slot.gradientPattern : 0;
    for (int corner = 0; corner < 4; ++corner) {
        const Rgb& from = *byName[patternCorners[pattern][turnedCorner[paint.rotation][corner]]];
        for (int ch = 0; ch < 3; ++ch)
            paint.corners[corner][ch] = uint8_t(from.c[ch]);
    }
    return paint;
}

bool drawGlyphCell(PixelBuffer& picture, const GlyphCell& cell, const TextPaint& paint, int64_t x, int64_t y)
{
    const int32_t w = cell.width, h = cell.height;
    if (w <= 0 || h <= 0)
        return false;
    const bool sideways = paint.rotation == 1 || paint.rotation == 3;
    const int64_t pictureW = sideways ? h : w, pictureH = sideways ? w : h;
    if (x < 0 || y < 0 || x + pictureW > picture.width || y + pictureH > picture.height)
        return false;
    const int64_t stride = int64_t(picture.width) * 4;
    uint8_t* origin = picture.bytes + y * stride + x * 4;
    // Where glyph pixel (i, t) lands: origin + t * rowStep + i * columnStep + start.
    int64_t start = 0, rowStep = stride, columnStep = 4;
    switch (paint.rotation) {
    case 1: start = int64_t(h - 1) * 4, rowStep = -4, columnStep = stride; break;
    case 2: start = int64_t(h - 1) * stride + int64_t(w - 1) * 4, rowStep = -stride, columnStep = -4; break;
    case 3: start = int64_t(w - 1) * stride, rowStep = 4, columnStep = -stride; break;
    default: break;
    }
    uint8_t* first = origin + start;
    if (paint.drawOver)
        paint.smoothing ? writeCell<overSmoothed>(cell, paint, first, rowStep, columnStep)
                        : writeCell<overOneBit>(cell, paint, first, rowStep, columnStep);
    else
        paint.smoothing ? writeCell<replaceSmoothed>(cell, paint, first, rowStep, columnStep)
                        : writeCell<replaceOneBit>(cell, paint, first, rowStep, columnStep);
    return true;
}

GlyphKey glyphKeyFor(const FontSlot& slot, uint16_t code)
{
    auto limited = [](int32_t v) { return v < 0 ? 0 : v > textSizeLimit ? textSizeLimit : v; };
    return {slot.face, limited(slot.size), limited(slot.cellHeight), uint8_t(slot.bold ? 1 : 0),
            uint8_t(slot.smoothing == 1 ? 1 : 0), code};
}

int drawTextRun(PixelBuffer* picture, FontSlot& slot, const char* text, int64_t x, int64_t y, int64_t edgeMode,
                int64_t& advancedX, bool& drawn)
{
    drawn = false;
    const FontListEntry* entry = fontListEntry(slot.face);
    const bool proportional = !entry || entry->proportional != 0;
    const TextPaint paint = textPaintFor(slot);
    // The copies of each glyph, in drawing order.
    int64_t offsets[5][2] = {{0, 0}};
    int copies = 1;
    if (edgeMode >= 1 && edgeMode <= 10) {
        const int64_t l = edgeMode;
        const int64_t five[5][2] = {{l, 0}, {0, -l}, {0, 0}, {0, l}, {-l, 0}};
        copies = 5;
        for (int n = 0; n < 5; ++n)
            offsets[n][0] = five[n][0], offsets[n][1] = five[n][1];
    } else if (edgeMode > 10) {
        const int64_t s = edgeMode - 10;
        const int64_t three[3][2] = {{s, 0}, {0, s}, {s, s}};
        copies = 3;
        for (int n = 0; n < 3; ++n)
            offsets[n][0] = three[n][0], offsets[n][1] = three[n][1];
    }
    const size_t length = std::char_traits<char>::length(text);
    for (size_t i = 0; i < length;) {
        int result = 0;
        const GlyphCell* cell = glyphCellFor(glyphKeyFor(slot, nextCode(text, i, length)), proportional, result);
        if (!cell) {
            slot.measuredWidth = slot.measuredHeight = 0;
            advancedX = x;
            return reportRasterFailure(result);
        }
        if (picture && picture->bytes)
            for (int n = 0; n < copies; ++n)
                drawn = drawGlyphCell(*picture, *cell, paint, x + offsets[n][0], y + offsets[n][1]) || drawn;
        slot.measuredWidth = cell->advance;
        slot.measuredHeight = cell->measuredHeight;
        x += cell->advance;
    }
    advancedX = x;
    return 0;
}

int measureFirstCharacter(FontSlot& slot, const char* text, int32_t& width, int32_t& height)
{
    width = height = 0;
    if (!text || !*text)
        return 0;
    char first[3] = {text[0], 0, 0};
    if (sjisIsLeadByte(uint8_t(text[0])) && text[1])
        first[1] = text[1];
    int64_t advanced = 0;
    bool drawn = false;
    if (drawTextRun(nullptr, slot, first, 0, 0, 0, advanced, drawn) != 0)
        return -1;
    width = slot.measuredWidth;
    height = slot.measuredHeight;
    return 0;
}

int drawTextIntoLayer(ObjectNode* node, const char* text, int64_t x, int64_t y, int64_t fontSlot, int64_t edgeMode,
                      int64_t& advancedX)
{
    advancedX = x;
    if (fontSlot < 0 || fontSlot >= fontSlotCount) {
        reportAt(msgRange, 1,
                 {commandName(slotDraw), argumentName(slotDraw, argOf(slotDraw, "fontSlot")), static_cast<long long>(fontSlot),
                  0LL, static_cast<long long>(fontSlotCount - 1)});
        return -1;
    }
    LayerRecord* r = layerOf(node);
    if (!r || !text)
        return 0;
    bool drawn = false;
    int result = drawTextRun(&r->pictures.source, fontSlots[fontSlot], text, x, y, edgeMode, advancedX, drawn);
    if (drawn)
        pictureTextDrawn(node, *r);
    return result;
}
