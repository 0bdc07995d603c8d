// JPEG through the loader against a plain libjpeg decode of the same file.
#include "engine/engine_state.h"
#include "tests/graphics/picture_samples.h"

TEST(JpegPicture, MatchesThePlainLibraryDecode)
{
    const int w = 61, h = 35;
    Pixels src = samplePixels(w, h, false, 3);
    std::vector<uint8_t> rgb = rgbSamplesOf(src), grey;
    // The grey samples take the middle byte of each RGB triple, at positions 1, 4, 7 and so on.
    for (size_t i = 1; i < rgb.size(); i += 3)
        grey.push_back(rgb[i]);
    struct Case {
        const char* name;
        std::vector<uint8_t> jpeg;
    } cases[] = {
        {"baseline colour", encodeJpeg(rgb, w, h, 3, false)},
        {"progressive colour", encodeJpeg(rgb, w, h, 3, true)},
        {"baseline grey", encodeJpeg(grey, w, h, 1, false)},
        {"progressive grey", encodeJpeg(grey, w, h, 1, true, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rw = 0, rh = 0;
        // The reference decode gives the expected size and pixels, so no hand-made expectation is
        // needed.
        Pixels reference = referenceJpegDecode(c.jpeg, rw, rh);
        DecodedPicture out;
        DecodeRun run = decodeCaptured(c.jpeg, fileTypeJpeg, out);
        ASSERT_EQ(run.result, 0) << run.boxes;
        EXPECT_EQ(run.reports, 0);
        EXPECT_EQ(out.pixels.width, rw);
        EXPECT_EQ(out.pixels.height, rh);
        EXPECT_EQ(out.hasAlpha, 0);
        // The comparison is exact, so the loader must decode exactly as the plain libjpeg decode
        // does.
        EXPECT_TRUE(samePixels(pixelsOf(out), reference, rw));
        decodedPictureFree(out);
    }
}

TEST(JpegPicture, RefusesOversizedAndBrokenFiles)
{
    // Each dimension is tested alone, 8193 wide here and 8193 tall below, and either one alone
    // must be refused.
    std::vector<uint8_t> wideSamples(8193 * 10 * 1, 100);
    std::vector<uint8_t> wide = encodeJpeg(wideSamples, 8193, 10, 1, false);
    std::vector<uint8_t> tall = encodeJpeg(std::vector<uint8_t>(8193 * 2, 9), 2, 8193, 1, false);
    Pixels src = samplePixels(16, 16, false);
    std::vector<uint8_t> good = encodeJpeg(rgbSamplesOf(src), 16, 16, 3, false);
    // Only the first 20 bytes are kept, so the header ends early.
    std::vector<uint8_t> headerOnly(good.begin(), good.begin() + 20);
    std::vector<uint8_t> noStart = good;
    // The start-of-image marker is FF D8, and clearing its second byte removes it.
    noStart[1] = 0x00;  // no start-of-image marker
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int number;
    } cases[] = {
        {"8193 x 10", wide, 100091},
        {"2 x 8193", tall, 100091},
        {"header cut short", headerOnly, 100210},
        {"no start marker", noStart, 100210},
        {"not a JPEG", {'B', 'M', 0, 0}, 100210},
        {"empty", {}, 100210},
    };
    // Every refusal must fail with exactly one report carrying its number, leave no pixels, and
    // set stopFlag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPicture out;
        DecodeRun run = decodeCaptured(c.bytes, fileTypeJpeg, out);
        EXPECT_EQ(run.result, -1);
        EXPECT_EQ(run.reportNumber, c.number);
        EXPECT_EQ(run.reports, 1);
        EXPECT_EQ(out.pixels.bytes, nullptr);
        EXPECT_EQ(stopFlag.load(), 1);
    }
}

TEST(JpegPicture, ATruncatedScanEndsTheFileInsteadOfReadingOn)
{
    Pixels src = samplePixels(64, 64, false, 8);
    std::vector<uint8_t> good = encodeJpeg(rgbSamplesOf(src), 64, 64, 3, false);
    // Keeping two thirds of the bytes cuts the entropy-coded scan partway through.
    std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() * 2 / 3));
    DecodedPicture out;
    DecodeRun run = decodeCaptured(cut, fileTypeJpeg, out);
    // The cut file still succeeds, ending the picture where the data stops.
    ASSERT_EQ(run.result, 0) << run.boxes;
    // The rows that were there decode as in the whole file.
    int rw = 0, rh = 0;
    Pixels whole = referenceJpegDecode(good, rw, rh);
    Pixels got = pixelsOf(out);
    // Only the first 8 rows of 64 pixels are compared, because they come early in the scan and lie
    // within the kept bytes.
    Pixels topRows(whole.begin(), whole.begin() + 8 * 64), gotTop(got.begin(), got.begin() + 8 * 64);
    EXPECT_TRUE(samePixels(gotTop, topRows, 64));
    decodedPictureFree(out);
}
