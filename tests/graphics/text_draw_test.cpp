// Text drawing against a test rasteriser (fixed ink patterns in place of FreeType), so
// the expected bytes do not depend on font files: row sampling and weights, the nine
// gradients turned with the glyph, placement, the write rules, edge copies, the inside
// rule, advances, and cached draws against fresh ones.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/glyph_cache.h"
#include "graphics/text_draw.h"
#include "graphics/text_style.h"
#include "platform/font_list.h"
#include "platform/glyph_raster.h"
#include "tests/graphics/draw_fixture.h"

namespace {

// The test raster's ink, by character code.
enum : uint16_t {
    inkAll = 'F',        // every pixel
    inkNone = ' ',       // nothing
    inkCorner = 'c',     // the top-left four-by-four block (one cell pixel when smoothed)
    inkTopRows = 't',    // rows 0..3
    inkColumn = 'r',     // column 4 * 3 + 1 only (for the measured width)
    inkOnePixel = 'p',   // raster pixel (1, 0) only
};
std::vector<uint16_t> codesAsked;

void setInk(uint8_t* bits, int32_t side, int32_t x, int32_t y) { bits[y * (side / 8) + x / 8] |= uint8_t(0x80 >> (x % 8)); }

int testRaster(const GlyphRequest& request, uint8_t* bits, int32_t side)
{
    codesAsked.push_back(request.code);
    std::memset(bits, 0, size_t(side) * size_t(side) / 8);
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            bool ink = false;
            switch (request.code) {
            case inkAll: ink = true; break;
            case inkCorner: ink = x < 4 && y < 4; break;
            case inkTopRows: ink = y < 4; break;
            case inkColumn: ink = x == 13 && y >= 20; break;
            case inkOnePixel: ink = x == 1 && y == 0; break;
            default: ink = request.code >= 0x100; break;  // double-byte characters: full
            }
            if (ink)
                setInk(bits, side, x, y);
        }
    return glyphRasterOk;
}

struct TextDrawTest : ::testing::Test {
    void SetUp() override
    {
        glyphRasterUseDriver(testRaster);
        FontListEntry proportional, fixed;
        proportional.name = "P";
        fixed.name = "F";
        fixed.proportional = 0;
        fontListReplace({proportional, fixed});
        glyphCacheClear();
        resetTextStyles(1);
        codesAsked.clear();
    }
    void TearDown() override
    {
        glyphCacheClear();
        glyphRasterUseDriver(nullptr);
        fontListRelease();
    }
    FontSlot slot(int32_t size, int32_t cellHeight, uint8_t smoothing = 1)
    {
        FontSlot s;
        s.size = size;
        s.cellHeight = cellHeight;
        s.smoothing = smoothing;
        return s;
    }
    GlyphCell cell(const FontSlot& s, uint16_t code)
    {
        GlyphCell c;
        EXPECT_EQ(makeGlyphCell(glyphKeyFor(s, code), true, c), 0);
        return c;
    }
};

TEST_F(TextDrawTest, RowsSampleTheirFourByFourBlocks)
{
    // cellHeight twice the size: each cell row steps two raster rows, r(t) = 2 t.
    GlyphCell c = cell(slot(4, 8), inkTopRows);
    ASSERT_EQ(c.validRows, 8);
    EXPECT_EQ(c.weights[0 * 4], 255);             // rows 0..3: 16 samples
    EXPECT_EQ(c.weights[1 * 4], coverageWeight(8));  // rows 2..5: 8 samples
    EXPECT_EQ(c.weights[2 * 4], 0);
    EXPECT_EQ(coverageWeight(8), 144);
    EXPECT_EQ(coverageWeight(14), 252);
    EXPECT_EQ(coverageWeight(15), 255);
    // One bit: raster row r(t) = trunc(100 t / k), column i.
    GlyphCell bits = cell(slot(4, 8, 0), inkOnePixel);
    EXPECT_EQ(bits.weights[1], 255);
    EXPECT_EQ(bits.weights[0], 0);
    EXPECT_EQ(bits.weights[4 + 1], 255);  // r(1) = 0 as well
    EXPECT_EQ(bits.weights[8 + 1], 0);
}

