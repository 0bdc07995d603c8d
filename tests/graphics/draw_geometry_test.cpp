// Rotation, scaling, pastes and the node swap of the drawing command, on the
// coordinate picture where it shows which source pixel a target took.
#include <gtest/gtest.h>

#include <random>

#include <cmath>
#include <cstring>
#include <vector>

#include "draw_fixture.h"
#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "graphics/draw_operations.h"
#include "platform/message_box.h"
#include "present/worker_pool.h"

namespace {

// Compares the sizes first, then every byte at 4 per pixel.
bool samePictures(const PixelBuffer& a, const PixelBuffer& b)
{
    return a.width == b.width && a.height == b.height && std::memcmp(a.bytes, b.bytes, size_t(a.width) * size_t(a.height) * 4) == 0;
}

TEST(DrawRotate, RightAnglesAreExactOnOddAndEvenSizes)
{
    // Odd and even sizes, all three forms, and angles beyond 360 and below 0 are covered, since
    // exact right angles must not depend on the form.
    for (int w : {6, 7})
        for (int h : {4, 5})
            for (int form : {1, 2, 3})
                for (int angle : {90, 180, 270, 450, -90}) {
                    TestPicture in(w, h, coordinate), out(w, h);
                    rotatePicture(in.buf, out.buf, angle, form);
                    // Normalises into 0..359 even for negative angles: -90 becomes 270 and 450
                    // becomes 90.
                    int a = ((angle % 360) + 360) % 360;
                    // This is an integer centre. For width 6 it is column 3, so even sizes turn
                    // about the pixel right of and below the middle.
                    int cx = w / 2, cy = h / 2;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            int dx = x - cx, dy = y - cy, sx, sy;
                            // Maps each target pixel back to its source. At 90 degrees, target (cx
                            // + 1, cy) takes source (cx, cy + 1).
                            if (a == 90) { sx = cx - dy; sy = cy + dx; }
                            else if (a == 180) { sx = cx - dx; sy = cy - dy; }
                            else { sx = cx + dy; sy = cy - dx; }
                            // A source off the picture must leave the target pixel zero.
                            bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
                            EXPECT_EQ(out.at(x, y), inside ? coordinate(sx, sy) : 0u)
                                << w << "x" << h << " form " << form << " angle " << angle << " at " << x << "," << y;
                        }
                }
}

TEST(DrawRotate, ZeroCopiesAndUnknownFormsWriteNothing)
{
    TestPicture in(5, 5, coordinate), out(5, 5);
    // 720 degrees reduces to 0 and must copy the picture unchanged.
    rotatePicture(in.buf, out.buf, 720, 1);
    EXPECT_TRUE(samePictures(in.buf, out.buf));
    TestPicture untouched(5, 5);
    // Form 7 is none of 1, 2 or 3, and the target must keep its zero pixels.
    rotatePicture(in.buf, untouched.buf, 30, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(untouched.at(x, y), 0u);
}

TEST(DrawRotate, OutsideRulesPerForm)
{
    // 45 degrees: the corners of the target come from outside the picture.
    const uint32_t marker = 0x12345678u;
    for (int form : {1, 2, 3}) {
        // The marker prefilled in every target pixel shows which forms overwrite pixels whose
        // source lies outside.
        TestPicture in(9, 9, coordinate), out(9, 9, [&](int, int) { return marker; });
        rotatePicture(in.buf, out.buf, 45, form);
        // Form 2 keeps the marker at such a corner; forms 1 and 3 write zero there.
        EXPECT_EQ(out.at(0, 0), form == 2 ? marker : 0u) << form;
        // The centre is a source pixel of the picture.
        EXPECT_EQ(coordX(out.at(4, 4)), 4) << form;
        EXPECT_EQ(coordY(out.at(4, 4)), 4) << form;
    }
    // Negative angles turn the other way: -30 equals 330.
    TestPicture in(9, 7, coordinate), a(9, 7), b(9, 7);
    rotatePicture(in.buf, a.buf, -30, 1);
    rotatePicture(in.buf, b.buf, 330, 1);
    EXPECT_TRUE(samePictures(a.buf, b.buf));
    // Form 1 at 30 degrees: the nearest source point by the 16.16 walk.
    TestPicture n(9, 7);
    rotatePicture(in.buf, n.buf, 30, 1);
    // Cosine and sine are taken in 16.16 fixed point, truncated towards zero.
    const int64_t c = int64_t(std::cos(30 * 0.017453292519943295) * 65536), s = int64_t(std::sin(30 * 0.017453292519943295) * 65536);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            // This is the source point of target (x, y), turned about the centre (4, 3) of the 9x7
            // picture.
            int64_t X = (4LL << 16) + c * (x - 4) - s * (y - 3), Y = (3LL << 16) + s * (x - 4) + c * (y - 3);
            // The arithmetic shift floors, so a point half a pixel left of column 0 gives -1 and
            // counts as outside.
            int64_t sx = X >> 16, sy = Y >> 16;
            bool inside = sx >= 0 && sy >= 0 && sx < 9 && sy < 7;
            EXPECT_EQ(n.at(x, y), inside ? coordinate(int(sx), int(sy)) : 0u) << x << "," << y;
        }
}

