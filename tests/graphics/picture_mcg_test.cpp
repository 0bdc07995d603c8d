// .mcg pictures: every method gives back the picture it was made from, one worker and
// two give the same picture, and broken files fail the same way with either.
#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "formats/bytes.h"
#include "graphics/mcg_encoder.h"
#include "present/worker_pool.h"
#include "resource/block_compression.h"
#include "tests/graphics/picture_samples.h"

namespace {

// Holds one encoded .mcg file as bytes.
struct McgFile {
    std::vector<uint8_t> bytes;
};

// Copies the pixels into a PixelBuffer, encodes them with mcgEncode and copies the result into a
// vector. The buffer mcgEncode hands back is then released with std::free, and the PixelBuffer is
// freed as well.
McgFile makeMcg(const Pixels& p, int w, int h, int32_t method, int webpQuality = -1)
{
    PixelBuffer picture;
    EXPECT_EQ(pixelBufferAllocate(picture, w, h), 0);
    // Copies p.size() pixels of 4 bytes each, so p must hold exactly w x h pixels.
    std::memcpy(picture.bytes, p.data(), p.size() * 4);
    uint8_t* data = nullptr;
    size_t size = 0;
    McgEncodeOptions options;
    options.method = method;
    options.webpQuality = webpQuality;
    EXPECT_EQ(mcgEncode(picture, options, &data, &size), 0);
    McgFile file{std::vector<uint8_t>(data, data + size)};
    std::free(data);
    pixelBufferFree(picture);
    return file;
}

// The parts are decoded by the worker pool; the tests run it with one worker (the
// loading thread decodes in order) and with two (one part per worker).
struct WorkerCount : ::testing::Test {
    // Block compression is bound and the picture jobs are registered before any decode. Each test
    // then chooses its worker count with useWorkers.
    void SetUp() override
    {
        blockCompressionBind(blockCompressionBuiltin());
        registerPictureJobs();
    }
    void TearDown() override { stopWorkers(); }
    static void useWorkers(int workers)
    {
        // Workers already running are stopped first, so the count given replaces any earlier pool.
        // startWorkers must report that it started exactly that many.
        stopWorkers();
        ASSERT_EQ(startWorkers(workers, workers), workers);
    }
};

}  // namespace

TEST_F(WorkerCount, EveryMethodGivesThePictureBackWithOneWorkerAndWithTwo)
{
    const int w = 33, h = 20;
    // The source is settled before encoding, so transparent pixels are already mid grey and a
    // lossless round trip has to return src exactly.
    Pixels src = settled(samplePixels(w, h, true, 6));
    for (int32_t method : {mcgStored, mcgZlib, mcgBlock, mcgWebp}) {
        McgFile file = makeMcg(src, w, h, method);
        for (int workers : {1, 2}) {
            SCOPED_TRACE(testing::Message() << "method " << method << ", workers " << workers);
            useWorkers(workers);
            DecodedPicture out;
            DecodeRun run = decodeCaptured(file.bytes, fileTypeMcg, out);
            ASSERT_EQ(run.result, 0) << run.boxes;
            EXPECT_EQ(out.hasAlpha, 1);
            EXPECT_TRUE(samePixels(pixelsOf(out), src, w));
            decodedPictureFree(out);
        }
    }
}

TEST_F(WorkerCount, StoredHalvesOfEqualSizeLoadTheSameWithOneWorkerAsWithTwo)
{
    const int w = 16, h = 10;  // even height: u1 = u2 = w x h x 2
    Pixels src = samplePixels(w, h, true, 2);
    McgFile file = makeMcg(src, w, h, mcgStored);
    // In the header, u1 sits at offset 32 and u2 at offset 48. For 16 x 10 each half is 16 x 10 x
    // 2 = 320 bytes, together the 640 bytes of a 4-byte-per-pixel picture.
    ASSERT_EQ(readLe32(file.bytes.data() + 32), uint32_t(w * h * 2));
    ASSERT_EQ(readLe32(file.bytes.data() + 48), uint32_t(w * h * 2));
    Pixels seen[2];
    for (int workers : {1, 2}) {
        useWorkers(workers);
        DecodedPicture out;
        ASSERT_EQ(decodeCaptured(file.bytes, fileTypeMcg, out).result, 0);
        // A run with one worker fills seen[0] and a run with two workers fills seen[1].
        seen[workers - 1] = pixelsOf(out);
        decodedPictureFree(out);
    }
    EXPECT_TRUE(samePixels(seen[0], seen[1], w));
    EXPECT_TRUE(samePixels(seen[0], settled(src), w));
}

