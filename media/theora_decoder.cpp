// The movie decoder over libtheora and libvorbis.
//
// Video: the first Theora stream; its three headers must come first and in order. A
// frame is one packet after the headers (an empty packet repeats the previous
// picture), so the frame count is the number of those packets. The displayed region
// must be 1..8192 on each side and lie inside the frame; otherwise the stream counts
// as absent.
#include "media/theora_decoder.h"

#include <theora/theoradec.h>
#include <vorbis/codec.h>

#include <new>

#include "media/ogg_packets.h"
#include "media/yuv_to_bgra.h"

struct TheoraVideo {
    OggPacketReader reader;
    th_info info;
    th_comment comment;
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    MovieFrameSink sink{};
    int64_t totalFrames = 0;
    int64_t packetsFed = 0;   // frames decoded so far (packets after the headers)
    int64_t lastWritten = -1;
    int chromaShiftX = 1, chromaShiftY = 1;
    bool loaded = false;
    // The first frame packet, read while the headers were parsed.
    bool havePending = false;
    ogg_packet pending{};
};

struct TheoraAudio {
    OggPacketReader reader;
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool ready = false;
    bool ended = false;
    int64_t delivered = 0;
};

namespace {

void releaseTheora(TheoraVideo& v)
{
    if (v.decoder)
        th_decode_free(v.decoder);
    if (v.setup)
        th_setup_free(v.setup);
    v.decoder = nullptr;
    v.setup = nullptr;
    oggReaderClose(v.reader);
    th_info_clear(&v.info);
    th_comment_clear(&v.comment);
    th_info_init(&v.info);
    th_comment_init(&v.comment);
    v.totalFrames = 0;
    v.loaded = false;
    v.havePending = false;
}

bool regionUsable(const th_info& i)
{
    if (i.pic_width < 1 || i.pic_height < 1)
        return false;
    if (uint64_t(i.pic_x) + i.pic_width > i.frame_width || uint64_t(i.pic_y) + i.pic_height > i.frame_height)
        return false;
    // A larger region is announced to the sink, which refuses it. The padding around
    // the region is at most the offset limit plus one macroblock; a frame far larger
    // than its region is not a movie we play (it would only cost memory and time).
    return i.frame_width - i.pic_width <= 512 && i.frame_height - i.pic_height <= 512;
}

// Parses the three headers from the reader; the packet after them is kept pending.
bool readHeaders(TheoraVideo& v)
{
    ogg_packet p;
    int headers = 0;
    while (oggReaderNext(v.reader, p) == 1) {
        int r = th_decode_headerin(&v.info, &v.comment, &v.setup, &p);
        if (r > 0) {
            ++headers;
            continue;
        }
        if (r == 0 && headers >= 3) {
            v.pending = p;
            v.havePending = true;
            return true;
        }
        return false;  // a damaged, missing or misplaced header
    }
    return headers >= 3 && v.setup;  // headers only: a movie of no frames
}

int64_t countFramePackets(const uint8_t* data, size_t size, int serial)
{
    OggPacketReader r;
    if (oggReaderOpen(r, data, size, serial) != 0)
        return 0;
    int64_t frames = 0;
    ogg_packet p;
    while (oggReaderNext(r, p) == 1) {
        // Header packets have the top bit of their first byte set; frames do not.
        if (p.bytes > 0 && (p.packet[0] & 0x80))
            continue;
        ++frames;
    }
    oggReaderClose(r);
    return frames;
}

void convertFrame(TheoraVideo& v)
{
    th_ycbcr_buffer planes;
    if (th_decode_ycbcr_out(v.decoder, planes) != 0)
        return;
    const th_info& i = v.info;
    YuvRow row;
    row.chromaShift = v.chromaShiftX;
    row.chromaPhase = v.chromaShiftX ? int(i.pic_x & 1) : 0;
    row.width = int(i.pic_width);
    const size_t chromaColumn = i.pic_x >> v.chromaShiftX;
    YuvRowKernel kernel = yuvRowKernel;
    for (uint32_t y = 0; y < i.pic_height; ++y) {
        uint32_t fy = i.pic_y + y, cy = fy >> v.chromaShiftY;
        row.y = planes[0].data + ptrdiff_t(fy) * planes[0].stride + i.pic_x;
        row.cb = planes[1].data + ptrdiff_t(cy) * planes[1].stride + chromaColumn;
        row.cr = planes[2].data + ptrdiff_t(cy) * planes[2].stride + chromaColumn;
        uint32_t* out = v.sink.row(v.sink.context, int32_t(y));
        if (out)
            kernel(row, out);
    }
}

// Feeds one frame packet to the decoder. false when the stream has no more.
bool feedNextFrame(TheoraVideo& v)
{
    ogg_packet p;
    if (v.havePending) {
        p = v.pending;
        v.havePending = false;
    } else {
        // Header-like packets after the headers were not counted as frames either.
        do {
            if (oggReaderNext(v.reader, p) != 1)
                return false;
        } while (p.bytes > 0 && (p.packet[0] & 0x80));
    }
    // A packet the decoder rejects still takes its frame's place; the picture stays.
    th_decode_packetin(v.decoder, &p, nullptr);
    ++v.packetsFed;
    return true;
}

}  // namespace

