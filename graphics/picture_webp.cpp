// WebP pictures through libwebp, the build's optional WebP library. A build without
// it keeps the reader but answers every WebP picture with the "not supported" box.
#include "graphics/picture_decoders.h"

#if MOVANE_HAVE_WEBP
#include <webp/decode.h>
#endif

#if MOVANE_HAVE_WEBP
bool webpLibraryPresent = true;
#else
bool webpLibraryPresent = false;
#endif

int webpImageSize(const uint8_t* src, size_t srcSize, int32_t& w, int32_t& h)
{
#if MOVANE_HAVE_WEBP
    int iw = 0, ih = 0;
    if (!webpLibraryPresent || !WebPGetInfo(src, srcSize, &iw, &ih))
        return -1;
    w = iw;
    h = ih;
    return 0;
#else
    return -1;
#endif
}

int webpImageDecode(const uint8_t* src, size_t srcSize, uint8_t* dst, size_t dstSize, int32_t stride)
{
#if MOVANE_HAVE_WEBP
    if (!webpLibraryPresent)
        return -1;
    // libwebp checks that stride x height fits dstSize before writing.
    return WebPDecodeBGRAInto(src, srcSize, dst, dstSize, stride) ? 0 : -1;
#else
    return -1;
#endif
}

int decodeWebpPicture(PictureJob& job, DecodedPicture& out)
{
    if (!webpLibraryPresent) {
        pictureShowBox("WebP の読込に対応していません。");
        return pictureFailedReported;
    }
    if (job.size < 12 || std::memcmp(job.data, "RIFF", 4) != 0 || std::memcmp(job.data + 8, "WEBP", 4) != 0) {
        pictureShowBox("File Check Error.");
        return pictureFailedReported;
    }
    int32_t w = 0, h = 0;
    if (webpImageSize(job.data, job.size, w, h) != 0) {
        pictureShowBox("File Check Error.");
        return pictureFailedReported;
    }
    // Checked before the allocation rather than after the decode.
    if (pictureCheckSize(w, h, job.name) != 0)
        return pictureFailedReported;
    if (pictureAllocate(out, w, h) != 0)
        return pictureFailedReported;
    out.hasAlpha = 1;
    size_t pictureBytes = size_t(w) * 4 * size_t(h);
    if (webpImageDecode(job.data, job.size, out.pixels.bytes, pictureBytes, w * 4) != 0) {
        pictureShowBox("File Check Error.");
        decodedPictureFree(out);
        return pictureFailedReported;
    }
#if MOVANE_HAVE_WEBP
    WebPBitstreamFeatures features;
    job.settled = WebPGetFeatures(job.data, job.size, &features) == VP8_STATUS_OK && !features.has_alpha;
#endif
    return 0;
}
