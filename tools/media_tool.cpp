// mvtool movie and mvtool framepack: a Theora movie, or a JPEG frame pack, from PNG
// frames (decoded by the runtime's own loader).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "graphics/picture.h"
#include "platform/hostfs.h"
#include "resource/file_request.h"
#include "tools/commands.h"
#include "tools/frame_pack_writer.h"
#include "tools/movie_encoder.h"

namespace {

// Frames and options may be mixed; the last plain argument is always the output.
constexpr const char* movieUsage =
    "usage: mvtool movie [--audio WAV] [--quality Q] FRAME.png... OUT.ogv\n"
    "\n"
    "Writes an Ogg Theora movie of the frames at 30 pictures a second (all frames the\n"
    "size of the first), with the sound of WAV (16-bit PCM) as its Vorbis track.\n"
    "\n"
    "  --audio WAV   the sound track\n"
    "  --quality Q   Theora quality 0-63 (default 48)\n";

constexpr const char* framePackUsage =
    "usage: mvtool framepack [--quality Q] [--values A,B,C] [--frame-pack-key HEX] FRAME.png... OUT\n"
    "\n"
    "Writes a JPEG frame pack of the frames. When any frame has transparent pixels,\n"
    "every frame gets an alpha part taken from its alpha channel.\n"
    "\n"
    "  --quality Q           JPEG quality 1-100 (default 90)\n"
    "  --values A,B,C        the three values scripts read back (default 0,0,0)\n"
    "  --frame-pack-key HEX  the title's frame-pack key, 32 hex digits\n";

// Same checks as strtol with the whole text consumed: "48" passes, "4a" and "" fail.
bool parseNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < low || v > high)
        return false;
    value = v;
    return true;
}

// Chooses the decoder from the file's extension and copies the result row by row through row(y),
// so out holds exactly width*height packed pixels.
int readPicture(const char* path, FramePackPicture& out)
{
    std::vector<uint8_t> bytes;
    if (hostReadFile(path, bytes) != 0) {
        std::fprintf(stderr, "mvtool: cannot read %s\n", path);
        return -1;
    }
    DecodedPicture picture;
    if (pictureDecode(bytes.data(), bytes.size(), fileTypeOfName(path), path, picture) != 0)
        return -1;
    out.width = picture.pixels.width;
    out.height = picture.pixels.height;
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    for (int32_t y = 0; y < out.height; ++y)
        std::memcpy(out.pixels.data() + size_t(y) * size_t(out.width), picture.pixels.row(y), size_t(out.width) * 4);
    decodedPictureFree(picture);
    return 0;
}

// 16-bit PCM from a RIFF WAVE file.
int readWave(const char* path, MovieSound& sound)
{
    std::vector<uint8_t> b;
    if (hostReadFile(path, b) != 0 || b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        std::fprintf(stderr, "mvtool movie: %s is not a WAVE file\n", path);
        return -1;
    }
    bool haveFormat = false;
    // Walks the RIFF chunks: a four-byte id, a u32 body size, the body, and a pad byte when the
    // size is odd.
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = readLe32(b.data() + at + 4);
        size_t body = at + 8;
        // A size reaching past the file end is cut to the bytes left, so a truncated data chunk
        // still yields what it holds.
        if (size > b.size() - body)
            size = uint32_t(b.size() - body);
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            // Format tag 1 is plain PCM, and offset 14 of the format body is the bits per sample.
            if (readLe16(b.data() + body) != 1 || readLe16(b.data() + body + 14) != 16) {
                std::fprintf(stderr, "mvtool movie: %s is not 16-bit PCM\n", path);
                return -1;
            }
            sound.channels = readLe16(b.data() + body + 2);
            sound.rate = readLe32(b.data() + body + 4);
            // Only 1 or 2 channels count as a format; otherwise any data chunk is skipped and the
            // loop ends in the error below.
            haveFormat = sound.channels >= 1 && sound.channels <= 2;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFormat) {
            // Interleaved samples, two bytes each: a 4410-byte data chunk gives 2205 samples, and
            // an odd last byte is dropped.
            sound.samples.resize(size / 2);
            for (size_t i = 0; i < sound.samples.size(); ++i)
                sound.samples[i] = int16_t(readLe16(b.data() + body + i * 2));
            return 0;
        }
        // e.g. a chunk of size 15 whose body starts at 20 is followed by the next chunk at 36.
        at = body + size + (size & 1);
    }
    std::fprintf(stderr, "mvtool movie: %s has no 16-bit PCM data\n", path);
    return -1;
}

// Status 1 when the file cannot be written.
int writeOutput(const char* tool, const char* path, const std::vector<uint8_t>& bytes)
{
    if (hostWriteFile(path, bytes.data(), bytes.size()) != 0) {
        std::fprintf(stderr, "mvtool %s: cannot write %s\n", tool, path);
        return 1;
    }
    return 0;
}

}  // namespace

