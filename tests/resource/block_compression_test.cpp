/*
 * Tests the block compressor once the built-in calls are bound: data round-trips within the length
 * that blockCompressedLength advertises, short, truncated or corrupted streams are refused, and a
 * too-small output buffer fails. A final test binds a call set with missing entries, checks that
 * each missing call is named on stderr, and checks that uncompress then fails. Each fixture test
 * binds the built-in calls first.
 */
#include "resource/block_compression.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/message_box.h"

namespace {
std::vector<uint8_t> samplePicturePlane(size_t n)
{
    std::vector<uint8_t> v(n);
    std::mt19937 rng(7);
    for (size_t i = 0; i < n; ++i)
        v[i] = (i % 64 < 40) ? uint8_t(i / 64) : uint8_t(rng());
    return v;
}

struct BoundBuiltin : ::testing::Test {
    void SetUp() override
    {
        messageBoxSetHeadless(true);
        // An ASSERT in SetUp ends the test before its body when binding fails.
        ASSERT_EQ(blockCompressionBind(blockCompressionBuiltin()), 0);
    }
};
}  // namespace

TEST_F(BoundBuiltin, RoundTripsWithinTheAdvertisedLength)
{
    for (size_t n : {size_t(0), size_t(1), size_t(100), size_t(1280 * 720 * 4)}) {
        std::vector<uint8_t> src = samplePicturePlane(n);
        uint32_t cap = blockCompressedLength(uint32_t(n));
        std::vector<uint8_t> packed(cap);
        uint32_t packedLen = cap;
        ASSERT_EQ(blockCompress(src.data(), uint32_t(n), packed.data(), &packedLen), 0);
        ASSERT_LE(packedLen, cap);
        // One byte more than n keeps the buffer non-empty when n is 0; outLen passes the capacity
        // in and receives the decoded length.
        std::vector<uint8_t> out(n + 1);
        uint32_t outLen = uint32_t(n);
        ASSERT_EQ(blockUncompress(packed.data(), packedLen, out.data(), &outLen), 0);
        EXPECT_EQ(outLen, n);
        EXPECT_TRUE(std::equal(src.begin(), src.end(), out.begin()));
    }
}

TEST_F(BoundBuiltin, RefusesBadStreamsWithoutWritingPastTheCapacity)
{
    std::vector<uint8_t> src = samplePicturePlane(4096);
    std::vector<uint8_t> packed(blockCompressedLength(4096));
    uint32_t packedLen = uint32_t(packed.size());
    ASSERT_EQ(blockCompress(src.data(), 4096, packed.data(), &packedLen), 0);

    // The stream says 4096 bytes: a capacity of 4095 is refused, and the guard byte stays.
    std::vector<uint8_t> out(4096, 0xEE);
    uint32_t outLen = 4095;
    EXPECT_EQ(blockUncompress(packed.data(), packedLen, out.data(), &outLen), -1);
    EXPECT_EQ(out[4095], 0xEE);

    // Every truncation fails.
    for (uint32_t cut = 0; cut < packedLen; cut += 37) {
        outLen = 4096;
        EXPECT_EQ(blockUncompress(packed.data(), cut, out.data(), &outLen), -1) << cut;
    }
    // A corrupted copy offset fails instead of reading outside.
    std::vector<uint8_t> bad = packed;
    // Flips every fifth byte from index 2; only a nonzero result is required, not -1 exactly.
    for (size_t i = 2; i < bad.size(); i += 5)
        bad[i] ^= 0xFF;
    outLen = 4096;
    EXPECT_NE(blockUncompress(bad.data(), packedLen, out.data(), &outLen), 0);
}

TEST_F(BoundBuiltin, CompressIntoTooSmallABufferFails)
{
    std::vector<uint8_t> src = samplePicturePlane(1000);
    std::vector<uint8_t> dst(10);
    uint32_t len = 10;
    EXPECT_EQ(blockCompress(src.data(), 1000, dst.data(), &len), -1);
    // A failed compress also sets the length to 0.
    EXPECT_EQ(len, 0u);
}

TEST(BlockCompressionBinding, MissingCallsAreReportedAndTheirOperationsFail)
{
    messageBoxSetHeadless(true);
    BlockCompressionCalls calls = blockCompressionBuiltin();
    calls.uncompress = nullptr;
    calls.uncompressedLength = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(blockCompressionBind(calls), -1);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(reinterpret_cast<const char*>(u8"MVSnp_Uncompress が見つかりません。")), std::string::npos);
    EXPECT_NE(said.find(reinterpret_cast<const char*>(u8"MVSnp_UncompressedLength が見つかりません。")), std::string::npos);
    EXPECT_EQ(said.find("MVSnp_Compress が"), std::string::npos);
    EXPECT_FALSE(blockCompressionReady());
    uint8_t in[4] = {1, 2, 3, 4}, out[4];
    uint32_t len = 4;
    EXPECT_EQ(blockUncompress(in, 4, out, &len), -1);
    // Binds the built-in calls again so that later tests find the compressor ready.
    blockCompressionBind(blockCompressionBuiltin());
}