TEST_F(WorkerCount, BrokenFilesFailAlikeWithOneWorkerAndWithTwo)
{
    const int w = 24, h = 12;
    Pixels src = samplePixels(w, h, true, 9);
    McgFile zlibFile = makeMcg(src, w, h, mcgZlib);
    McgFile blockFile = makeMcg(src, w, h, mcgBlock);
    McgFile storedFile = makeMcg(src, w, h, mcgStored);
    // c1 is part 1's stored size at offset 36. Part 1 starts at offset 56, so part 2 starts at 56
    // + c1.
    uint32_t c1 = readLe32(zlibFile.bytes.data() + 36);

    // XORs up to six bytes starting at at, stopping early at the end of the file. It works on a
    // copy and leaves the source file untouched.
    auto corruptedAt = [](std::vector<uint8_t> b, size_t at) {
        for (size_t i = at; i < at + 6 && i < b.size(); ++i)
            b[i] ^= 0xA5;
        return b;
    };
    std::vector<uint8_t> badMagic = zlibFile.bytes;
    badMagic[2] = 'X';
    std::vector<uint8_t> lyingSizes = zlibFile.bytes;
    // For 24 x 12 this sets u2 to 1152, the size of the whole picture, so u1 + u2 can no longer
    // tile it.
    writeLe32(lyingSizes.data() + 48, uint32_t(w * h * 4));  // u1 + u2 larger than the picture
    std::vector<uint8_t> storedPastEnd = zlibFile.bytes;
    writeLe32(storedPastEnd.data() + 52, 0x7FFFFFF0);  // c2 far past the end of the file
    // The block stream of part 2 cut short (its stored size lowered).
    std::vector<uint8_t> blockCut = blockFile.bytes;
    writeLe32(blockCut.data() + 52, readLe32(blockCut.data() + 52) - 5);
    std::vector<uint8_t> wide = storedFile.bytes;
    // Offset 4 holds the width. A width of 8193 is refused with number 100091, the same number the
    // PNG reader uses. Its expected box text is empty, which find matches at position 0.
    writeLe32(wide.data() + 4, 8193);
    const std::string check = "File Check Error.", first = "Uncompress Status Error 1.",
                      second = "Uncompress Status Error 2.";
    // A number of 0 means no report is expected; these failures show up only as message box text.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::string box;
        int number;
    } cases[] = {
        {"zlib part 1", corruptedAt(zlibFile.bytes, 58), first, 0},
        {"zlib part 2", corruptedAt(zlibFile.bytes, 56 + c1 + 2), second, 0},
        {"block part 2 (one text for both)", blockCut, first, 0},
        {"magic", badMagic, check, 0},
        {"header cut short", std::vector<uint8_t>(zlibFile.bytes.begin(), zlibFile.bytes.begin() + 40), check, 0},
        {"parts do not tile the picture", lyingSizes, check, 0},
        {"part past the end", storedPastEnd, check, 0},
        {"stored picture cut short", std::vector<uint8_t>(storedFile.bytes.begin(), storedFile.bytes.end() - 1),
         check, 0},
        {"8193 wide", wide, "", 100091},
    };
    for (const Case& c : cases)
        for (int workers : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", workers " << workers);
            useWorkers(workers);
            DecodedPicture out;
            DecodeRun run = decodeCaptured(c.bytes, fileTypeMcg, out);
            EXPECT_EQ(run.result, -1);
            EXPECT_NE(run.boxes.find(c.box), std::string::npos) << run.boxes;
            EXPECT_EQ(run.reportNumber, c.number);
            // Every failure, whatever the worker count, leaves no pixel storage behind.
            EXPECT_EQ(out.pixels.bytes, nullptr);
        }
}

TEST_F(WorkerCount, AnUnknownMethodLeavesThePictureAsAllocated)
{
    McgFile file = makeMcg(samplePixels(4, 4, false), 4, 4, mcgStored);
    // Offset 16 holds the method. Method 9 has no decoder, yet the load succeeds and returns the
    // allocated buffer, whose 16 pixels are all 0x00808080.
    writeLe32(file.bytes.data() + 16, 9);
    DecodedPicture out;
    ASSERT_EQ(decodeCaptured(file.bytes, fileTypeMcg, out).result, 0);
    EXPECT_TRUE(samePixels(pixelsOf(out), Pixels(16, 0x00808080u), 4));
    decodedPictureFree(out);
}

TEST_F(WorkerCount, WebpPartsNeedTheLibrary)
{
    McgFile file = makeMcg(samplePixels(4, 4, false), 4, 4, mcgWebp);
    // The flag is restored straight after the decode and before the checks, so a failing check
    // cannot leave later tests without WebP.
    webpLibraryPresent = false;
    DecodedPicture out;
    DecodeRun run = decodeCaptured(file.bytes, fileTypeMcg, out);
    webpLibraryPresent = true;
    EXPECT_EQ(run.result, -1);
    EXPECT_NE(run.boxes.find(utf8(u8"WebP の読込に対応していません。")), std::string::npos);
}
