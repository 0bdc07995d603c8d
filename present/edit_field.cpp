// The engine's one-line edit control.
#include "present/edit_field.h"

#include <algorithm>

#include "formats/sjis.h"
#include "platform/font.h"
#include "platform/textconv.h"

namespace {
// Windows virtual-key codes, as editFieldKey's callers pass them.
constexpr int32_t vkBack = 0x08, vkEnd = 0x23, vkHome = 0x24, vkLeft = 0x25, vkRight = 0x27, vkDelete = 0x2E;
constexpr int32_t innerMargin = 3;
// 0xRRGGBB colours; fillArea adds the opaque alpha.
constexpr uint32_t colourWell = 0xFFFFFF, colourWellFrame = 0x7A7A7A, colourInk = 0x000000;

size_t charCount(const std::string& s)
{
    size_t n = 0;
    // Counts characters by stepping one Shift-JIS character at a time; the whole string is walked
    // on every call.
    for (size_t i = 0; i < s.size(); i += sjisCharLength(s.data(), i, s.size()))
        ++n;
    return n;
}

// Whether one more character of width bytes fits the limits.
bool fits(const EditField& f, size_t bytes)
{
    // The byte limit checks the size after adding; the character limit checks the count before it.
    // Example: maxChars 256 and a 256-character text gives false.
    if (f.maxBytes != 0 && f.text.size() + bytes > f.maxBytes)
        return false;
    return f.maxChars == 0 || charCount(f.text) < f.maxChars;
}

// The offset of the character before the caret.
size_t previousChar(const std::string& s, size_t caret)
{
    // Walks forward from the start, because a Shift-JIS trail byte cannot be told from a lead or
    // single byte when reading backwards.
    size_t i = 0, last = 0;
    while (i < caret) {
        last = i;
        i += sjisCharLength(s.data(), i, s.size());
    }
    return last;
}

// Length of the UTF-8 sequence that starts with b (1 for a stray byte).
size_t utf8Length(uint8_t b)
{
    // F0–F4 start 4 bytes, E0–EF 3, F5–FF count as 1, C2–DF 2; ASCII, continuation bytes, C0 and
    // C1 count as 1.
    if (b >= 0xF0 && b <= 0xF4)
        return 4;
    if (b >= 0xE0)
        return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2)
        return 2;
    return 1;
}
}  // namespace

void editFieldSet(EditField& field, const std::string& sjis)
{
    field.text.clear();
    size_t chars = 0;
    for (size_t i = 0; i < sjis.size();) {
        size_t n = sjisCharLength(sjis.data(), i, sjis.size());
        // The first character that would break a limit ends the copy, so the result is always a
        // prefix cut on a character boundary.
        if ((field.maxBytes != 0 && field.text.size() + n > field.maxBytes) ||
            (field.maxChars != 0 && chars >= field.maxChars))
            break;
        field.text.append(sjis, i, n);
        ++chars;
        i += n;
    }
    field.caret = field.text.size();
}

void editFieldType(EditField& field, const char* utf8)
{
    if (!utf8)
        return;
    std::string one;
    for (size_t i = 0; utf8[i] != 0;) {
        size_t n = utf8Length(uint8_t(utf8[i]));
        size_t have = 0;
        // Counts only the bytes present before the terminator, so a sequence cut short at the end
        // is never read past the NUL.
        while (have < n && utf8[i + have] != 0)
            ++have;
        std::string_view character(utf8 + i, have);
        i += have;
        if (have != n || uint8_t(character[0]) < 0x20 || uint8_t(character[0]) == 0x7F)
            continue;  // broken sequences and control characters
        // Each character is converted on its own; one is overwritten every time.
        if (utf8ToSjis(character, one) != 0 || one.empty())
            continue;  // no CP932 form
        // Reaching a limit drops the rest of the input, not only this character.
        if (!fits(field, one.size()))
            return;
        field.text.insert(field.caret, one);
        field.caret += one.size();
    }
}