int toolMovie(int argc, char** argv)
{
    MovieEncodeOptions options;
    const char* audio = nullptr;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long v = 0;
        if (a == "--help") {
            std::fputs(movieUsage, stdout);
            return 0;
        } else if (a == "--audio" && i + 1 < argc) {
            audio = argv[++i];
        } else if (a == "--quality" && i + 1 < argc && parseNumber(argv[i + 1], 0, 63, v)) {
            options.quality = int(v);
            ++i;
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "mvtool movie: bad option %s\n\n%s", a.c_str(), movieUsage);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    // At least one frame and the output name are needed.
    if (files.size() < 2) {
        std::fputs(movieUsage, stderr);
        return 2;
    }
    std::vector<std::vector<uint32_t>> frames;
    // Every plain argument but the last is a frame; the first frame fixes the movie size and the
    // others must match it.
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        FramePackPicture p;
        if (readPicture(files[i], p) != 0)
            return 1;
        if (i == 0) {
            options.width = p.width;
            options.height = p.height;
        } else if (p.width != options.width || p.height != options.height) {
            std::fprintf(stderr, "mvtool movie: %s is not the size of the first frame\n", files[i]);
            return 1;
        }
        // The pixels are moved into the frame list; the size lives in options.
        frames.push_back(std::move(p.pixels));
    }
    MovieSound sound;
    if (audio && readWave(audio, sound) != 0)
        return 1;
    std::vector<uint8_t> out;
    std::string error;
    // The sound is passed only when --audio was given.
    if (encodeMovie(options, frames, audio ? &sound : nullptr, out, error) != 0) {
        std::fprintf(stderr, "mvtool movie: %s\n", error.c_str());
        return 1;
    }
    return writeOutput("movie", files.back(), out);
}

int toolFramePack(int argc, char** argv)
{
    FramePackWriteOptions options;
    std::vector<const char*> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long v = 0;
        if (a == "--help") {
            std::fputs(framePackUsage, stdout);
            return 0;
        } else if (a == "--quality" && i + 1 < argc && parseNumber(argv[i + 1], 1, 100, v)) {
            options.quality = int(v);
            ++i;
        } else if (a == "--values" && i + 1 < argc) {
            // Values are parsed as long within the int32 range, so the casts below keep them
            // unchanged.
            long values[3];
            std::string text = argv[++i];
            // c2 is npos unless there are at least two commas; e.g. "1,-2,3" gives 1, -2 and 3,
            // while a third comma stays in the last field and fails its parse.
            size_t c1 = text.find(','), c2 = c1 == std::string::npos ? c1 : text.find(',', c1 + 1);
            if (c2 == std::string::npos || !parseNumber(text.substr(0, c1).c_str(), INT32_MIN, INT32_MAX, values[0]) ||
                !parseNumber(text.substr(c1 + 1, c2 - c1 - 1).c_str(), INT32_MIN, INT32_MAX, values[1]) ||
                !parseNumber(text.substr(c2 + 1).c_str(), INT32_MIN, INT32_MAX, values[2])) {
                std::fprintf(stderr, "mvtool framepack: --values takes A,B,C\n");
                return 2;
            }
            options.valueA = int32_t(values[0]);
            options.valueB = int32_t(values[1]);
            options.valueC = int32_t(values[2]);
        } else if (a == "--frame-pack-key" && i + 1 < argc) {
            // A key that does not parse ends the command with status 2.
            if (parseFramePackKey(argv[++i], options.key) != 0) {
                std::fprintf(stderr, "mvtool framepack: --frame-pack-key takes 32 hex digits\n");
                return 2;
            }
        } else if (a.rfind("--", 0) == 0) {
            std::fprintf(stderr, "mvtool framepack: bad option %s\n\n%s", a.c_str(), framePackUsage);
            return 2;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (files.size() < 2) {
        std::fputs(framePackUsage, stderr);
        return 2;
    }
    // Pictures are read into their own slots, one per frame argument.
    std::vector<FramePackPicture> pictures(files.size() - 1);
    for (size_t i = 0; i + 1 < files.size(); ++i) {
        if (readPicture(files[i], pictures[i]) != 0)
            return 1;
        // One pixel with alpha below 0xFF in any frame turns alpha on, and then every frame gets
        // an alpha part.
        for (uint32_t p : pictures[i].pixels)
            options.alpha = options.alpha || (p >> 24) != 0xFF;
    }
    std::vector<uint8_t> out;
    std::string error;
    if (writeFramePack(pictures, options, out, error) != 0) {
        std::fprintf(stderr, "mvtool framepack: %s\n", error.c_str());
        return 1;
    }
    // The file is written only after the whole pack has been built.
    return writeOutput("framepack", files.back(), out);
}
