/*
 * Builds sound files in memory as byte vectors: riff wraps a format chunk and a data chunk into a
 * WAVE file, pcmWave and imaAdpcmWave fill those chunks, and oggVorbis drives libvorbisenc and
 * libogg to produce an Ogg stream. The demo sounds are synthesised as floats or 16-bit samples and
 * handed to one of these writers. Where the level depends on the synthesis, scaleToPeak normalises
 * them first. Every multi-byte field is written little-endian through put16 and put32.
 */
#include "sound_synth.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Appends the low 16 bits of v, low byte first; higher bits are dropped.
void put16(std::vector<uint8_t>& o, uint32_t v)
{
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
// Writes a little-endian 32-bit value as two 16-bit halves, low half first.
void put32(std::vector<uint8_t>& o, uint32_t v)
{
    put16(o, v & 0xFFFF);
    put16(o, v >> 16);
}
// Copies exactly four characters of t, so t needs at least four.
void tag(std::vector<uint8_t>& o, const char* t)
{
    for (int i = 0; i < 4; ++i)
        o.push_back(uint8_t(t[i]));
}

// Lays out RIFF, size, WAVE, then the fmt chunk and the data chunk, padding an odd data chunk with
// one zero byte.
std::vector<uint8_t> riff(const std::vector<uint8_t>& fmt, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> o;
    tag(o, "RIFF");
    // The RIFF size counts everything after its own size field: "WAVE" (4), the fmt header and
    // body (8 + fmt), the data header and body (8 + data) and the pad byte. A 16-byte fmt with 101
    // data bytes gives 4 + 24 + 109 + 1 = 138.
    put32(o, uint32_t(4 + 8 + fmt.size() + 8 + data.size() + (data.size() & 1)));
    tag(o, "WAVE");
    tag(o, "fmt ");
    put32(o, uint32_t(fmt.size()));
    o.insert(o.end(), fmt.begin(), fmt.end());
    tag(o, "data");
    // The data chunk size excludes the pad byte, which only the RIFF size counts.
    put32(o, uint32_t(data.size()));
    o.insert(o.end(), data.begin(), data.end());
    if (data.size() & 1)
        o.push_back(0);
    return o;
}

const int imaSteps[89] = {7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 19, 21, 23, 25, 28, 31, 34, 37, 41, 45, 50, 55, 60, 66, 73, 80, 88, 97, 107, 118, 130, 143, 157, 173, 190, 209, 230, 253, 279, 307, 337, 371, 408, 449, 494, 544, 598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552, 1707, 1878, 2066, 2272, 2499, 2749, 3024, 3327, 3660, 4026, 4428, 4871, 5358, 5894, 6484, 7132, 7845, 8630, 9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
const int imaIndexStep[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Holds the encoder state for one channel: the value a decoder would reconstruct and the index
// into imaSteps, kept between 0 and 88.
struct ImaState {
    int predictor = 0;
    int index = 0;
};

// One nibble for a sample; the state follows the decoder exactly.
uint8_t imaEncode(ImaState& s, int sample)
{
    int step = imaSteps[s.index];
    int diff = sample - s.predictor;
    uint8_t code = 0;
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    // delta rebuilds the decoder's quantised difference: step/8 plus the step fractions whose bits
    // are set. At index 0 (step 7), predictor 0 and sample 20, the code goes 4 (diff 13, delta 7),
    // then 6 (diff 10, delta 10), then 7 (delta 11), so the predictor becomes 11 and the index
    // moves by 8.
    int delta = step >> 3;
    if (diff >= step) { code |= 4; diff -= step; delta += step; }
    step >>= 1;
    if (diff >= step) { code |= 2; diff -= step; delta += step; }
    step >>= 1;
    if (diff >= step) { code |= 1; delta += step; }
    // Updating from delta instead of the real sample keeps the encoder's predictor equal to the
    // decoder's, so the error does not accumulate.
    s.predictor += (code & 8) ? -delta : delta;
    s.predictor = std::clamp(s.predictor, -32768, 32767);
    s.index = std::clamp(s.index + imaIndexStep[code & 7], 0, 88);
    return code;
}
}  // namespace

// Writes a PCM WAVE (format tag 1); any bits value other than 8 takes the 16-bit path.
std::vector<uint8_t> pcmWave(uint16_t channels, uint16_t bits, uint32_t rate, const std::vector<int32_t>& samples)
{
    std::vector<uint8_t> fmt;
    // Bytes per frame: 2 channels of 16 bits give 4. The byte rate is rate times that.
    uint16_t align = uint16_t(channels * bits / 8);
    put16(fmt, 1);
    put16(fmt, channels);
    put32(fmt, rate);
    put32(fmt, rate * align);
    put16(fmt, align);
    put16(fmt, bits);
    std::vector<uint8_t> data;
    for (int32_t v : samples) {
        // For 8 bits the low byte of v is kept as is, since it is already offset by 128. For 16
        // bits v is truncated to int16 and written little-endian.
        if (bits == 8)
            data.push_back(uint8_t(v));
        else
            put16(data, uint16_t(int16_t(v)));
    }
    return riff(fmt, data);
}

// Encodes IMA ADPCM WAVE blocks, each opening with a 4-byte header per channel followed by 4-bit
// codes.
std::vector<uint8_t> imaAdpcmWave(uint16_t channels, uint32_t rate, const std::vector<int16_t>& samples, uint16_t blockAlign)
{
    // Samples per block are the header's own sample plus two per remaining byte per channel.
    // blockAlign 256 in mono gives (256 - 4) * 8 / 4 + 1 = 505; 512 in stereo gives (512 - 8) * 8
    // / 8 + 1 = 505.
    const uint32_t perBlock = uint32_t(blockAlign - 4 * channels) * 8 / (4 * channels) + 1;
    std::vector<uint8_t> fmt;
    put16(fmt, 0x11);
    put16(fmt, channels);
    put32(fmt, rate);
    // Average bytes per second from whole blocks: 22050 Hz with 256-byte blocks of 505 samples
    // gives 11177.
    put32(fmt, uint32_t(uint64_t(rate) * blockAlign / perBlock));
    put16(fmt, blockAlign);
    // Bits per sample is 4, then an extra-size of 2 bytes, which hold the samples per block.
    put16(fmt, 4);
    put16(fmt, 2);
    put16(fmt, uint16_t(perBlock));
    std::vector<uint8_t> data;
    // A trailing partial frame is dropped, and at fills a final partial block with zero samples.
    const size_t frames = samples.size() / channels;
    ImaState state[2];
    for (size_t start = 0; start < frames; start += perBlock) {
        auto at = [&](size_t f, int ch) -> int { return f < frames ? samples[f * channels + size_t(ch)] : 0; };
        for (int ch = 0; ch < channels; ++ch) {
            // The block header stores the first sample exactly as the predictor, with the index
            // carried over from the previous block. The index therefore keeps adapting across
            // blocks while the predictor restarts.
            state[ch].predictor = at(start, ch);
            put16(data, uint16_t(int16_t(state[ch].predictor)));
            data.push_back(uint8_t(state[ch].index));
            data.push_back(0);
        }
        // Groups of eight samples per channel, four bytes each, channels interleaved.
        for (uint32_t g = 0; g < (perBlock - 1) / 8; ++g) {
            for (int ch = 0; ch < channels; ++ch) {
                for (int b = 0; b < 4; ++b) {
                    size_t f = start + 1 + g * 8 + size_t(b) * 2;
                    uint8_t lo = imaEncode(state[ch], at(f, ch));
                    uint8_t hi = imaEncode(state[ch], at(f + 1, ch));
                    // The earlier of the two samples goes in the low nibble.
                    data.push_back(uint8_t(lo | hi << 4));
                }
            }
        }
    }
    return riff(fmt, data);
}

// Encodes float samples at a VBR quality. If encoder setup fails, an empty vector is returned
// before any other state exists, so only vi needs clearing there.
std::vector<uint8_t> oggVorbis(uint16_t channels, uint32_t rate, const std::vector<float>& samples, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, long(rate), quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 20261216);
    ogg_packet header, comments, codes;
    // The three header packets are flushed onto their own pages before any audio page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codes);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codes);
    ogg_page page;
    auto emit = [&](const ogg_page& p) {
        out.insert(out.end(), p.header, p.header + p.header_len);
        out.insert(out.end(), p.body, p.body + p.body_len);
    };
    while (ogg_stream_flush(&os, &page))
        emit(page);
    // Each pass feeds at most 1024 frames, deinterleaved into the per-channel buffers; a trailing
    // partial frame is ignored.
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        size_t n = std::min<size_t>(1024, frames - done);
        // Writing zero frames marks the end of input, so the encoder emits its last blocks and the
        // end-of-stream packet.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int ch = 0; ch < channels; ++ch)
                    buffer[ch][i] = samples[(done + i) * channels + size_t(ch)];
            vorbis_analysis_wrote(&vd, int(n));
            done += n;
        }
        // Each finished block is analysed and passed through the bitrate manager, and pages are
        // taken out as soon as one is full.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page))
                    emit(page);
                if (ogg_page_eos(&page))
                    ended = true;
            }
        }
        // The end-of-input pass stops the loop even when no page with the end flag has been seen.
        if (n == 0)
            ended = true;
    }
    // Flushes whatever remains in a partly filled page.
    while (ogg_stream_flush(&os, &page))
        emit(page);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Each frame is computed from its own index, so the phase does not drift over long signals.