TheoraVideo* theoraVideoCreate()
{
    auto* v = new (std::nothrow) TheoraVideo;
    if (v) {
        th_info_init(&v->info);
        th_comment_init(&v->comment);
    }
    return v;
}

int theoraVideoLoad(TheoraVideo* v, const uint8_t* data, size_t size, const MovieFrameSink& sink)
{
    releaseTheora(*v);
    v->sink = sink;
    v->packetsFed = 0;
    v->lastWritten = -1;
    int64_t serial = oggFindStream(data, size, OggCodec::theora);
    if (serial < 0 || oggReaderOpen(v->reader, data, size, int(serial)) != 0)
        return 0;
    if (!readHeaders(*v) || !regionUsable(v->info) || v->info.pixel_fmt == TH_PF_RSVD) {
        releaseTheora(*v);
        return 0;
    }
    v->chromaShiftX = v->info.pixel_fmt == TH_PF_444 ? 0 : 1;
    v->chromaShiftY = v->info.pixel_fmt == TH_PF_420 ? 1 : 0;
    if (sink.sizeChange(sink.context, int32_t(v->info.pic_width), int32_t(v->info.pic_height)) != 0) {
        releaseTheora(*v);
        return -1;
    }
    v->decoder = th_decode_alloc(&v->info, v->setup);
    if (!v->decoder) {
        releaseTheora(*v);
        return 0;
    }
    v->totalFrames = countFramePackets(data, size, int(serial));
    v->loaded = true;
    return 0;
}

int64_t theoraVideoTotalFrames(const TheoraVideo* v) { return v && v->loaded ? v->totalFrames : 0; }

void theoraVideoRate(const TheoraVideo* v, uint32_t& numerator, uint32_t& denominator)
{
    numerator = v && v->loaded ? v->info.fps_numerator : 0;
    denominator = v && v->loaded ? v->info.fps_denominator : 0;
}

int theoraVideoDecodeFrame(TheoraVideo* v, int64_t k)
{
    if (!v || !v->loaded || k <= v->lastWritten || k >= v->totalFrames)
        return 0;
    while (v->packetsFed <= k)
        if (!feedNextFrame(*v))
            return 0;
    convertFrame(*v);
    v->lastWritten = k;
    return 1;
}

void theoraVideoFree(TheoraVideo* v)
{
    if (!v)
        return;
    releaseTheora(*v);
    th_info_clear(&v->info);
    th_comment_clear(&v->comment);
    delete v;
}

// ---- sound ----

