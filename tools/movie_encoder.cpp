// Ogg Theora + Vorbis writing. The stream heads come first (each identification
// header alone on its page, as Ogg asks), then every picture page, then every sound
// page; a reader that follows each stream on its own, as the runtime does, needs no
// interleaving by time.
#include "tools/movie_encoder.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace {

void appendPage(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

void flushAll(ogg_stream_state& s, std::vector<uint8_t>& out)
{
    ogg_page page;
    // ogg_stream_flush emits every buffered packet even onto a part-filled page, so the next
    // packet starts a fresh page; that is how each identification header gets a page of its own.
    while (ogg_stream_flush(&s, &page) > 0)
        appendPage(out, page);
}

void pagesOut(ogg_stream_state& s, std::vector<uint8_t>& out)
{
    ogg_page page;
    // ogg_stream_pageout hands over only pages full enough to send, so data packets are packed
    // tightly; whatever remains waits for a later flushAll.
    while (ogg_stream_pageout(&s, &page) > 0)
        appendPage(out, page);
}

uint8_t clampByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// BT.601 video range from one BGRA pixel.
void toYcbcr(uint32_t p, int& y, int& cb, int& cr)
{
    int b = int(p & 0xFF), g = int((p >> 8) & 0xFF), r = int((p >> 16) & 0xFF);
    // Integer BT.601 with rounding: black gives Y 16, Cb 128, Cr 128; white gives Y 16 +
    // ((220*255+128)>>8) = 235 with Cb and Cr 128.
    y = 16 + ((66 * r + 129 * g + 25 * b + 128) >> 8);
    cb = 128 + ((-38 * r - 74 * g + 112 * b + 128) >> 8);
    cr = 128 + ((112 * r - 94 * g - 18 * b + 128) >> 8);
}

// Planar buffers sized to the coded frame: yStride is the luma row length, and cStride and cHeight
// are the subsampled chroma width and height.
struct Planes {
    std::vector<uint8_t> y, cb, cr;
    int yStride = 0, cStride = 0, cHeight = 0;
};

void fillPlanes(const MovieEncodeOptions& o, const th_info& info, const std::vector<uint32_t>& frame, Planes& p)
{
    // Chroma subsampling shifts: 420 halves both directions (1,1), 422 only the width (1,0), 444
    // neither (0,0).
    int sx = o.chroma == 444 ? 0 : 1, sy = o.chroma == 420 ? 1 : 0;
    int fw = int(info.frame_width), fh = int(info.frame_height);
    // Each frame starts from black and neutral chroma, so the padding around the picture stays
    // black while the same planes are reused from frame to frame.
    std::fill(p.y.begin(), p.y.end(), uint8_t(16));
    std::fill(p.cb.begin(), p.cb.end(), uint8_t(128));
    std::fill(p.cr.begin(), p.cr.end(), uint8_t(128));
    std::vector<int> sumCb(p.cb.size(), 0), sumCr(p.cr.size(), 0), count(p.cb.size(), 0);
    for (int y = 0; y < o.height; ++y) {
        for (int x = 0; x < o.width; ++x) {
            int fx = x + o.offsetX, fy = y + o.offsetY;
            // Skips pixels that would land outside the coded frame; because the frame is rounded
            // up to cover offset plus size, no picture pixel is skipped.
            if (fx >= fw || fy >= fh)
                continue;
            int Y, Cb, Cr;
            toYcbcr(frame[size_t(y) * size_t(o.width) + size_t(x)], Y, Cb, Cr);
            p.y[size_t(fy) * size_t(p.yStride) + size_t(fx)] = clampByte(Y);
            // Each chroma sample gathers every picture pixel that maps onto it; under 420 that is
            // up to four pixels at (fx>>1, fy>>1).
            size_t c = size_t(fy >> sy) * size_t(p.cStride) + size_t(fx >> sx);
            sumCb[c] += Cb;
            sumCr[c] += Cr;
            ++count[c];
        }
    }
    for (size_t c = 0; c < count.size(); ++c) {
        if (count[c]) {
            // Rounded mean of the gathered values: Cb 100, 101, 101, 101 gives (403 + 2) / 4 =
            // 101; samples that no picture pixel touched keep 128.
            p.cb[c] = clampByte((sumCb[c] + count[c] / 2) / count[c]);
            p.cr[c] = clampByte((sumCr[c] + count[c] / 2) / count[c]);
        }
    }
}

int encodeSound(const MovieSound& sound, ogg_stream_state& stream, std::vector<uint8_t>& heads,
                std::vector<uint8_t>& body, std::string& error)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    // VBR quality 0.4 on libvorbis's -0.1 to 1 scale; an unsupported rate or channel count fails
    // here, while only vi needs clearing.
    if (vorbis_encode_init_vbr(&vi, sound.channels, long(sound.rate), 0.4f) != 0) {
        vorbis_info_clear(&vi);
        error = "the sound's rate or channels cannot be encoded";
        return -1;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_packet id, comment, code;
    // Of the three Vorbis headers, the identification packet is flushed alone into heads, and the
    // comment and setup packets are paged aside, so the caller can put every identification page
    // before any other header.
    vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
    ogg_stream_packetin(&stream, &id);
    flushAll(stream, heads);
    ogg_stream_packetin(&stream, &comment);
    ogg_stream_packetin(&stream, &code);
    std::vector<uint8_t> restHeads;
    flushAll(stream, restHeads);

    // Interleaved samples divided by the channel count give the number of frames per channel.
    const size_t frames = sound.samples.size() / size_t(sound.channels);
    size_t done = 0;
    while (true) {
        // Feeds at most 4096 frames per call; 10000 frames go in as 4096, 4096 and 1808, followed
        // by a final call with 0.
        size_t n = frames - done < 4096 ? frames - done : 4096;
        if (n == 0) {
            // Writing 0 frames tells the encoder the sound has ended, so it emits the last blocks;
            // this happens once, on the last pass.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < sound.channels; ++c)
                    buffer[c][i] = float(sound.samples[(done + i) * size_t(sound.channels) + size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        // Drains every block the analysis can produce now; each finished packet goes into the
        // stream and leaves as full pages.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet p;
            while (vorbis_bitrate_flushpacket(&vd, &p) == 1) {
                ogg_stream_packetin(&stream, &p);
                pagesOut(stream, body);
            }
        }
        // The end-of-stream pass has already drained its blocks above, so the loop ends only after
        // the encoder has produced its last packet.
        if (n == 0)
            break;
    }
    flushAll(stream, body);
    // The comment and setup pages go in front of the sound's data pages, which keeps the Vorbis
    // headers ahead of audio packets within its own stream.
    body.insert(body.begin(), restHeads.begin(), restHeads.end());
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return 0;
}

}  // namespace

int encodeMovie(const MovieEncodeOptions& o, const std::vector<std::vector<uint32_t>>& frames, const MovieSound* sound,
                std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    // Offsets must lie within 0–255 and chroma must be one of the three layouts; anything else is
    // rejected before libtheora sees it.
    if (o.width < 1 || o.height < 1 || o.offsetX < 0 || o.offsetY < 0 || o.offsetX > 255 || o.offsetY > 255 ||
        (o.chroma != 420 && o.chroma != 422 && o.chroma != 444)) {
        error = "bad picture size, offset or chroma layout";
        return -1;
    }
    for (const auto& f : frames) {
        if (f.size() != size_t(o.width) * size_t(o.height)) {
            error = "a frame's size differs from the movie's";
            return -1;
        }
    }
    th_info info;
    th_info_init(&info);
    // Theora codes whole 16x16 macroblocks, so offset plus picture size rounds up to a multiple of
    // 16: offset 0 and width 100 give 115 & ~15 = 112.
    info.frame_width = uint32_t((o.offsetX + o.width + 15) & ~15);
    info.frame_height = uint32_t((o.offsetY + o.height + 15) & ~15);
    info.pic_width = uint32_t(o.width);
    info.pic_height = uint32_t(o.height);
    info.pic_x = uint32_t(o.offsetX);
    info.pic_y = uint32_t(o.offsetY);
    info.fps_numerator = o.fpsNumerator;
    info.fps_denominator = o.fpsDenominator;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = o.chroma == 444 ? TH_PF_444 : o.chroma == 422 ? TH_PF_422 : TH_PF_420;
    // Quality is clamped into Theora's 0–63, and target_bitrate 0 leaves the encoder in quality
    // mode.
    info.quality = o.quality < 0 ? 0 : o.quality > 63 ? 63 : o.quality;
    info.target_bitrate = 0;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        error = "the Theora encoder refused the settings";
        return -1;
    }
    ogg_stream_state video, audio;
    // The two logical streams need distinct serial numbers to be told apart within the one Ogg
    // file.
    ogg_stream_init(&video, 0x4D560001);
    ogg_stream_init(&audio, 0x4D560002);

    // Heads: the Theora identification page, the Vorbis one, then the other headers.
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    std::vector<uint8_t> videoHeads, videoBody, audioHeads, audioBody;
    bool first = true;
    // The first header packet is the identification one and goes alone into videoHeads; the
    // comment and setup headers start videoBody, each flushed onto its own page.
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        ogg_stream_packetin(&video, &packet);
        flushAll(video, first ? videoHeads : videoBody);
        first = false;
    }
    th_comment_clear(&comment);
    int result = 0;
    // No audio stream is written when there is no sound or it has no samples; a failure here
    // leaves result -1, which skips the frame loop and the output.
    if (sound && !sound->samples.empty())
        result = encodeSound(*sound, audio, audioHeads, audioBody, error);

    Planes planes;
    planes.yStride = int(info.frame_width);
    int sx = o.chroma == 444 ? 0 : 1, sy = o.chroma == 420 ? 1 : 0;
    planes.cStride = int(info.frame_width) >> sx;
    planes.cHeight = int(info.frame_height) >> sy;
    // The planes are allocated once and refilled by fillPlanes for each frame; for 420 with a
    // 112x64 frame, the chroma planes are 56x32.
    planes.y.assign(size_t(info.frame_width) * info.frame_height, 16);
    planes.cb.assign(size_t(planes.cStride) * size_t(planes.cHeight), 128);
    planes.cr.assign(planes.cb.size(), 128);
    for (size_t i = 0; result == 0 && i < frames.size(); ++i) {
        fillPlanes(o, info, frames[i], planes);
        th_ycbcr_buffer buffer;
        buffer[0] = {int(info.frame_width), int(info.frame_height), planes.yStride, planes.y.data()};
        buffer[1] = {planes.cStride, planes.cHeight, planes.cStride, planes.cb.data()};
        buffer[2] = {planes.cStride, planes.cHeight, planes.cStride, planes.cr.data()};
        if (th_encode_ycbcr_in(encoder, buffer) != 0) {
            error = "the Theora encoder refused a frame";
            result = -1;
            break;
        }
        // The last frame is flagged so that the encoder ends the stream; every packet ready after
        // a frame is paged out at once.
        while (th_encode_packetout(encoder, i + 1 == frames.size(), &packet) > 0) {
            ogg_stream_packetin(&video, &packet);
            pagesOut(video, videoBody);
        }
    }
    // Forces out the part-filled last video page; this runs even after a failure, before the
    // streams are cleared.
    flushAll(video, videoBody);
    // out was cleared on entry and stays empty on any failure; with no frames it holds only the
    // headers and any sound.
    if (result == 0) {
        out = videoHeads;
        out.insert(out.end(), audioHeads.begin(), audioHeads.end());
        out.insert(out.end(), videoBody.begin(), videoBody.end());
        out.insert(out.end(), audioBody.begin(), audioBody.end());
    }
    ogg_stream_clear(&video);
    ogg_stream_clear(&audio);
    th_encode_free(encoder);
    th_info_clear(&info);
    return result;
}