std::vector<double> sineWave(double hz, uint32_t rate, uint32_t frames, double amplitude)
{
    std::vector<double> w(frames);
    for (uint32_t i = 0; i < frames; ++i)
        w[i] = amplitude * std::sin(2.0 * M_PI * hz * double(i) / double(rate));
    return w;
}

std::vector<int32_t> toPcm(const std::vector<double>& wave, uint16_t channels, uint16_t bits)
{
    std::vector<int32_t> s;
    s.reserve(wave.size() * channels);
    for (double v : wave) {
        // 8-bit samples are v * 128 + 128, capped at 255, so 1.0 gives 255 and -1.0 gives 0.
        // 16-bit samples are v * 32767, rounded. Each value is repeated for every channel.
        int32_t x = bits == 8 ? std::min(int32_t(std::lround(v * 128.0)) + 128, 255) : int32_t(std::lround(v * 32767.0));
        for (int ch = 0; ch < channels; ++ch)
            s.push_back(x);
    }
    return s;
}

namespace {
// A note with a soft attack and decay.
void addNote(std::vector<float>& out, uint32_t rate, double at, double length, double hz, double level, int channels, double pan)
{
    // Start and length are in frames. The loop also stops at the end of out, so a note running
    // past it is cut.
    size_t first = size_t(at * rate), count = size_t(length * rate);
    for (size_t i = 0; i < count && (first + i) * channels < out.size(); ++i) {
        double t = double(i) / rate;
        // The envelope rises linearly to full over 1/40 s (25 ms), then decays exponentially;
        // after 0.9 s it is exp(-2.25), about 0.11.
        double env = std::min(1.0, t * 40.0) * std::exp(-t * 2.5);
        // The fundamental is mixed with a second harmonic at 0.3 of its level.
        double v = level * env * (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(4 * M_PI * hz * t));
        // Pan splits the level: left gets 1 - pan and right gets pan. In mono only the 1 - pan
        // share is added.
        out[(first + i) * channels] += float(v * (1.0 - pan));
        if (channels == 2)
            out[(first + i) * channels + 1] += float(v * pan);
    }
}
}  // namespace