namespace {
void releaseVorbis(TheoraAudio& a)
{
    if (a.ready) {
        vorbis_block_clear(&a.block);
        vorbis_dsp_clear(&a.dsp);
    }
    a.ready = false;
    oggReaderClose(a.reader);
    vorbis_comment_clear(&a.comment);
    vorbis_info_clear(&a.info);
    vorbis_info_init(&a.info);
    vorbis_comment_init(&a.comment);
}

// Decodes packets until PCM is waiting; false at the end.
bool decodeMore(TheoraAudio& a)
{
    ogg_packet p;
    while (oggReaderNext(a.reader, p) == 1) {
        if (vorbis_synthesis(&a.block, &p) != 0)
            continue;  // a packet that is not audio (or damaged): skipped
        if (vorbis_synthesis_blockin(&a.dsp, &a.block) != 0)
            return false;
        return true;
    }
    return false;
}
}  // namespace

TheoraAudio* theoraAudioCreate()
{
    auto* a = new (std::nothrow) TheoraAudio;
    if (a) {
        vorbis_info_init(&a->info);
        vorbis_comment_init(&a->comment);
    }
    return a;
}

int theoraAudioLoad(TheoraAudio* a, const uint8_t* data, size_t size)
{
    releaseVorbis(*a);
    a->ended = false;
    a->delivered = 0;
    int64_t serial = oggFindStream(data, size, OggCodec::vorbis);
    if (serial < 0 || oggReaderOpen(a->reader, data, size, int(serial)) != 0)
        return -1;
    ogg_packet p;
    for (int i = 0; i < 3; ++i) {
        if (oggReaderNext(a->reader, p) != 1 || vorbis_synthesis_headerin(&a->info, &a->comment, &p) != 0) {
            releaseVorbis(*a);
            return -1;
        }
    }
    if (a->info.channels < 1 || a->info.rate < 1 || a->info.rate > 384000 ||
        vorbis_synthesis_init(&a->dsp, &a->info) != 0) {
        releaseVorbis(*a);
        return -1;
    }
    if (vorbis_block_init(&a->dsp, &a->block) != 0) {
        vorbis_dsp_clear(&a->dsp);
        releaseVorbis(*a);
        return -1;
    }
    a->ready = true;
    return 0;
}

uint32_t theoraAudioRate(const TheoraAudio* a) { return a && a->ready ? uint32_t(a->info.rate) : 0; }

int theoraAudioRead(TheoraAudio* a, int16_t* out, int frames)
{
    if (!a || !a->ready || a->ended)
        return 0;
    int written = 0;
    while (written < frames) {
        float** pcm = nullptr;
        int available = vorbis_synthesis_pcmout(&a->dsp, &pcm);
        if (available <= 0) {
            if (!decodeMore(*a)) {
                a->ended = true;
                break;
            }
            continue;
        }
        int n = available < frames - written ? available : frames - written;
        const float* left = pcm[0];
        const float* right = a->info.channels > 1 ? pcm[1] : pcm[0];
        for (int i = 0; i < n; ++i) {
            float l = left[i] * 32768.0f, r = right[i] * 32768.0f;
            l = l == l ? l : 0.0f;  // a damaged block must not give NaN to the conversion
            r = r == r ? r : 0.0f;
            l = l > 32767.0f ? 32767.0f : l < -32768.0f ? -32768.0f : l;
            r = r > 32767.0f ? 32767.0f : r < -32768.0f ? -32768.0f : r;
            out[(written + i) * 2] = int16_t(l);
            out[(written + i) * 2 + 1] = int16_t(r);
        }
        vorbis_synthesis_read(&a->dsp, n);
        written += n;
    }
    a->delivered += written;
    return written;
}

int64_t theoraAudioCurrentSample(const TheoraAudio* a) { return a ? a->delivered : 0; }

void theoraAudioFree(TheoraAudio* a)
{
    if (!a)
        return;
    releaseVorbis(*a);
    vorbis_info_clear(&a->info);
    vorbis_comment_clear(&a->comment);
    delete a;
}