TEST(DrawRotate, RimPixelsOfFormThreeKeepTheTarget)
{
    const uint32_t marker = 0x0BADF00Du;
    // The source is flat, so any mixed pixel must come out as that same colour.
    TestPicture in(16, 16, [](int, int) { return drawPixel(200, 100, 50, 255); }), out(16, 16, [&](int, int) { return marker; });
    rotatePicture(in.buf, out.buf, 30, 3);
    int rim = 0, written = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint32_t v = out.at(x, y);
            // Pixels still holding the marker form the rim, where form 3 finds the source point
            // inside but its neighbour outside.
            if (v == marker)
                ++rim;
            else if (v != 0) {
                ++written;
                EXPECT_EQ(v, drawPixel(200, 100, 50, 255));  // a flat colour stays flat
            }
        }
    EXPECT_GT(rim, 0);
    // Most of the 16x16 target must be written: more than 100 pixels.
    EXPECT_GT(written, 100);
}

TEST(DrawRotate, FormThreeMixesFourPixelsByTheWalksFractions)
{
    // Random pixels at 30 and 200 degrees against the per-byte formula written out:
    // top = a00 + floor((a10 - a00) fx / 256), the same below, then down by fy.
    std::mt19937 rng(5);
    TestPicture in(23, 17, [&](int, int) { return uint32_t(rng()); });
    // Divides by 256 rounding towards minus infinity, unlike C++ integer division: -1280 gives -5
    // and -1 gives -1.
    auto fl = [](int64_t v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); };
    for (int degrees : {30, 200}) {
        TestPicture out(23, 17, [](int, int) { return 0x0BADF00Du; });
        rotatePicture(in.buf, out.buf, degrees, 3);
        const double r = degrees * 0.017453292519943295;
        const int64_t c = int64_t(std::cos(r) * 65536), s = int64_t(std::sin(r) * 65536);
        // The second sample lies one step further along the walk, at X plus |c| and Y plus |s|.
        // For these angles, x1 and y1 are x0 or x0 + 1 and y0 or y0 + 1.
        const int64_t nextX = c < 0 ? -c : c, nextY = s < 0 ? -s : s;
        auto inside = [](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < 23 && y < 17; };
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                // X and Y are the walk started at column 0 and stepped by c and s per column,
                // which equals turning about (11, 8).
                int64_t X = (11LL << 16) - c * 11 - s * (y - 8) + c * x, Y = (8LL << 16) - s * 11 + c * (y - 8) + s * x;
                int64_t x0 = X >> 16, y0 = Y >> 16, x1 = (X + nextX) >> 16, y1 = (Y + nextY) >> 16;
                uint32_t expected = 0x0BADF00Du;
                // If the source point is outside, the result is zero. If both points are inside,
                // the pixels are mixed. If only the neighbour is outside, the marker stays.
                if (!inside(x0, y0))
                    expected = 0;
                else if (inside(x1, y1)) {
                    // The top 8 bits of each 16-bit fraction weigh the neighbours. For example,
                    // a00 = 10, a10 = 0 and fx = 128 give top = 10 + floor(-1280 / 256) = 5.
                    int64_t fx = (X >> 8) & 0xFF, fy = (Y >> 8) & 0xFF;
                    expected = 0;
                    for (int b = 0; b < 32; b += 8) {
                        auto at = [&](int64_t px, int64_t py) { return int64_t((in.at(int(px), int(py)) >> b) & 0xFF); };
                        int64_t top = at(x0, y0) + fl((at(x1, y0) - at(x0, y0)) * fx);
                        int64_t bottom = at(x0, y1) + fl((at(x1, y1) - at(x0, y1)) * fx);
                        // Each byte, alpha included, is masked to 8 bits after mixing.
                        expected |= uint32_t((top + fl((bottom - top) * fy)) & 0xFF) << b;
                    }
                }
                ASSERT_EQ(out.at(x, y), expected) << degrees << " at " << x << "," << y;
            }
    }
}

