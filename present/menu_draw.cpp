// Menus drawn into a picture with plain fills and the glyph layer.
#include "present/menu_draw.h"

#include <algorithm>
#include <cstdio>

#include "platform/font.h"
#include "platform/textconv.h"
#include "present/menu_bar.h"

namespace {
// Colours are 0xRRGGBB; fill adds a fully opaque alpha byte.
constexpr uint32_t colourFace = 0xF2F2F2;
constexpr uint32_t colourFrame = 0x979797;
constexpr uint32_t colourSeparator = 0xD0D0D0;
constexpr uint32_t colourText = 0x000000;
constexpr uint32_t colourGreyText = 0x8C8C8C;
constexpr uint32_t colourLit = 0x0078D7;
constexpr uint32_t colourLitText = 0xFFFFFF;
constexpr int32_t fontPixelSize = 12;
// The family asked for; the glyph layer falls back to IPAGothic and DejaVu Sans.
constexpr const char* menuFontFamily = "IPAPGothic";

// Kept open between frames; fontTried stops a failed open from being retried each frame until
// closeMenuFont resets both.
HostFont* font = nullptr;
bool fontTried = false;

// Fills a rectangle (right and bottom exclusive) clipped to the picture.
void fill(PixelBuffer& p, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t rgb)
{
    // Clipping can leave right below left (a box past the right edge); std::max then makes the row
    // span empty, so nothing is written.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, p.width);
    bottom = std::min(bottom, p.height);
    for (int32_t y = top; y < bottom; ++y) {
        uint32_t* row = p.row(y);
        std::fill(row + left, row + std::max(left, right), 0xFF000000u | rgb);
    }
}

// Four one-pixel lines along the inside of the menu's rectangle.
void frame(PixelBuffer& p, const OpenMenu& o, uint32_t rgb)
{
    fill(p, o.x, o.y, o.x + o.width, o.y + 1, rgb);
    fill(p, o.x, o.y + o.height - 1, o.x + o.width, o.y + o.height, rgb);
    fill(p, o.x, o.y, o.x + 1, o.y + o.height, rgb);
    fill(p, o.x + o.width - 1, o.y, o.x + o.width, o.y + o.height, rgb);
}

// A check mark in the check column of an item whose top is y.
void checkMark(PixelBuffer& p, int32_t x, int32_t y, uint32_t rgb)
{
    // Two strokes, two pixels thick: down-right, then up-right.
    const int32_t h = menuMetrics.itemHeight;
    // The mark starts 6 pixels into the check column at the item's middle: 3 columns going down,
    // then 6 columns going up, each 2 pixels tall.
    int32_t cx = x + 6, cy = y + h / 2;
    for (int32_t k = 0; k < 3; ++k)
        fill(p, cx + k, cy + k - 1, cx + k + 1, cy + k + 1, rgb);
    for (int32_t k = 0; k < 6; ++k)
        fill(p, cx + 3 + k, cy + 1 - k, cx + 4 + k, cy + 3 - k, rgb);
}

// A small right-pointing triangle ending at x, centred on the item whose top is y.
void submenuArrow(PixelBuffer& p, int32_t x, int32_t y, uint32_t rgb)
{
    // Four columns from x-4 to x-1 with heights 7, 5, 3 and 1, so the tip is at the right, one
    // pixel before x.
    int32_t cy = y + menuMetrics.itemHeight / 2;
    for (int32_t k = 0; k < 4; ++k)
        fill(p, x - 4 + k, cy - 3 + k, x - 3 + k, cy + 4 - k, rgb);
}

void text(PixelBuffer& p, const OpenMenu& o, int32_t x, int32_t top, uint32_t rgb, const std::string& sjis,
          HostFont* f)
{
    if (!f || sjis.empty())
        return;
    // Glyphs are clipped to the inside of the menu's one-pixel frame; the row stride is width * 4
    // bytes.
    HostGlyphTarget t{p.bytes, p.width, p.height, p.width * 4, o.x + 1, o.y + 1, o.x + o.width - 1, o.y + o.height - 1};
    int32_t baseline = top + (menuMetrics.itemHeight - hostFontLineHeight(f)) / 2 + hostFontAscent(f);
    hostFontDraw(f, t, x, baseline, rgb, sjisToUtf8Lossy(sjis).c_str());
}

// Text in the box (left, top) .. (right, top + item height), clipped to it.
void boxText(PixelBuffer& p, int32_t left, int32_t top, int32_t right, uint32_t rgb, const std::string& sjis,
             HostFont* f)
{
    // The box is one pixel larger on every side because text clips one pixel inside its box, so
    // the clip ends up exactly left..right by one item height.
    OpenMenu box;
    box.x = left - 1;
    box.y = top - 1;
    box.width = right - left + 2;
    box.height = menuMetrics.itemHeight + 2;
    text(p, box, left, top, rgb, sjis, f);
}

void drawLevel(PixelBuffer& p, const PopupMenuState& s, const OpenMenu& o, HostFont* f)
{
    const MenuMetrics& m = menuMetrics;
    // The face is filled first so the frame and items lie on top of it.
    fill(p, o.x, o.y, o.x + o.width, o.y + o.height, colourFace);
    frame(p, o, colourFrame);
    const auto& entries = popupMenuList(s, o).entries;
    std::string label, shortcut;
    // Entries stack down from inside the top border, each taking popupEntryHeight, the same walk
    // that entryAt and popupEntryTop use for hit tests.
    int32_t top = o.y + m.border;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        int32_t h = popupEntryHeight(e);
        int32_t left = o.x + m.border, right = o.x + o.width - m.border;
        if (e.separator) {
            // A separator is a one-pixel line across its middle, one pixel short of each side.
            fill(p, left + 1, top + h / 2, right - 1, top + h / 2 + 1, colourSeparator);
        } else {
            bool lit = int(i) == o.highlighted;
            if (lit)
                fill(p, left, top, right, top + h, colourLit);
            // The lit colour takes precedence; grey is used only for unlit disabled items.
            uint32_t ink = lit ? colourLitText : e.disabled ? colourGreyText : colourText;
            if (e.checked)
                checkMark(p, left, top, ink);
            if (e.submenu >= 0)
                submenuArrow(p, right - 6, top, ink);
            splitMenuCaption(e.caption, label, shortcut);
            text(p, o, left + m.checkColumn, top, ink, label, f);
            if (!shortcut.empty())
                text(p, o, right - m.arrowColumn - menuTextWidth(shortcut), top, ink, shortcut, f);
        }
        top += h;
    }
}
}  // namespace

