// The movie decoder on movies made here by the encoder: frame counts, pictures upright
// and in the right colours for each chroma layout and offset, forward-only decoding,
// the sound track, and damaged files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "media/theora_decoder.h"
#include "media/yuv_to_bgra.h"
#include "media_fixtures.h"

namespace {
using namespace mediatest;

// Test sink: the size callback refuses sides above refuseAbove by returning -1, and otherwise
// reallocates zeroed pixels and counts the change. The row callback points into pixels at row y.
struct FrameBuffer {
    int32_t width = 0, height = 0;
    int sizeChanges = 0;
    // Starts at the largest side the decoder allows; tests lower it to force a refusal.
    int32_t refuseAbove = movieMaxSide;
    std::vector<uint32_t> pixels;
    MovieFrameSink sink()
    {
        // The context is this object, so the FrameBuffer must stay in place for as long as the
        // video uses the sink.
        return MovieFrameSink{this,
                              [](void* c, int32_t w, int32_t h) {
                                  auto* f = static_cast<FrameBuffer*>(c);
                                  if (w > f->refuseAbove || h > f->refuseAbove)
                                      return -1;
                                  f->width = w;
                                  f->height = h;
                                  // Reallocating makes any row pointer handed out earlier invalid.
                                  f->pixels.assign(size_t(w) * size_t(h), 0);
                                  ++f->sizeChanges;
                                  return 0;
                              },
                              [](void* c, int32_t y) {
                                  auto* f = static_cast<FrameBuffer*>(c);
                                  return f->pixels.data() + size_t(y) * size_t(f->width);
                              }};
    }
    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

void expectNear(uint32_t got, uint32_t want, const char* what)
{
    // The shifts 0, 8 and 16 compare blue, green and red within 4 each; alpha must be exactly 255.
    for (int s = 0; s < 24; s += 8)
        ASSERT_NEAR(int((got >> s) & 0xFF), int((want >> s) & 0xFF), 4)
            << what << std::hex << " got " << got << " want " << want;
    ASSERT_EQ(got >> 24, 0xFFu) << what;
}

// Checks the centre of each quadrant of frame f.
void expectQuadrants(const FrameBuffer& b, int f)
{
    int w = b.width, h = b.height;
    // For 64 x 48 this samples (16, 12), (48, 12), (16, 36) and (48, 36). q & 1 picks the column
    // and q >> 1 the row, matching quadrantColour's numbering.
    const int xs[2] = {w / 4, w * 3 / 4}, ys[2] = {h / 4, h * 3 / 4};
    for (int q = 0; q < 4; ++q) {
        std::string what = "frame " + std::to_string(f) + " quadrant " + std::to_string(q);
        expectNear(b.at(xs[q & 1], ys[q >> 1]), quadrantColour(f, q), what.c_str());
    }
}

TEST(TheoraDecoder, LayoutsAndOffsetsComeOutUpright)
{
    // Picks the colour conversion routine before the first decode in this file.
    yuvSelectKernel();
    struct Case {
        int chroma, w, h, offsetX, offsetY;
    };
    // 61 x 37 and 50 x 34 are not multiples of 16, and together with the offsets they test a
    // picture region smaller than the coded frame.
    const Case cases[] = {{420, 64, 48, 0, 0}, {444, 64, 48, 0, 0}, {420, 61, 37, 3, 5}, {422, 50, 34, 1, 2}};
    for (const Case& c : cases) {
        std::vector<uint8_t> movie = quadrantMovie(c.w, c.h, c.chroma, c.offsetX, c.offsetY, false);
        ASSERT_FALSE(movie.empty());
        TheoraVideo* v = theoraVideoCreate();
        FrameBuffer b;
        ASSERT_EQ(theoraVideoLoad(v, movie.data(), movie.size(), b.sink()), 0);
        EXPECT_EQ(theoraVideoTotalFrames(v), 30);
        EXPECT_EQ(b.width, c.w);
        EXPECT_EQ(b.height, c.h);
        for (int f : {0, 1, 7, 29}) {
            // Frames are requested out of step (0, 1, 7, 29). Each request ahead of the current
            // frame returns 1 and leaves that picture in the buffer.
            ASSERT_EQ(theoraVideoDecodeFrame(v, f), 1) << "chroma " << c.chroma << " frame " << f;
            expectQuadrants(b, f);
        }
        theoraVideoFree(v);
    }
}

TEST(TheoraDecoder, DecodesForwardOnly)
{
    std::vector<uint8_t> movie = quadrantMovie(32, 32, 420, 0, 0, false);
    TheoraVideo* v = theoraVideoCreate();
    FrameBuffer b;
    ASSERT_EQ(theoraVideoLoad(v, movie.data(), movie.size(), b.sink()), 0);
    // Jumping from the start straight to frame 10 decodes it and returns 1.
    ASSERT_EQ(theoraVideoDecodeFrame(v, 10), 1);
    std::vector<uint32_t> shown = b.pixels;
    EXPECT_EQ(theoraVideoDecodeFrame(v, 10), 0);  // the frame shown already
    EXPECT_EQ(theoraVideoDecodeFrame(v, 3), 0);   // behind it
    EXPECT_EQ(b.pixels, shown);
    EXPECT_EQ(theoraVideoDecodeFrame(v, 30), 0);  // past the end
    // After the refused requests, the next frame still decodes, so refusals leave the decoder's
    // position unchanged.
    EXPECT_EQ(theoraVideoDecodeFrame(v, 11), 1);
    expectQuadrants(b, 11);
    theoraVideoFree(v);
}

TEST(TheoraDecoder, SoundTrackIsTheTone)
{
    std::vector<uint8_t> movie = quadrantMovie(32, 32);
    TheoraAudio* a = theoraAudioCreate();
    ASSERT_EQ(theoraAudioLoad(a, movie.data(), movie.size()), 0);
    EXPECT_EQ(theoraAudioRate(a), 48000u);
    // Room for 4096 stereo sample pairs; each read returns the number of pairs it filled, and 0 at
    // the end.
    std::vector<int16_t> pcm(2 * 4096);
    int64_t total = 0, crossings = 0;
    int16_t previous = 0;
    for (int n; (n = theoraAudioRead(a, pcm.data(), 4096)) > 0; total += n) {
        for (int i = 0; i < n; ++i) {
            // Counts sign changes on the left channel. A sine crosses zero twice per cycle, so 1
            // kHz over one second gives about 2000.
            if ((previous < 0) != (pcm[size_t(i) * 2] < 0))
                ++crossings;
            previous = pcm[size_t(i) * 2];
        }
    }
    EXPECT_EQ(total, 48000);
    EXPECT_EQ(theoraAudioCurrentSample(a), 48000);
    EXPECT_NEAR(double(crossings), 2000.0, 20.0);  // 1 kHz for a second
    theoraAudioFree(a);
}

TEST(TheoraDecoder, SinkRefusingTheSizeFailsTheLoad)
{
    std::vector<uint8_t> movie = quadrantMovie(48, 32, 420, 0, 0, false, 2);
    TheoraVideo* v = theoraVideoCreate();
    FrameBuffer b;
    // The movie is 48 wide and the sink takes at most 40, so the size callback returns -1, the
    // load fails, and no frames are counted.
    b.refuseAbove = 40;
    EXPECT_EQ(theoraVideoLoad(v, movie.data(), movie.size(), b.sink()), -1);
    EXPECT_EQ(theoraVideoTotalFrames(v), 0);
    theoraVideoFree(v);
}

// The region of the picture is checked at load: none, outside the frame, or above the
// largest picture (which the frame buffer refuses, so the load fails).
TEST(TheoraDecoder, RegionsAreChecked)
{
    // 64 x 48 is 4 x 3 blocks of 16. 575 blocks give a 9200-wide frame, so the 9000-wide region
    // fits inside the frame but is larger than the sink allows. A region of 0 or 65 loads with 0
    // frames instead of failing.
    const std::vector<uint8_t> good = quadrantMovie(64, 48, 420, 0, 0, false, 3);
    struct Case {
        const char* what;
        uint32_t blocksWide, regionWidth;
        int load;
        int64_t frames;
    };
    const Case cases[] = {
        {"as written", 4, 64, 0, 3},
        {"no region", 4, 0, 0, 0},
        {"wider than the frame", 4, 65, 0, 0},
        {"above 8192", 575, 9000, -1, 0},
    };
    for (const Case& c : cases) {
        // good is passed by value, so each case edits a fresh copy.
        std::vector<uint8_t> movie = withTheoraHeader(good, c.blocksWide, c.regionWidth);
        TheoraVideo* v = theoraVideoCreate();
        FrameBuffer b;
        EXPECT_EQ(theoraVideoLoad(v, movie.data(), movie.size(), b.sink()), c.load) << c.what;
        EXPECT_EQ(theoraVideoTotalFrames(v), c.frames) << c.what;
        theoraVideoFree(v);
    }
}

// Damaged files never crash and never read past the bytes (the sanitizer run checks
// the latter): each gives a count of frames or none, and decoding them all ends.
TEST(TheoraDecoder, DamagedFilesAreSafe)
{
    const std::vector<uint8_t> good = quadrantMovie(32, 32, 420, 0, 0, true, 6);
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    cases.push_back({"empty", {}});
    // The first 100 bytes, which end inside the header pages.
    cases.push_back({"truncated in the headers", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
    cases.push_back({"truncated in the frames", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() * 2 / 3))});
    std::vector<uint8_t> badCrc = good;
    badCrc[22] ^= 0xFF;  // the checksum of the first page: the identification header is lost
    cases.push_back({"bad checksum on the first page", badCrc});
    std::vector<uint8_t> flipped = good;
    // Every 97th byte from 200 on is flipped, leaving the first page untouched.
    for (size_t i = 200; i < flipped.size(); i += 97)
        flipped[i] ^= 0x5A;
    cases.push_back({"bytes flipped throughout", flipped});
    std::vector<uint8_t> noTheora = good;
    std::memcpy(noTheora.data() + 29, "xtheora", 7);  // the identification packet's magic
    cases.push_back({"no Theora stream", noTheora});
    for (const Damage& d : cases) {
        TheoraVideo* v = theoraVideoCreate();
        FrameBuffer b;
        // Every damaged file still loads with 0; any damage shows up as fewer frames, or none.
        ASSERT_EQ(theoraVideoLoad(v, d.bytes.data(), d.bytes.size(), b.sink()), 0) << d.what;
        int64_t total = theoraVideoTotalFrames(v);
        // Decode results are ignored; the point is that every frame the load reported can be asked
        // for and the loop ends.
        for (int64_t f = 0; f < total; ++f)
            theoraVideoDecodeFrame(v, f);
        theoraVideoFree(v);
        TheoraAudio* a = theoraAudioCreate();
        // The sound track is read to its end only when its load succeeds.
        if (theoraAudioLoad(a, d.bytes.data(), d.bytes.size()) == 0) {
            std::vector<int16_t> pcm(2 * 1024);
            while (theoraAudioRead(a, pcm.data(), 1024) > 0) {
            }
        }
        theoraAudioFree(a);
    }
    // Reaching this line is the result being tested; crashes and out-of-range reads would have
    // stopped the run earlier.
    SUCCEED();
}

}  // namespace