// Runs each scale test once per ScaleMethod listed in the instantiation below.
class DrawScale : public ::testing::TestWithParam<ScaleMethod> {};

TEST_P(DrawScale, SameSizeGivesThePictureBackAndFlatStaysFlat)
{
    ScaleMethod m = GetParam();
    TestPicture in(9, 6, coordinate), out(9, 6);
    // With an equal-sized target, this rectangle must give the 9x6 picture back unchanged.
    ASSERT_EQ(scaleRectangle(in.buf, {0, 0, 800, 500}, out.buf, m, false), 0);
    if (m != ScaleMethod::bilinear) {  // the presenter's bilinear maps over the target size
        EXPECT_TRUE(samePictures(in.buf, out.buf));
    }
    const uint32_t flat = drawPixel(90, 160, 30, 200);
    // Enlarging or shrinking a one-colour picture must reproduce that colour, alpha included, at
    // every target pixel, for every method including bilinear.
    TestPicture plain(7, 5, [&](int, int) { return flat; });
    for (int w : {3, 7, 20}) {
        TestPicture big(w, 11);
        ASSERT_EQ(scaleRectangle(plain.buf, {0, 0, 600, 400}, big.buf, m, false), 0);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(big.at(x, y), flat) << w << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, DrawScale,
                         ::testing::Values(ScaleMethod::nearest, ScaleMethod::bilinear, ScaleMethod::bicubic,
                                           ScaleMethod::bilinearParallel, ScaleMethod::lanczos));

TEST(DrawScaleRect, OutsideThePictureReadsZeroAndNearestPicksSources)
{
    TestPicture in(8, 8, coordinate);
    for (ScaleMethod m : {ScaleMethod::nearest, ScaleMethod::bicubic, ScaleMethod::bilinearParallel, ScaleMethod::lanczos}) {
        TestPicture out(4, 4);
        // The rectangle runs from inside the 8x8 picture past its far edge. The first target pixel
        // therefore samples the picture, and the last samples outside, which reads zero.
        ASSERT_EQ(scaleRectangle(in.buf, {400, 400, 1100, 1100}, out.buf, m, false), 0);
        EXPECT_NE(out.at(0, 0), 0u);
        EXPECT_EQ(out.at(3, 3), 0u);
    }
    TestPicture half(4, 4);
    // Nearest scaling from 8x8 to 4x4 must take every second source pixel along the diagonal.
    ASSERT_EQ(scaleRectangle(in.buf, {0, 0, 700, 700}, half.buf, ScaleMethod::nearest, false), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(half.at(i, i), coordinate(2 * i, 2 * i));
}

TEST(DrawScaleRect, JobFortyOneGivesTheSameBytesOnOneAndFourWorkers)
{
    TestPicture in(37, 23, [](int x, int y) { return drawPixel(x * 7, y * 11, (x * y) & 0xFF, 128 + x); });
    TestPicture one(61, 45), four(61, 45);
    // The pool is stopped before each start so that the chosen worker count is the one in use;
    // startWorkers must return the count asked for.
    stopWorkers();
    ASSERT_EQ(startWorkers(1, 1), 1);
    ASSERT_EQ(scaleRectangle(in.buf, {150, 50, 3550, 2150}, one.buf, ScaleMethod::bilinearParallel, true), 0);
    stopWorkers();
    ASSERT_EQ(startWorkers(4, 4), 4);
    ASSERT_EQ(scaleRectangle(in.buf, {150, 50, 3550, 2150}, four.buf, ScaleMethod::bilinearParallel, true), 0);
    stopWorkers();
    // Splitting the work across four workers must not change any byte.
    EXPECT_TRUE(samePictures(one.buf, four.buf));
}

// The paste formulas written out once more, straight from their definition.
int64_t fl(int64_t a, int64_t b) { return int64_t(std::floor(double(a) / double(b))); }
// Reference for pastePixel with opacity O from 0 to 256. O = 0 returns the destination, 256 uses
// the full-strength rule, and anything in between uses the scaled rule.
uint32_t referencePaste(uint32_t s, uint32_t d, int O)
{
    int64_t sA = s >> 24, dA = d >> 24, A, out[3];
    auto M = [](int64_t a, int64_t b) { return a * b / 255; };
    // The colour weight is 256 * sA / A, or zero when the result alpha is zero so nothing divides
    // by it. For example, sA = 255 over dA = 0 gives A = 255 and weight 256, so each byte becomes
    // the source's.
    auto Q = [](int64_t r, int64_t k) { return r == 0 ? 0 : fl(256 * k, r); };
    for (int b = 0; b < 3; ++b)
        out[b] = (d >> (8 * b)) & 0xFF;
    if (O == 0)
        return d;
    if (O == 256) {
        // At full opacity, alpha is the union dA + sA - dA * sA / 255.
        A = dA + sA - M(dA, sA);
        for (int b = 0; b < 3; ++b)
            out[b] += fl((int64_t((s >> (8 * b)) & 0xFF) - out[b]) * Q(A, sA), 256);
    } else {
        // At partial opacity, the alpha term is scaled by O / 256 and the result is taken modulo
        // 256 into 0..255.
        A = ((dA - fl(O * (M(dA, sA) - sA) + 255, 256)) % 256 + 256) % 256;
        for (int b = 0; b < 3; ++b)
            out[b] += fl((int64_t((s >> (8 * b)) & 0xFF) - out[b]) * Q(A, sA) * O, 65536);
    }
    return uint32_t(out[0] & 0xFF) | uint32_t(out[1] & 0xFF) << 8 | uint32_t(out[2] & 0xFF) << 16 | uint32_t(A & 0xFF) << 24;
}
// Reference for pastePixelFolded. The destination alpha is first scaled by dO / 256, so dO = 128
// turns 200 into 100, and at full opacity the plain rule runs on that folded alpha.
uint32_t referencePasteFolded(uint32_t s, uint32_t d, int O, int dO)
{
    int64_t sA = s >> 24, dA = fl(int64_t(dO) * (d >> 24), 256);
    uint32_t folded = (d & 0xFFFFFFu) | uint32_t(dA) << 24;
    if (O == 256)
        return referencePaste(s, folded, 256);
    // Below full opacity, alpha and colour use their own rule, with the colour divided by A + 1.
    int64_t A = dA + fl(O * (sA - fl(dA * (sA + 1), 256)), 256), out[3];
    for (int b = 0; b < 3; ++b) {
        int64_t c = (d >> (8 * b)) & 0xFF;
        out[b] = c + (fl((int64_t((s >> (8 * b)) & 0xFF) - c) * O, 256) * sA) / (A + 1);
    }
    return uint32_t(out[0] & 0xFF) | uint32_t(out[1] & 0xFF) << 8 | uint32_t(out[2] & 0xFF) << 16 | uint32_t(A & 0xFF) << 24;
}

TEST(DrawPaste, BothFormsMatchTheFormulasOverEveryAlphaPair)
{
    const uint32_t colours[][2] = {{0x00FF8000u, 0x000080FFu}, {0x00102030u, 0x00F0E0D0u}, {0x00FFFFFFu, 0x00000000u}};
    // Covers opacities from none to full, every source alpha and every third destination alpha,
    // over three colour pairs including white over black.
    for (const auto& pair : colours)
        for (int O : {0, 1, 100, 255, 256})
            for (int sA = 0; sA < 256; ++sA)
                for (int dA = 0; dA < 256; dA += 3) {
                    uint32_t s = pair[0] | uint32_t(sA) << 24, d = pair[1] | uint32_t(dA) << 24;
                    ASSERT_EQ(pastePixel(s, d, O), referencePaste(s, d, O)) << O << " " << sA << " " << dA;
                    // The folded paste is checked at destination scales 0, half and full.
                    for (int dO : {0, 128, 256})
                        ASSERT_EQ(pastePixelFolded(s, d, O, dO), referencePasteFolded(s, d, O, dO)) << O << " " << dO << " " << sA << " " << dA;
                }
}

TEST(DrawPaste, WholePicturesAtFullOpacityMatchTheFormulaPixelForPixel)
{
    // Rows of every source alpha over every third destination alpha, with colours
    // that vary across the row, pasted with an offset so rows start mid-vector.
    auto source = [](int x, int y) { return uint32_t(x & 255) << 24 | uint32_t((x * 37 + y) & 0xFF) << 16 | uint32_t((x * 11) & 0xFF) << 8 | uint32_t((255 - x + y) & 0xFF); };
    auto target = [](int x, int y) { return uint32_t((3 * y) & 255) << 24 | uint32_t((x * 5 + 2 * y) & 0xFF) << 16 | uint32_t((y * 7) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF); };
    TestPicture sprite(259, 86, source), dest(262, 87, target);
    pasteOver(sprite.buf, dest.buf, 1, 1, 256);
    // Checks each destination pixel covered by the sprite, which is offset by one in both
    // directions.
    for (int y = 1; y < 87; ++y)
        for (int x = 1; x < 260; ++x)
            ASSERT_EQ(dest.at(x, y), referencePaste(source(x - 1, y - 1), target(x, y), 256)) << x << "," << y;
    // Columns 0 and 261 lie outside the pasted sprite and must keep their bytes.
    EXPECT_EQ(dest.at(0, 5), target(0, 5));
    EXPECT_EQ(dest.at(261, 5), target(261, 5));
}

TEST(DrawPaste, ClippedLikeALayerAndFarPositionsAreSafe)
{
    TestPicture sprite(4, 3, [](int, int) { return drawPixel(255, 0, 0, 255); });
    TestPicture dest(6, 5, [](int, int) { return drawPixel(0, 0, 255, 255); });
    // The 4x3 sprite at (4, -1) covers only columns 4..5 and rows 0..1 of the 6x5 destination.
    pasteOver(sprite.buf, dest.buf, 4, -1, 256);
    EXPECT_EQ(dest.at(4, 0), drawPixel(255, 0, 0, 255));
    EXPECT_EQ(dest.at(5, 1), drawPixel(255, 0, 0, 255));
    // Row 2 lies below the sprite's last row, so it keeps the destination colour.
    EXPECT_EQ(dest.at(5, 2), drawPixel(0, 0, 255, 255));
    EXPECT_EQ(dest.at(3, 0), drawPixel(0, 0, 255, 255));
    // Extreme positions must neither write nor fault; no result is checked.
    pasteOver(sprite.buf, dest.buf, INT64_MAX, INT64_MIN, 256);
    compareCopy(sprite.buf, dest.buf, INT64_MIN, 0, true);
}

TEST(DrawPaste, CrossFadeWritesOnlyTheOverlapOfThree)
{
    TestPicture s(4, 4, [](int, int) { return 0x00000000u; }), t(3, 4, [](int, int) { return 0xFFFFFFFFu; });
    TestPicture out(4, 2, [](int, int) { return 0x11111111u; });
    // Only pixels inside all three pictures and the rectangle change, which here means columns
    // 0..2 of rows 0..1.
    crossFade(s.buf, t.buf, out.buf, {0, 0, 3, 3}, 128);
    // Black to white at weight 128 gives 255 * 128 / 256 = 127.5, kept as 0x7F in all four bytes.
    EXPECT_EQ(out.at(0, 0), 0x7F7F7F7Fu);
    EXPECT_EQ(out.at(2, 1), 0x7F7F7F7Fu);
    EXPECT_EQ(out.at(3, 0), 0x11111111u);  // the first destination has no column 3
}

TEST(DrawPaste, CropBoundsAndCanvas)
{
    TestPicture p(8, 6, [](int x, int y) { return x >= 2 && x <= 5 && y >= 1 && y <= 3 ? 0xFF000000u : 0u; });
    PixelRect box;
    // Threshold 0 with flags 15 trims all four sides to the opaque block: columns 2..5 and rows
    // 1..3, both ends inclusive.
    ASSERT_TRUE(opaqueBounds(p.buf, 0, 15, box));
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.bottom, 3);
    // With flags 9, the left and bottom sides stay at the picture's edges, 0 and 5, while top and
    // right still shrink to the block.
    ASSERT_TRUE(opaqueBounds(p.buf, 0, 8 | 1, box));
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.bottom, 5);
    EXPECT_EQ(box.top, 1);
    EXPECT_EQ(box.right, 5);
    // No alpha here is above 255, so nothing is found and the call returns false.
    EXPECT_FALSE(opaqueBounds(p.buf, 255, 15, box));
    TestPicture canvas(4, 4);
    TestPicture small(2, 2, coordinate);
    // Placed at (-1, 3), only the small picture's column 1, row 0 lands on the canvas, at (0, 3).
    // Canvas pixels it does not cover take 0x00808080.
    placeOnCanvas(small.buf, canvas.buf, -1, 3);
    EXPECT_EQ(canvas.at(0, 3), coordinate(1, 0));
    EXPECT_EQ(canvas.at(1, 3), 0x00808080u);
    EXPECT_EQ(canvas.at(0, 0), 0x00808080u);
}

