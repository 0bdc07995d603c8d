// The sound readers on good and hostile bytes: the WAVE chunk walker and converter,
// and the Ogg reader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/bytes.h"
#include "sound/sound_ogg.h"
#include "sound/sound_wave.h"
#include "sound_synth.h"

namespace {
// A WAVE image from a format chunk body and data, with optional chunks before fmt.
std::vector<uint8_t> wave(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data, const char* lead = nullptr,
                          uint32_t leadSize = 0, int64_t dataSize = -1)
{
    // The RIFF size field starts at zero and is filled in at the end, once every chunk has been
    // appended.
    std::vector<uint8_t> o = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Appends the id, a little-endian size and the body. A non-negative size replaces the written
    // size without changing the body, so a data chunk can claim more bytes than follow it.
    auto chunk = [&](const char* id, const std::vector<uint8_t>& body, int64_t size) {
        o.insert(o.end(), id, id + 4);
        appendLe32(o, uint32_t(size < 0 ? body.size() : size_t(size)));
        o.insert(o.end(), body.begin(), body.end());
        // The pad byte puts the next chunk on an even offset while the size stays odd: a 3-byte
        // LIST body writes size 3, then 4 bytes.
        if (body.size() & 1)
            o.push_back(0);
    };
    // The optional lead chunk is leadSize bytes of 7, placed before fmt so the walker must skip
    // it.
    if (lead)
        chunk(lead, std::vector<uint8_t>(leadSize, 7), -1);
    chunk("fmt ", fmt, -1);
    chunk("data", data, dataSize);
    // The RIFF size counts every byte after its own 8-byte header.
    writeLe32(o.data() + 4, uint32_t(o.size() - 8));
    return o;
}

// The format body is 16 bytes, or 18 when extra is given. The byte rate is rate times align: 22050
// × 4 = 88200.
std::vector<uint8_t> fmtOf(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits, int extra = -1)
{
    std::vector<uint8_t> f;
    appendLe16(f, tag);
    appendLe16(f, channels);
    appendLe32(f, rate);
    appendLe32(f, rate * align);
    appendLe16(f, align);
    appendLe16(f, bits);
    // An extra of -1 leaves out the extra-size field entirely.
    if (extra >= 0)
        appendLe16(f, uint16_t(extra));
    return f;
}

TEST(SoundWave, CodesAndChunkWalking)
{
    std::vector<uint8_t> pcm(400, 0x11);
    std::vector<uint8_t> good = wave(fmtOf(1, 2, 22050, 4, 16), pcm);
    struct Row {
        const char* name;
        std::vector<uint8_t> file;
        int code;
    };
    std::vector<uint8_t> notRiff = good;
    notRiff[0] = 'X';
    std::vector<uint8_t> notWave = good;
    notWave[8] = 'X';
    // This keeps 12 header bytes, 8 of fmt chunk header and the 16-byte fmt body, so the file ends
    // right before the data chunk.
    std::vector<uint8_t> noData = std::vector<uint8_t>(good.begin(), good.begin() + 12 + 8 + 16);
    // Only 10 of the 16 fmt body bytes are kept, so the declared fmt size runs past the end of the
    // file.
    std::vector<uint8_t> fmtPastEnd = std::vector<uint8_t>(good.begin(), good.begin() + 12 + 8 + 10);
    std::vector<uint8_t> shortFmt = wave(std::vector<uint8_t>(10, 0), pcm);
    const Row rows[] = {
        {"good", good, 0},
        {"odd chunk before fmt", wave(fmtOf(1, 1, 8000, 1, 8), pcm, "LIST", 3), 0},
        {"data past the end plays what is there", wave(fmtOf(1, 1, 8000, 1, 8), pcm, nullptr, 0, 1 << 30), 0},
        {"not RIFF", notRiff, -10040},
        {"not WAVE", notWave, -10050},
        {"too short", std::vector<uint8_t>(good.begin(), good.begin() + 8), -10040},
        {"no data", noData, -10080},
        {"fmt past the end", fmtPastEnd, -10060},
        {"fmt too short", shortFmt, -10060},
        {"empty data", wave(fmtOf(1, 1, 8000, 1, 8), {}), -10090},
        {"zero channels", wave(fmtOf(1, 0, 8000, 1, 8), pcm), -10200},
        {"zero rate", wave(fmtOf(1, 1, 0, 1, 8), pcm), -10200},
        {"zero alignment", wave(fmtOf(1, 1, 8000, 0, 8), pcm), -10200},
        {"unknown tag", wave(fmtOf(0x1234, 1, 8000, 1, 8, 0), pcm), -10200},
        {"lying ADPCM blocks", wave(fmtOf(0x11, 1, 22050, 2, 4, 2), pcm), -10200},
    };
    for (const Row& r : rows) {
        WavePcm out;
        EXPECT_EQ(waveToPcm(r.file.data(), r.file.size(), out), r.code) << r.name;
        // The converted buffer is freed after every call, whatever code came back.
        std::free(out.converted);
    }
}

TEST(SoundWave, ConvertedFormats)
{
    // IEEE float with a 16-byte format chunk (no extra-size field: padded to 18).
    std::vector<uint8_t> floats;
    // Four mono float samples give four frames; converted to 16 bits that is 8 bytes. A value of
    // 0.5 lands near 16384.
    for (float v : {0.5f, -0.25f, 0.5f, -0.25f}) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        floats.insert(floats.end(), b, b + 4);
    }
    std::vector<uint8_t> f = wave(fmtOf(3, 1, 48000, 4, 32), floats);
    WavePcm out;
    ASSERT_EQ(waveToPcm(f.data(), f.size(), out), 0);
    EXPECT_EQ(out.decodedAs, 2);
    EXPECT_EQ(out.bits, 16);
    EXPECT_EQ(out.bytes, 8);
    EXPECT_NEAR(int16_t(readLe16(out.data)), 16384, 2);
    std::free(out.converted);
    // More than two channels are mixed down to two.
    std::vector<uint8_t> six(6 * 2 * 100, 0);
    f = wave(fmtOf(1, 6, 48000, 12, 16), six);
    ASSERT_EQ(waveToPcm(f.data(), f.size(), out), 0);
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.decodedAs, 2);
    std::free(out.converted);
    // IMA ADPCM from our encoder: length from the converted samples.
    std::vector<int16_t> tone(22050, 1000);
    f = imaAdpcmWave(1, 22050, tone, 256);
    ASSERT_EQ(waveToPcm(f.data(), f.size(), out), 0);
    EXPECT_EQ(out.channels, 1);
    // There are at least 22050 samples of 2 bytes each, and possibly more from padding in the last
    // block.
    EXPECT_GE(out.bytes, 22050 * 2);
    // Byte offset 1000 is sample 500, well inside the constant tone.
    EXPECT_NEAR(int16_t(readLe16(out.data + 1000)), 1000, 40);
    std::free(out.converted);
    // Every cut of a converted file is refused or read, never read past.
    for (size_t cut = 0; cut < f.size(); cut += 37) {
        std::vector<uint8_t> part(f.begin(), f.begin() + long(cut));
        if (waveToPcm(part.data(), part.size(), out) == 0) {
            EXPECT_GT(out.bytes, 0);
        }
        std::free(out.converted);
    }
}