namespace {
// Scales the samples so that the loudest one reaches level (silence stays silent).
void scaleToPeak(std::vector<float>& s, float level)
{
    float peak = 0.0f;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    // peak stays 0 for all-zero input, so no division by zero happens.
    if (peak > 0.0f)
        for (float& v : s)
            v *= level / peak;
}
}  // namespace

std::vector<uint8_t> demoThemeOgg()
{
    const uint32_t rate = 44100;
    const double beat = 0.5;
    // Holds 8 s of interleaved stereo floats, zero-filled so that notes can be summed in.
    std::vector<float> s(size_t(rate) * 8 * 2, 0.0f);
    // Sixteen beats of a pentatonic line over a slow bass; the loop region is beats 4-16.
    const double melody[16] = {523.3, 587.3, 659.3, 784.0, 659.3, 587.3, 523.3, 440.0,
                               523.3, 659.3, 784.0, 880.0, 784.0, 659.3, 587.3, 523.3};
    const double bass[4] = {130.8, 110.0, 146.8, 98.0};
    // Melody notes last 0.9 s on 0.5 s beats, so each overlaps the next, and pan alternates 0.35
    // and 0.65 by beat. The last note starts at 7.5 s and is cut at the buffer end.
    for (int b = 0; b < 16; ++b)
        addNote(s, rate, b * beat, 0.9, melody[b], 0.22, 2, 0.35 + 0.3 * (b % 2));
    // Four bass notes of 2 s each fill the 8 s.
    for (int b = 0; b < 4; ++b)
        addNote(s, rate, b * 2.0, 2.0, bass[b], 0.3, 2, 0.5);
    // Overlapping notes can sum above 1.0; the peak is brought to 0.6 of full scale.
    scaleToPeak(s, 0.6f);
    return oggVorbis(2, rate, s, 0.3f);
}

