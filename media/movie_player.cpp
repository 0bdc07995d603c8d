// The movie player. The frame thread owns everything here except the sound state,
// which the sound output's thread reads from the moment the stream opens until close
// returns; the played-sample count is the one value both sides touch (atomic).
#include "media/movie_player.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/message_box.h"
#include "engine/trace.h"
#include "graphics/layer_record.h"
#include "media/media_area.h"
#include "media/movie_sound_output.h"
#include "media/theora_decoder.h"
#include "platform/clock.h"

// The shell fills this in; while both pointers stay null the movie plays silently.
MovieSoundOutput movieSoundOutput;

namespace {

// Stereo frames per read from the Vorbis track, so block holds twice as many samples.
constexpr int soundBlockFrames = 1024;

// The sound track resampled (linearly) to the output rate.
struct MovieSound {
    TheoraAudio* audio = nullptr;
    int16_t block[soundBlockFrames * 2];
    // blockPosition equal to blockFrames means the block is used up; both start at 0, so the first
    // call reads.
    int blockFrames = 0, blockPosition = 0;
    int32_t from[2] = {}, to[2] = {};
    uint64_t fraction = 0;  // 32.32 position between from and to
    // For a 24000 Hz track at 48000 Hz output, step is 2^31, so every second output frame crosses
    // 1.0 and pulls the next source frame.
    uint64_t step = 0;      // source frames per output frame, 32.32
    bool ended = false;
    // pullSound adds to it on the sound thread and movieCurrentSample reads it on the frame
    // thread; it is a lone counter, and no other data is handed over through it.
    std::atomic<int64_t> played{0};
};

struct MoviePlayer {
    bool playing = false;
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    TheoraVideo* video = nullptr;
    uint32_t* frame = nullptr;  // frameWidth x frameHeight pixels
    int32_t frameWidth = 0, frameHeight = 0;
    int64_t totalFrames = 0;
    ObjectNode* target = nullptr;
    // Elapsed time is an unsigned 32-bit difference, so a wrap of the millisecond counter still
    // gives the right span, up to about 49 days.
    uint32_t startMillis = 0;
    uint32_t soundRate = 0;
    int soundStream = -1;
};

MoviePlayer player;
MovieSound sound;

// ---- frame buffer ----

int frameSizeChange(void*, int32_t width, int32_t height)
{
    // Same size and a buffer present: the pixels stay and nothing is reallocated.
    if (width == player.frameWidth && height == player.frameHeight && player.frame)
        return 0;
    // A refused size is reported like a failed allocation, and theoraVideoLoad then returns -1.
    if (width < 1 || height < 1 || width > movieMaxSide || height > movieMaxSide) {
        showMessageBox(nullptr, "メモリ確保失敗. OGV_SX = %d, OGV_SY = %d", {width, height});
        return -1;
    }
    trace("メモリ確保します. OGV_SX = %d, OGV_SY = %d", {width, height});
    // realloc leaves the old block in place on failure, so player.frame stays valid and releaseAll
    // frees it.
    void* grown = std::realloc(player.frame, size_t(width) * 4 * size_t(height));
    if (!grown) {
        showMessageBox(nullptr, "メモリ確保失敗. OGV_SX = %d, OGV_SY = %d", {width, height});
        return -1;
    }
    player.frame = static_cast<uint32_t*>(grown);
    player.frameWidth = width;
    player.frameHeight = height;
    return 0;
}

uint32_t* frameRow(void*, int32_t y)
{
    // convertFrame skips a row when this gives null.
    return y >= 0 && y < player.frameHeight ? player.frame + size_t(y) * size_t(player.frameWidth) : nullptr;
}

// ---- sound ----

bool nextSourceFrame(MovieSound& s, int32_t out[2])
{
    if (s.blockPosition == s.blockFrames && !s.ended) {
        s.blockFrames = theoraAudioRead(s.audio, s.block, soundBlockFrames);
        s.blockPosition = 0;
        // A read of 0 frames marks the track ended; later calls give silence without reading
        // again.
        s.ended = s.blockFrames == 0;
    }
    if (s.ended) {
        out[0] = out[1] = 0;
        return false;
    }
    out[0] = s.block[s.blockPosition * 2];
    out[1] = s.block[s.blockPosition * 2 + 1];
    ++s.blockPosition;
    return true;
}

void pullSound(int16_t* out, int frames, void* context)
{
    MovieSound& s = *static_cast<MovieSound*>(context);
    int64_t played = 0;
    for (int i = 0; i < frames; ++i) {
        // Example: fraction 0x80000000 gives f = 0x8000, halfway, so from 100 to 200 yields 100 +
        // (100 * 32768 >> 16) = 150.
        int64_t f = int64_t(s.fraction >> 16);  // 16 bits of fraction are enough here
        out[i * 2] = int16_t(s.from[0] + (((s.to[0] - s.from[0]) * f) >> 16));
        out[i * 2 + 1] = int16_t(s.from[1] + (((s.to[1] - s.from[1]) * f) >> 16));
        s.fraction += s.step;
        // A step above 1.0 can cross several source frames in one output frame, and the loop
        // consumes each; played counts only frames actually read, so silence after the end adds
        // nothing.
        while (s.fraction >= (uint64_t(1) << 32)) {
            s.fraction -= uint64_t(1) << 32;
            s.from[0] = s.to[0];
            s.from[1] = s.to[1];
            if (nextSourceFrame(s, s.to))
                ++played;
        }
    }
    // One add per call, so the count moves by a whole pull at a time.
    s.played.fetch_add(played, std::memory_order_relaxed);
}

void openSound()
{
    sound.audio = theoraAudioCreate();
    // theoraAudioFree returns at once on null, so a failed create takes the same path as a failed
    // load.
    if (!sound.audio || theoraAudioLoad(sound.audio, player.bytes, player.size) != 0) {
        theoraAudioFree(sound.audio);
        sound.audio = nullptr;
        trace("movie: no sound track");
        return;
    }
    player.soundRate = theoraAudioRate(sound.audio);
    sound.blockFrames = sound.blockPosition = 0;
    sound.ended = false;
    sound.fraction = 0;
    // Example: 44100 Hz gives (44100 << 32) / 48000, about 0.919 in 32.32.
    sound.step = (uint64_t(player.soundRate) << 32) / movieSoundRate;
    sound.played.store(0);
    // Priming from and to with the first two source frames makes the first output frame
    // interpolate real samples; these two are not counted in played.
    nextSourceFrame(sound, sound.from);
    nextSourceFrame(sound, sound.to);
    // The stream opens last, once every field pullSound reads is set, because the sound thread may
    // pull as soon as open runs.
    player.soundStream = movieSoundOutput.open ? movieSoundOutput.open(pullSound, &sound) : -1;
}

void closeSound()
{
    // Once close returns, pullSound no longer runs, so the audio decoder can be freed after it.
    if (player.soundStream >= 0 && movieSoundOutput.close)
        movieSoundOutput.close(player.soundStream);
    player.soundStream = -1;
    theoraAudioFree(sound.audio);
    sound.audio = nullptr;
    player.soundRate = 0;
}

// ---- pictures ----

void showFrame(int64_t k)
{
    // The decoder answers 1 only when it wrote a frame later than the last one written, so the
    // layer is marked only for a new picture.
    if (theoraVideoDecodeFrame(player.video, k) != 1 || !player.target)
        return;
    LayerRecord* r = layerOf(player.target);
    if (!r || !r->pictures.source.bytes)
        return;
    // The source picture, so a colour-processed copy is rebuilt from the new frame.
    PixelBuffer& to = r->pictures.source;
    // Only the overlap is copied: a smaller layer picture crops the frame, a larger one keeps its
    // old pixels outside it.
    int32_t w = to.width < player.frameWidth ? to.width : player.frameWidth;
    int32_t h = to.height < player.frameHeight ? to.height : player.frameHeight;
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(to.row(y), player.frame + size_t(y) * size_t(player.frameWidth), size_t(w) * 4);
    r->pictures.processedFrame = 0;
    markLayerWhole(*r);
    markLayer(player.target);
    layerRedrawRequested = 1;
}

void releaseAll()
{
    // Sound goes first because the audio reader reads player.bytes; the stream must stop before
    // those bytes are freed.
    closeSound();
    theoraVideoFree(player.video);
    player.video = nullptr;
    std::free(player.frame);
    player.frame = nullptr;
    player.frameWidth = player.frameHeight = 0;
    std::free(player.bytes);
    player.bytes = nullptr;
    player.size = 0;
    player.target = nullptr;
    player.totalFrames = 0;
}

}  // namespace