struct SwapTest : ::testing::Test {
    ObjectNode* root = nullptr;
    void SetUp() override
    {
        // Message boxes run headless, so reported errors do not wait for input.
        messageBoxSetHeadless(true);
        resetReports();
        // Each test works under a fresh root with an empty name, which TearDown deletes together
        // with all its nodes.
        root = createRootNode("");
    }
    void TearDown() override { deleteGroup(root); }
    ObjectNode* leaf(const char* path, int64_t key, intptr_t tag)
    {
        ObjectNode* n = createNode(root, path, objectLeaf, key);
        // The tag stored in record shows which leaf a record came from after a swap.
        n->record = reinterpret_cast<void*>(tag);
        return n;
    }
};

TEST_F(SwapTest, NamesOnlyWithinAndAcrossParents)
{
    // Group G holds its own children, so the second swap moves a name across parents.
    createNode(root, "G", objectGroup, 5);
    ObjectNode* a = leaf("A", 1, 1);
    ObjectNode* b = leaf("B", 2, 2);
    ObjectNode* c = leaf("G/C", 1, 3);
    // Forty more leaves go under the root, so the lookups run over a larger group.
    for (int i = 0; i < 40; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%d", i);
        leaf(name, 3, 100 + i);
    }
    // Without places only the names swap, and each node keeps its position in its parent's order.
    ASSERT_EQ(swapNodeNames(a, b, false), 0);
    EXPECT_EQ(findNode(root, "A", findLeaf), b);
    EXPECT_EQ(findNode(root, "B", findLeaf), a);
    EXPECT_EQ(a->orderKey, 1);  // places stay
    EXPECT_EQ(root->firstChild, a);
    ASSERT_EQ(swapNodeNames(a, c, false), 0);  // a is named "B", c "C"
    EXPECT_EQ(findNode(root, "C", findLeaf), a);
    EXPECT_EQ(findNode(root, "G/B", findLeaf), c);
    EXPECT_EQ(findNode(root, "B", findLeaf), nullptr);
    // After the renames, the index check must return 0 for both parents.
    EXPECT_EQ(objectIndexCheck(root), 0);
    EXPECT_EQ(objectIndexCheck(findNode(root, "G", findGroup)), 0);
}

TEST_F(SwapTest, WithPlacesEachPathKeepsItsPlaceAndTakesTheOtherRecord)
{
    ObjectNode* g = createNode(root, "G", objectGroup, 5);
    ObjectNode* a = leaf("A", 1, 1);
    ObjectNode* c = leaf("G/C", 9, 3);
    // With places, each path keeps its parent and order key, and only the records change hands.
    ASSERT_EQ(swapNodeNames(a, c, true), 0);
    ObjectNode* nowA = findNode(root, "A", findLeaf);
    ObjectNode* nowC = findNode(root, "G/C", findLeaf);
    EXPECT_EQ(nowA->record, reinterpret_cast<void*>(3));
    EXPECT_EQ(nowC->record, reinterpret_cast<void*>(1));
    EXPECT_EQ(nowA->orderKey, 1);
    EXPECT_EQ(nowC->orderKey, 9);
    EXPECT_EQ(nowA->parent, root);
    EXPECT_EQ(nowC->parent, g);
    EXPECT_EQ(objectIndexCheck(root), 0);
    EXPECT_EQ(objectIndexCheck(g), 0);
    // A node and its own ancestor cannot swap.
    EXPECT_EQ(swapNodeNames(g, nowC, true), -1);
}

}  // namespace