void drawMenuBar(PixelBuffer& p, const MenuSet& set, const MenuBarState& bar, HostFont* f)
{
    if (!p.bytes || set.menus.empty())
        return;
    int32_t height = menuBarHeight();
    // The face covers every row but the last, which is the bar's bottom line.
    fill(p, 0, 0, p.width, height - 1, colourFace);
    fill(p, 0, height - 1, p.width, height, colourFrame);
    const auto& entries = set.menus[0].entries;
    std::string label, shortcut;
    for (size_t i = 0; i < entries.size(); ++i) {
        const MenuEntry& e = entries[i];
        int32_t left = 0, right = 0;
        menuBarItemSpan(set, int(i), menuTextWidth, left, right);
        // Items starting past the right edge end the loop; an item that only partly fits is
        // clipped by fill and the glyph target.
        if (left >= p.width)
            break;
        if (e.separator) {
            // A separator is a vertical line in the middle of its span, from row 3 to row
            // height-5.
            fill(p, (left + right) / 2, 3, (left + right) / 2 + 1, height - 4, colourSeparator);
            continue;
        }
        bool lit = int(i) == bar.hot;
        if (lit)
            fill(p, left, 1, right, height - 1, colourLit);
        uint32_t ink = lit ? colourLitText : e.disabled ? colourGreyText : colourText;
        splitMenuCaption(e.caption, label, shortcut);
        // Text sits inside the padding, one row down, matching the span that menuBarStep
        // hit-tests.
        boxText(p, left + menuBarPadding, 1, right - menuBarPadding, ink, label, f);
    }
}

HostFont* menuFont()
{
    if (!fontTried) {
        fontTried = true;
        // Opened once; the outcome, found or not, is kept until closeMenuFont.
        font = hostFontOpen(menuFontFamily, fontPixelSize);
        if (!font) {
            std::fprintf(stderr, "movane: no font for menus was found (IPAGothic, DejaVu Sans); menus are drawn "
                                 "without text\n");
            std::fflush(stderr);
        }
    }
    return font;
}

void closeMenuFont()
{
    hostFontClose(font);
    font = nullptr;
    fontTried = false;
}

int32_t menuTextWidth(const std::string& sjisText)
{
    HostFont* f = menuFont();
    // Without a font every text is 0 wide, so bar items and popup menus fall back to their fixed
    // sizes.
    return f ? hostFontTextWidth(f, sjisToUtf8Lossy(sjisText).c_str()) : 0;
}

void drawPopupMenus(PixelBuffer& picture, const PopupMenuState& state, HostFont* f)
{
    if (!picture.bytes || !state.set)
        return;
    // Drawn from level 0 up, so a deeper submenu covers the parent it overlaps.
    for (int l = 0; l < state.depth; ++l)
        drawLevel(picture, state, state.levels[l], f);
}

MenuArea popupMenuArea(const PopupMenuState& state)
{
    // The extremes let the first level set all four bounds; with no open level the area is all
    // zeros instead.
    MenuArea a{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    if (state.depth == 0)
        return MenuArea{};
    for (int l = 0; l < state.depth; ++l) {
        const OpenMenu& o = state.levels[l];
        a.left = std::min(a.left, o.x);
        a.top = std::min(a.top, o.y);
        a.right = std::max(a.right, o.x + o.width);
        a.bottom = std::max(a.bottom, o.y + o.height);
    }
    return a;
}