int movieStart(uint8_t* bytes, uint32_t size, ObjectNode* target)
{
    // Ending first frees the previous movie's bytes; the new ones are stored only afterwards, so
    // they are not freed with it.
    movieEnd();
    player.bytes = bytes;
    player.size = size;
    // On any failure below, releaseAll frees the bytes too, so the caller never frees them after
    // this call.
    if (frameSizeChange(nullptr, 1, 1) != 0) {
        releaseAll();
        return -1;
    }
    player.video = theoraVideoCreate();
    MovieFrameSink sink{nullptr, frameSizeChange, frameRow};
    // Load also answers 0 when no usable Theora stream exists; such a movie has 0 frames and ends
    // at the first advance.
    if (!player.video || theoraVideoLoad(player.video, bytes, size, sink) != 0) {
        releaseAll();
        return -1;
    }
    player.totalFrames = theoraVideoTotalFrames(player.video);
    uint32_t numerator = 0, denominator = 0;
    theoraVideoRate(player.video, numerator, denominator);
    if (player.totalFrames == 0)
        trace("movie: no Theora pictures; the movie ends at the next frame");
    else if (denominator == 0 || uint64_t(numerator) != uint64_t(denominator) * movieFramesPerSecond)
        trace("movie: the file says %u/%u pictures a second; it plays at 30", {numerator, denominator});
    openSound();
    player.target = target;
    player.startMillis = clockMillis();
    player.playing = true;
    mediaArea.playing = 1;
    // Frame 0 is now the last one written, so advances within the first 33 ms decode nothing; at
    // 34 ms the index becomes 1.
    showFrame(0);
    return 0;
}

