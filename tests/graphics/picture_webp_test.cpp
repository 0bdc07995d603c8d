// WebP through the loader: lossless files give the source pixels, lossy files the
// plain library decode; without the library every WebP picture is refused.
#include <webp/decode.h>

#include "engine/engine_state.h"
#include "tests/graphics/picture_samples.h"

namespace {
// Decodes with libwebp straight into B, G, R, A bytes, the same memory order as Pixels, and sets w
// and h from the file.
Pixels referenceWebpDecode(const std::vector<uint8_t>& webp, int& w, int& h)
{
    uint8_t* bgraBytes = WebPDecodeBGRA(webp.data(), webp.size(), &w, &h);
    // Copies w * h pixels out of the library's buffer; the size_t product keeps large sizes from
    // overflowing int.
    Pixels p(reinterpret_cast<uint32_t*>(bgraBytes), reinterpret_cast<uint32_t*>(bgraBytes) + size_t(w) * size_t(h));
    // The library's buffer is released only after the copy, since p holds no pointer into it.
    WebPFree(bgraBytes);
    return p;
}
}  // namespace

TEST(WebpPicture, MatchesTheSourceOrThePlainLibraryDecode)
{
    const int w = 45, h = 29;
    Pixels withAlpha = samplePixels(w, h, true, 4), opaque = samplePixels(w, h, false, 4);
    struct Case {
        const char* name;
        std::vector<uint8_t> webp;
    } cases[] = {
        {"lossless with alpha", encodeWebpLossless(withAlpha, w, h)},
        {"lossless opaque", encodeWebpLossless(opaque, w, h)},
        {"lossy with alpha", encodeWebpLossy(withAlpha, w, h, 80)},
        {"lossy opaque", encodeWebpLossy(opaque, w, h, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int rw = 0, rh = 0;
        // The loader stores alpha-0 pixels as 0x00808080, so the library decode is settled the
        // same way before comparing.
        Pixels reference = settled(referenceWebpDecode(c.webp, rw, rh));
        DecodedPicture out;
        DecodeRun run = decodeCaptured(c.webp, fileTypeWebp, out);
        ASSERT_EQ(run.result, 0) << run.boxes;
        // Every case, the opaque ones included, is expected to report alpha.
        EXPECT_EQ(out.hasAlpha, 1);
        EXPECT_TRUE(samePixels(pixelsOf(out), reference, w));
        decodedPictureFree(out);
    }
    // Lossless really is the source picture.
    DecodedPicture out;
    // Beyond matching the library, the lossless decode must equal the opaque source pixels
    // themselves.
    ASSERT_EQ(decodeCaptured(encodeWebpLossless(opaque, w, h), fileTypeWebp, out).result, 0);
    EXPECT_TRUE(samePixels(pixelsOf(out), opaque, w));
    decodedPictureFree(out);
}

TEST(WebpPicture, RefusesBrokenFilesAndWorksOnlyWithTheLibrary)
{
    Pixels src = samplePixels(8, 8, true);
    std::vector<uint8_t> good = encodeWebpLossless(src, 8, 8);
    std::vector<uint8_t> notWebp = good;
    // Byte 8 begins the "WEBP" tag after the RIFF header, so only the signature check can reject
    // this file.
    notWebp[8] = 'X';
    const std::string checkError = "File Check Error.";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool library;
        std::string box;
    } cases[] = {
        {"signature", notWebp, true, checkError},
        {"cut short", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), true, checkError},
        {"too short for a signature", {'R', 'I', 'F', 'F'}, true, checkError},
        {"no library", good, false, utf8(u8"WebP の読込に対応していません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library flag is global, so each case saves it and restores it right after its
        // decode.
        bool had = webpLibraryPresent;
        webpLibraryPresent = c.library;
        DecodedPicture out;
        DecodeRun run = decodeCaptured(c.bytes, fileTypeWebp, out);
        webpLibraryPresent = had;
        EXPECT_EQ(run.result, -1);
        EXPECT_NE(run.boxes.find(c.box), std::string::npos) << run.boxes;
        // A refused decode must leave no pixel buffer behind.
        EXPECT_EQ(out.pixels.bytes, nullptr);
    }
}