namespace {
std::vector<int16_t> clickSamples()
{
    const uint32_t rate = 22050;
    // rate / 20 = 1102 samples, about 50 ms.
    std::vector<int16_t> s(rate / 20);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = double(i) / rate;
        // An 1800 Hz tone under exp(-90 t); by the last sample it has fallen to about exp(-4.5),
        // near 1% of 20000.
        s[i] = int16_t(std::lround(20000.0 * std::exp(-t * 90.0) * std::sin(2 * M_PI * 1800.0 * t)));
    }
    return s;
}
}  // namespace

std::vector<uint8_t> demoClickWave()
{
    std::vector<int16_t> s = clickSamples();
    // The samples are widened to int32 for pcmWave, which writes them as 16-bit.
    return pcmWave(1, 16, 22050, std::vector<int32_t>(s.begin(), s.end()));
}

// 256-byte blocks hold 505 samples, so the 1102 click samples take three blocks, the last padded
// with zeros.
std::vector<uint8_t> demoClickAdpcm() { return imaAdpcmWave(1, 22050, clickSamples(), 256); }

std::vector<uint8_t> demoVoiceOgg()
{
    // Five syllables: a glottal pulse train at a gliding pitch through two formant
    // resonators per vowel.
    const uint32_t rate = 22050;
    // Two formant frequencies in Hz for each of the five syllables.
    const double vowels[5][2] = {{730, 1090}, {270, 2290}, {300, 870}, {530, 1840}, {570, 840}};
    std::vector<float> s(size_t(rate) * 2, 0.0f);
    double phase = 0;
    for (int v = 0; v < 5; ++v) {
        // Syllable v starts at 0.1 + 0.32 v s and lasts 0.26 s, leaving 0.06 s gaps. The last one
        // ends at 1.64 s, inside the 2 s buffer. The resonator memory restarts for each syllable.
        size_t first = size_t(0.1 * rate + v * 0.32 * rate), count = size_t(0.26 * rate);
        double y1[2] = {0, 0}, y2[2] = {0, 0};
        for (size_t i = 0; i < count; ++i) {
            double t = double(i) / rate;
            // Pitch glides down 5 Hz per syllable: syllable 0 falls from 170 to 165 Hz and
            // syllable 4 from 150 to 145 Hz.
            double f0 = 170.0 - 25.0 * (v + t / 0.26) / 5.0;
            // phase is not reset between syllables.
            phase += f0 / rate;
            // The pulse is high for the first 8% of each pitch period.
            double pulse = phase - std::floor(phase) < 0.08 ? 1.0 : 0.0;
            double out = 0;
            for (int k = 0; k < 2; ++k) {
                // Each formant is a two-pole resonator: r sets a 90 Hz bandwidth, w is the formant
                // centre, and (1 - r) scales the input.
                double r = std::exp(-M_PI * 90.0 / rate), w = 2 * M_PI * vowels[v][k] / rate;
                double y = (1 - r) * pulse + 2 * r * std::cos(w) * y1[k] - r * r * y2[k];
                y2[k] = y1[k];
                y1[k] = y;
                out += y * (k == 0 ? 1.0 : 0.6);
            }
            // Fades in and out over 1/30 s at both ends of the syllable, so it neither starts nor
            // stops abruptly.
            double env = std::min(1.0, t * 30.0) * std::min(1.0, (0.26 - t) * 30.0);
            s[first + i] += float(0.9 * out * env);
        }
    }
    // The resonators' gain depends on the vowel: bring the peak to 0.7 of full scale.
    scaleToPeak(s, 0.7f);
    return oggVorbis(1, rate, s, 0.4f);
}