void movieEnd()
{
    if (!player.playing && !player.bytes)
        return;
    releaseAll();
    player.playing = false;
    mediaArea.playing = 0;
}

void movieAdvance()
{
    if (!player.playing)
        return;
    uint32_t elapsed = clockMillis() - player.startMillis;
    // Example: 1000 ms gives frame 30, and 1234 ms gives 37020 / 1000 = 37.
    int64_t index = int64_t(elapsed) * movieFramesPerSecond / 1000;
    // After a late tick the decoder still feeds every packet up to index, but it converts only the
    // last one.
    if (index >= player.totalFrames) {
        movieEnd();
        return;
    }
    showFrame(index);
}

bool moviePlaying() { return player.playing; }

int64_t movieCurrentSample()
{
    if (!player.playing || player.soundRate == 0)
        return 0;
    // With a stream, the count is source frames consumed by pullSound at the track's own rate, not
    // output frames.
    if (player.soundStream >= 0)
        return sound.played.load(std::memory_order_relaxed);
    // No sound output: the track is silent and its position follows the movie clock.
    uint32_t elapsed = clockMillis() - player.startMillis;
    // Example: 2500 ms at 44100 Hz gives 110250.
    return int64_t(elapsed) * player.soundRate / 1000;
}

void movieForgetLayer(ObjectNode* node)
{
    if (node && node == player.target)
        player.target = nullptr;
}

int32_t movieFrameWidth() { return player.frameWidth; }
int32_t movieFrameHeight() { return player.frameHeight; }