TEST_F(TextDrawTest, RowsPastTheRasterStayUntouchedAndSamplesBelowItCountAsNoInk)
{
    // size 256, cellHeight 5: k = 1, r(t) = 400 t, so rows 3 and 4 lie past the
    // 1088-row raster.
    GlyphCell c = cell(slot(256, 5), inkAll);
    EXPECT_EQ(glyphRasterSide(256), 1088);
    EXPECT_EQ(c.validRows, 3);
    // Find a style whose row block starts within three rows of the raster's end: the
    // samples below the last row count as no ink.
    bool found = false;
    for (int32_t s = 1; s <= 256 && !found; ++s) {
        for (int32_t h = 1; h <= 256 && !found; ++h) {
            int32_t k = 100 * h / s, side = glyphRasterSide(s);
            if (k == 0)
                continue;
            for (int32_t t = 0; t < h && !found; ++t) {
                int32_t r = 400 * t / k;
                if (r < side - 3 || r >= side)
                    continue;
                found = true;
                GlyphCell near = cell(slot(s, h), inkAll);
                EXPECT_EQ(near.weights[size_t(t) * size_t(s)], coverageWeight(4 * (side - r))) << s << " " << h << " " << t;
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(TextDrawTest, MeasuredAdvances)
{
    // Proportional, smoothed: floor(R / 4) + 4; one-bit glyphs are measured at their
    // size: R + 4; both at most the size. Fixed pitch: half the size for a single byte.
    EXPECT_EQ(cell(slot(20, 20), inkColumn).advance, 13 / 4 + 4);
    EXPECT_EQ(cell(slot(20, 20, 0), inkColumn).advance, 13 + 4);
    EXPECT_EQ(cell(slot(10, 20, 0), inkColumn).advance, 10);
    EXPECT_EQ(cell(slot(20, 20), inkNone).advance, 4);  // no ink: R = 0
    // Height: min(cellHeight, floor((N - T) / 4) + 4); T = 20 here.
    EXPECT_EQ(cell(slot(20, 30), inkColumn).measuredHeight, 30);
    EXPECT_EQ(cell(slot(20, 20), inkNone).measuredHeight, 4);  // T = N

    FontSlot fixed = slot(20, 20);
    fixed.face = 2;
    int64_t x = 0;
    bool drawn = false;
    ASSERT_EQ(drawTextRun(nullptr, fixed, "A\x82\xa0" "B", 0, 0, 0, x, drawn), 0);
    EXPECT_EQ(x, 10 + 20 + 10);
}

TEST_F(TextDrawTest, GradientCornersOnThePictureWhateverTheTurn)
{
    const int32_t a = 0x102030, b = 0xF0E0D0;
    const int32_t m = 0x808080;  // per channel a + trunc((b - a) / 2)
    const int32_t patterns[9][4] = {
        {a, a, a, a}, {a, a, b, b}, {b, b, a, a}, {a, b, a, b}, {b, a, b, a},
        {a, m, m, b}, {m, a, b, m}, {b, m, m, a}, {m, b, a, m},
    };
    FontSlot s = slot(5, 7);
    s.textColour = a;
    s.secondColour = b;
    GlyphCell full = cell(s, inkAll);
    for (uint8_t pattern = 0; pattern < 9; ++pattern) {
        for (uint8_t turn = 0; turn < 4; ++turn) {
            s.gradientPattern = pattern;
            s.glyphRotation = turn;
            TestPicture pic(20, 20);
            ASSERT_TRUE(drawGlyphCell(pic.buf, full, textPaintFor(s), 2, 3));
            const int w = (turn & 1) ? 7 : 5, h = (turn & 1) ? 5 : 7;
            const uint32_t got[4] = {pic.at(2, 3), pic.at(2 + w - 1, 3), pic.at(2, 3 + h - 1), pic.at(2 + w - 1, 3 + h - 1)};
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_EQ(got[corner], 0xFF000000u | uint32_t(patterns[pattern][corner]))
                    << "pattern " << int(pattern) << " turn " << int(turn) << " corner " << corner;
        }
    }
    // secondColour -1 is the text colour: plain.
    s.secondColour = -1;
    s.gradientPattern = 1;
    s.glyphRotation = 0;
    TestPicture pic(10, 10);
    drawGlyphCell(pic.buf, full, textPaintFor(s), 0, 0);
    EXPECT_EQ(pic.at(4, 6), 0xFF000000u | uint32_t(a));
}

TEST_F(TextDrawTest, GradientRowsInterpolateWithTruncation)
{
    FontSlot s = slot(4, 4);
    s.textColour = 0x000000;
    s.secondColour = 0x0000FF;  // blue 0 -> 255 over three row steps: 0, 85, 170, 255
    s.gradientPattern = 1;
    GlyphCell full = cell(s, inkAll);
    TestPicture pic(4, 4);
    drawGlyphCell(pic.buf, full, textPaintFor(s), 0, 0);
    const uint32_t rows[4] = {0, 85, 170, 255};
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(pic.at(1, t) & 0xFF, rows[t]);
    // Along a row (pattern 3), a five-wide cell from 0 to 10: 0, 2, 5, 7, 10.
    s = slot(5, 1);
    s.textColour = 0;
    s.secondColour = 10;
    s.gradientPattern = 3;
    GlyphCell row = cell(s, inkAll);
    TestPicture line(5, 1);
    drawGlyphCell(line.buf, row, textPaintFor(s), 0, 0);
    const uint32_t cols[5] = {0, 2, 5, 7, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line.at(i, 0) & 0xFF, cols[i]);
}

TEST_F(TextDrawTest, PlacementOfTurnedGlyphs)
{
    // One-bit cell with ink at glyph pixel (1, 0) only (size 6, cellHeight 4: raster
    // row r(1) = 1), drawn over: only that pixel changes.
    FontSlot s = slot(6, 4, 0);
    s.drawOver = 1;
    s.gradientPattern = 0;
    s.textColour = 0x00FF00;
    GlyphCell c = cell(s, inkOnePixel);
    struct Case {
        uint8_t turn;
        int x, y;
    } cases[] = {{0, 11, 10}, {1, 13, 11}, {2, 14, 13}, {3, 10, 14}};
    for (const Case& k : cases) {
        s.glyphRotation = k.turn;
        TestPicture pic(30, 30, [](int, int) { return 0xFF000000u; });
        ASSERT_TRUE(drawGlyphCell(pic.buf, c, textPaintFor(s), 10, 10));
        int changed = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                changed += pic.at(x, y) != 0xFF000000u;
        EXPECT_EQ(changed, 1) << int(k.turn);
        EXPECT_EQ(pic.at(k.x, k.y), 0xFF00FF00u) << int(k.turn);
    }
}

TEST_F(TextDrawTest, WriteRulesByteForByte)
{
    // One cell pixel of weight 144 (8 samples) or 0, onto the pixel 0x80102030.
    const uint32_t under = 0x80102030;
    struct Case {
        const char* name;
        uint8_t drawOver, smoothing;
        uint16_t code;  // inkTopRows at cellHeight 2 x size: row 1 has weight 144
        int row;
        uint32_t expected;
    } cases[] = {
        {"replace, smoothed", 0, 1, inkTopRows, 1, 0x90C08040},
        {"replace, smoothed, no ink", 0, 1, inkNone, 0, 0x00C08040},
        {"replace, one bit, ink", 0, 0, inkTopRows, 0, 0xFFC08040},
        {"replace, one bit, no ink", 0, 0, inkNone, 0, 0xFF000000},
        {"over, smoothed", 1, 1, inkTopRows, 1, 0xC88E653B},
        {"over, one bit, ink", 1, 0, inkTopRows, 0, 0xFFC08040},
        {"over, one bit, no ink", 1, 0, inkNone, 0, under},
    };
    for (const Case& k : cases) {
        FontSlot s = slot(4, 8, k.smoothing);
        s.textColour = 0xC08040;
        s.gradientPattern = 0;
        s.drawOver = k.drawOver;
        GlyphCell c = cell(s, k.code);
        TestPicture pic(4, 8, [&](int, int) { return under; });
        drawGlyphCell(pic.buf, c, textPaintFor(s), 0, 0);
        EXPECT_EQ(pic.at(0, k.row), k.expected) << k.name;
    }
    // Over an opaque picture, uncovered smoothed pixels stay as they are.
    FontSlot s = slot(4, 4);
    s.drawOver = 1;
    GlyphCell c = cell(s, inkNone);
    TestPicture pic(4, 4, [](int, int) { return 0xFF123456u; });
    drawGlyphCell(pic.buf, c, textPaintFor(s), 0, 0);
    EXPECT_EQ(pic.at(2, 2), 0xFF123456u);
}

TEST_F(TextDrawTest, EdgeCopiesAndTheInsideRule)
{
    FontSlot s = slot(4, 4);
    s.drawOver = 1;
    s.textColour = 0xFFFFFF;
    auto marked = [&](int64_t edge) {
        TestPicture pic(20, 20, [](int, int) { return 0xFF000000u; });
        int64_t x = 0;
        bool drawn = false;
        EXPECT_EQ(drawTextRun(&pic.buf, s, "c", 8, 8, edge, x, drawn), 0);
        std::vector<std::pair<int, int>> at;
        for (int y = 0; y < 20; ++y)
            for (int xx = 0; xx < 20; ++xx)
                if (pic.at(xx, y) != 0xFF000000u)
                    at.push_back({xx, y});
        return at;
    };
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(marked(0), (P{{8, 8}}));
    EXPECT_EQ(marked(2), (P{{8, 6}, {6, 8}, {8, 8}, {10, 8}, {8, 10}}));
    EXPECT_EQ(marked(12), (P{{10, 8}, {8, 10}, {10, 10}}));  // a shadow: nothing at (8, 8)

    // The cell must lie wholly inside: 20 x 10 picture, cell 5 x 7 (turned: 7 x 5).
    FontSlot box = slot(5, 7);
    GlyphCell c = cell(box, inkAll);
    TestPicture pic(20, 10);
    struct Case {
        uint8_t turn;
        int64_t x, y;
        bool drawn;
    } cases[] = {{0, 15, 3, true}, {0, 16, 3, false}, {0, 15, 4, false}, {0, -1, 0, false}, {0, 0, -1, false},
                 {1, 13, 5, true}, {1, 14, 5, false}, {1, 13, 6, false}, {3, 13, 5, true},  {2, 15, 3, true}};
    for (const Case& k : cases) {
        box.glyphRotation = k.turn;
        EXPECT_EQ(drawGlyphCell(pic.buf, c, textPaintFor(box), k.x, k.y), k.drawn) << int(k.turn) << " " << k.x << "," << k.y;
    }
}

TEST_F(TextDrawTest, UnusualStylesDrawNothingOrAsLimited)
{
    TestPicture pic(40, 40);
    int64_t x = 0;
    bool drawn = true;
    // Size 0, and k = 0 (cellHeight x 100 below the size): nothing drawn, advance kept.
    FontSlot zero = slot(0, 20);
    EXPECT_EQ(drawTextRun(&pic.buf, zero, "F", 1, 1, 0, x, drawn), 0);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(x, 1);
    FontSlot flat = slot(200, 1);
    EXPECT_EQ(drawTextRun(&pic.buf, flat, "F", 0, 0, 0, x, drawn), 0);
    EXPECT_FALSE(drawn);
    EXPECT_EQ(x, 200);
    // Stored sizes above 256 draw as 256; a pattern past 8 as plain; drawOver 5 as 1.
    FontSlot big = slot(1000, 1000);
    EXPECT_EQ(glyphKeyFor(big, 'F').size, 256);
    big.gradientPattern = 200;
    big.drawOver = 5;
    TextPaint p = textPaintFor(big);
    EXPECT_TRUE(p.drawOver);
    EXPECT_EQ(std::memcmp(p.corners[0], p.corners[3], 3), 0);
}

TEST_F(TextDrawTest, BrokenShiftJisIsOneCharacterEach)
{
    FontSlot s = slot(8, 8);
    int64_t x = 0;
    bool drawn = false;
    // A lead byte at the end, and a pair with an unmapped trail byte.
    ASSERT_EQ(drawTextRun(nullptr, s, "A\x81\x20" "\x82", 0, 0, 0, x, drawn), 0);
    EXPECT_EQ(codesAsked, (std::vector<uint16_t>{'A', 0x8120, 0x82}));
}

TEST_F(TextDrawTest, CachedDrawsGiveTheSameBytes)
{
    auto page = [&] {
        auto* pic = new TestPicture(64, 32, [](int x, int y) { return uint32_t(0x80000000u | (x * 7 + y * 13)); });
        FontSlot s = slot(9, 13);
        s.textColour = 0x3060C0;
        s.secondColour = 0xC06030;
        s.gradientPattern = 5;
        s.glyphRotation = 1;
        s.drawOver = 1;
        int64_t x = 0;
        bool drawn = false;
        EXPECT_EQ(drawTextRun(&pic->buf, s, "ctF\x82\xa0t", 1, 2, 1, x, drawn), 0);
        std::vector<uint8_t> bytes(pic->buf.bytes, pic->buf.bytes + 64 * 32 * 4);
        delete pic;
        return bytes;
    };
    glyphCacheClear();
    std::vector<uint8_t> fresh = page();
    size_t asked = codesAsked.size();
    std::vector<uint8_t> cached = page();
    EXPECT_EQ(codesAsked.size(), asked);  // every cell came from the cache
    EXPECT_EQ(fresh, cached);
    glyphCacheSetLimit(0);  // every cell made afresh, nothing kept but the newest
    EXPECT_EQ(page(), fresh);
    glyphCacheSetLimit(size_t(16) << 20);
}

}  // namespace