bool editFieldKey(EditField& field, int32_t virtualKey)
{
    std::string& s = field.text;
    // The caret is clamped first in case the text was replaced behind it.
    field.caret = std::min(field.caret, s.size());
    switch (virtualKey) {
    case vkBack:
        if (field.caret > 0) {
            size_t from = previousChar(s, field.caret);
            s.erase(from, field.caret - from);
            field.caret = from;
        }
        return true;
    case vkDelete:
        if (field.caret < s.size())
            s.erase(field.caret, sjisCharLength(s.data(), field.caret, s.size()));
        return true;
    case vkLeft:
        if (field.caret > 0)
            field.caret = previousChar(s, field.caret);
        return true;
    case vkRight:
        if (field.caret < s.size())
            field.caret += sjisCharLength(s.data(), field.caret, s.size());
        return true;
    case vkHome: field.caret = 0; return true;
    case vkEnd: field.caret = s.size(); return true;
    // Keys that are not editing keys leave the field unchanged.
    default: return false;
    }
}

void fillArea(PixelBuffer& p, const EditArea& a, uint32_t rgb)
{
    int32_t left = std::max(a.left, 0), right = std::min(a.right, p.width);
    // An empty or inverted rectangle paints nothing; rows and columns outside the picture are
    // skipped.
    for (int32_t y = std::max(a.top, 0); y < std::min(a.bottom, p.height); ++y)
        if (right > left)
            std::fill(p.row(y) + left, p.row(y) + right, 0xFF000000u | rgb);
}

void frameArea(PixelBuffer& p, const EditArea& a, uint32_t rgb)
{
    // Top row, bottom row, left column, right column, each one pixel thick; the corners are
    // painted twice.
    fillArea(p, {a.left, a.top, a.right, a.top + 1}, rgb);
    fillArea(p, {a.left, a.bottom - 1, a.right, a.bottom}, rgb);
    fillArea(p, {a.left, a.top, a.left + 1, a.bottom}, rgb);
    fillArea(p, {a.right - 1, a.top, a.right, a.bottom}, rgb);
}

int32_t drawAreaText(PixelBuffer& p, const EditArea& clip, int32_t x, int32_t top, const std::string& sjis,
                     uint32_t rgb, HostFont* font)
{
    if (!font || sjis.empty() || !p.bytes)
        return 0;
    // The glyph target spans the whole picture (stride width x 4) with its clip rectangle cut to
    // the picture.
    HostGlyphTarget t{p.bytes,
                      p.width,
                      p.height,
                      p.width * 4,
                      std::max(clip.left, 0),
                      std::max(clip.top, 0),
                      std::min(clip.right, p.width),
                      std::min(clip.bottom, p.height)};
    // The font draws from a baseline, so the ascent is added to the top.
    return hostFontDraw(font, t, x, top + hostFontAscent(font), rgb, sjisToUtf8Lossy(sjis).c_str());
}

void drawEditField(PixelBuffer& p, const EditArea& a, EditField& field, HostFont* font, bool focused)
{
    if (!p.bytes || a.right <= a.left || a.bottom <= a.top)
        return;
    fillArea(p, a, colourWell);
    frameArea(p, a, colourWellFrame);
    EditArea inner{a.left + 1, a.top + 1, a.right - 1, a.bottom - 1};
    // Without a font the caret and centring use a 12-pixel line.
    int32_t lineHeight = font ? hostFontLineHeight(font) : 12;
    // Centres the line vertically; a line taller than the area starts at its top. Example: area
    // height 24 and line height 16 give top = a.top + 4.
    int32_t top = a.top + std::max(0, (a.bottom - a.top - lineHeight) / 2);
    field.caret = std::min(field.caret, field.text.size());
    // caretX is the pixel width of the text before the caret.
    int32_t caretX = font ? hostFontTextWidth(font, sjisToUtf8Lossy(field.text.substr(0, field.caret)).c_str()) : 0;
    // The width available for text between the margins, at least 1 so the scroll arithmetic stays
    // sensible for tiny areas.
    int32_t room = std::max(1, a.right - a.left - 2 * innerMargin);
    // Keep the caret inside the field: scroll right past it, or back left to it.
    if (caretX - field.scroll > room - 1)
        field.scroll = caretX - room + 1;
    if (caretX < field.scroll)
        field.scroll = caretX;
    int32_t x = a.left + innerMargin - field.scroll;
    drawAreaText(p, inner, x, top, field.text, colourInk, font);
    if (focused) {
        int32_t cx = x + caretX;
        // The one-pixel caret is drawn only when it falls inside the frame, and is cut at the
        // inner bottom edge.
        if (cx >= inner.left && cx < inner.right)
            fillArea(p, {cx, top, cx + 1, std::min(top + lineHeight, inner.bottom)}, colourInk);
    }
}
