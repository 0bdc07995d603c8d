// Arbitrary bytes through the movie decoder: load, decode every frame, then the whole
// sound track, within a budget of frames and samples so a hostile file cannot hang
// the run. The sink refuses large pictures, which keeps each frame cheap.
#include <cstdint>
#include <vector>

#include "media/theora_decoder.h"
#include "media/yuv_to_bgra.h"

namespace {
struct Sink {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

int sizeChange(void* c, int32_t w, int32_t h)
{
    auto* s = static_cast<Sink*>(c);
    if (w < 1 || h < 1 || w > 512 || h > 512)
        return -1;
    s->width = w;
    s->height = h;
    s->pixels.assign(size_t(w) * size_t(h), 0);
    return 0;
}

uint32_t* row(void* c, int32_t y)
{
    auto* s = static_cast<Sink*>(c);
    if (y < 0 || y >= s->height)
        __builtin_trap();  // the decoder asked for a row outside the size it announced
    return s->pixels.data() + size_t(y) * size_t(s->width);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (yuvSelectKernel(), true);
    (void)ready;
    Sink sink;
    TheoraVideo* v = theoraVideoCreate();
    if (theoraVideoLoad(v, data, size, MovieFrameSink{&sink, sizeChange, row}) == 0) {
        int64_t total = theoraVideoTotalFrames(v);
        for (int64_t k = 0; k < total && k < 200; ++k)
            theoraVideoDecodeFrame(v, k);
    }
    theoraVideoFree(v);
    TheoraAudio* a = theoraAudioCreate();
    if (theoraAudioLoad(a, data, size) == 0) {
        int16_t pcm[2 * 1024];
        for (int budget = 0; budget < 256 && theoraAudioRead(a, pcm, 1024) > 0; ++budget) {
        }
    }
    theoraAudioFree(a);
    return 0;
}