TEST(SoundOgg, OpenReadSeekAndRefuse)
{
    std::vector<float> s(48000, 0.25f);
    std::vector<uint8_t> ogg = oggVorbis(1, 48000, s, 0.3f);
    ASSERT_FALSE(ogg.empty());
    OggReader* r = nullptr;
    ASSERT_EQ(oggOpen(ogg.data(), ogg.size(), r), 0);
    EXPECT_EQ(oggChannels(r), 1);
    EXPECT_EQ(oggRate(r), 48000u);
    EXPECT_EQ(oggTotalFrames(r), 48000);
    uint8_t buffer[4096];
    EXPECT_GT(oggRead(r, buffer, sizeof buffer), 0);
    // Half a second at 48000 Hz is frame 24000.
    EXPECT_EQ(oggSeekSeconds(r, 0.5), 0);
    EXPECT_EQ(oggTellFrame(r), 24000);
    // This leaves 10 frames; mono 16-bit output makes 20 bytes before oggRead returns 0.
    EXPECT_EQ(oggSeekFrame(r, 47990), 0);
    int32_t total = 0, got;
    while ((got = oggRead(r, buffer, sizeof buffer)) > 0)
        total += got;
    EXPECT_EQ(got, 0);
    EXPECT_EQ(total, 20);
    // oggClose resets the caller's pointer to null.
    oggClose(r);
    EXPECT_EQ(r, nullptr);

    std::vector<uint8_t> garbage(5000, 0x4F);
    // Both the garbage bytes and a stream cut to 100 bytes are refused with the same code, and r
    // stays null.
    EXPECT_EQ(oggOpen(garbage.data(), garbage.size(), r), -1030);
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + 100);
    EXPECT_EQ(oggOpen(cut.data(), cut.size(), r), -1030);
    EXPECT_EQ(r, nullptr);
}
}  // namespace
