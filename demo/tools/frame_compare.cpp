// Compares a frame written by movane --screenshot with its golden picture, with a
// stated tolerance: a pixel counts as different when any colour byte differs by more
// than MAXDELTA, and the frames match while at most MAXPIXELS pixels differ. On a
// mismatch a difference picture (differing pixels red over a dimmed golden frame) is
// written beside the actual frame, so the change can be seen.
//
//   demo_frame_compare GOLDEN.png ACTUAL.png [MAXDELTA [MAXPIXELS]]
// Exit status: 0 match, 1 mismatch or unreadable picture, 2 wrong usage.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/tools/canvas.h"
#include "graphics/picture.h"
#include "present/png_writer.h"
#include "resource/file_request.h"

namespace {
bool readWholeFile(const char* path, std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool loadPng(const char* path, DecodedPicture& out)
{
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, bytes) || pictureDecode(bytes.data(), bytes.size(), fileTypePng, "", out) != 0) {
        std::fprintf(stderr, "frame compare: cannot read %s\n", path);
        return false;
    }
    return true;
}

// Frees the decoded pictures on every way out.
struct PicturePair {
    DecodedPicture golden, actual;
    ~PicturePair()
    {
        decodedPictureFree(golden);
        decodedPictureFree(actual);
    }
};

int channelDelta(Colour a, Colour b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: demo_frame_compare GOLDEN.png ACTUAL.png [MAXDELTA [MAXPIXELS]]\n");
        return 2;
    }
    int maxDelta = argc > 3 ? std::atoi(argv[3]) : 2;
    long maxPixels = argc > 4 ? std::atol(argv[4]) : 0;
    PicturePair pair;
    if (!loadPng(argv[1], pair.golden) || !loadPng(argv[2], pair.actual))
        return 1;
    const PixelBuffer& g = pair.golden.pixels;
    const PixelBuffer& a = pair.actual.pixels;
    if (g.width != a.width || g.height != a.height) {
        std::fprintf(stderr, "frame compare: %s is %dx%d, golden %s is %dx%d\n", argv[2], a.width, a.height, argv[1],
                     g.width, g.height);
        return 1;
    }
    PixelBuffer diff;
    if (pixelBufferAllocate(diff, g.width, g.height) != 0)
        return 1;
    long differing = 0;
    int worst = 0;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            Colour want = getPixel(g, x, y);
            int delta = channelDelta(want, getPixel(a, x, y));
            worst = std::max(worst, delta);
            bool bad = delta > maxDelta;
            differing += bad;
            putPixel(diff, x, y, bad ? Colour{255, 0, 0} : Colour{want.r / 3, want.g / 3, want.b / 3});
        }
    int status = 0;
    if (differing > maxPixels) {
        std::string diffPath = std::string(argv[2]) + ".diff.png";
        writePngFile(diffPath, diff, false);
        std::fprintf(stderr, "frame compare: %s differs from %s in %ld pixels (largest byte difference %d); see %s\n",
                     argv[2], argv[1], differing, worst, diffPath.c_str());
        status = 1;
    }
    pixelBufferFree(diff);
    return status;
}
