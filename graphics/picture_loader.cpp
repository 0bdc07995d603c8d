// The picture loader: resolves a picture name, loads the file's bytes and runs the
// reader of the file's type code. Readers that fail without a report of their own
// (JPEG, GIF, a broken PNG) are reported here, once.
#include <cstdlib>
#include <iterator>

#include "engine/message_box.h"
#include "engine/report.h"
#include "graphics/picture.h"
#include "graphics/picture_decoders.h"

namespace {

int notAPicture(PictureJob& job, DecodedPicture&)
{
    reportAt(100030, 1, {job.name});
    return pictureFailedReported;
}

int refusePsd(PictureJob& job, DecodedPicture&)
{
    reportAt(100220, 1, {job.name});
    return pictureFailedReported;
}

// .psb files are E-mote data, not pictures: the layer gets a 2 x 2 placeholder, and
// while the GPU renderer is active the data goes to a new E-mote player.
int handOffEmote(PictureJob& job, DecodedPicture& out)
{
    if (pictureAllocate(out, 2, 2) != 0)
        return pictureFailedReported;
    out.emote = 1;
    if (!job.emote)
        return 0;
    if (job.emote->createPlayer(job.emote->context, job.data, uint32_t(job.size)) != 0) {
        showMessageBox(nullptr, "E-mote 読込に失敗しました. = %s", {job.name});
        decodedPictureFree(out);
        return pictureFailedReported;
    }
    return 0;
}

struct PictureReader {
    int (*decode)(PictureJob&, DecodedPicture&);
    int quietFailure;  // the number reported for a failure the reader did not report
};

// By file type code: 0 other, 1 BMP, 2 PNG, 3 JPEG, 4 GIF, 5 WAVE, 6 Ogg, 7 PSD,
// 8 .mcg, 9 PSB, 10 WebP. A broken file without a number of its own is reported as
// a file that could not be read (104010).
constexpr PictureReader picturesByType[] = {
    {notAPicture, 0},
    {decodeBmpPicture, 104010},
    {decodePngPicture, 104010},
    {decodeJpegPicture, 100210},
    {decodeGifPicture, 100215},
    {notAPicture, 0},
    {notAPicture, 0},
    {refusePsd, 0},
    {decodeMcgPicture, 104010},
    {handOffEmote, 0},
    {decodeWebpPicture, 104010},
};
static_assert(std::size(picturesByType) == fileTypeWebp + 1);

}  // namespace

int pictureCheckSize(int64_t width, int64_t height, const char* name)
{
    if (width >= 1 && height >= 1 && width <= pictureMaxSide && height <= pictureMaxSide)
        return 0;
    reportAt(100091, 1, {name});
    return pictureFailedReported;
}

int pictureAllocate(DecodedPicture& out, int32_t width, int32_t height)
{
    return pixelBufferAllocate(out.pixels, width, height, true) == 0 ? 0 : pictureFailedReported;
}

void pictureShowBox(const char* text)
{
    showMessageBox(nullptr, "%s", {text});
}

void decodedPictureFree(DecodedPicture& picture)
{
    pixelBufferFree(picture.pixels);
}

int makeBlankPicture(DecodedPicture& out)
{
    out.hasAlpha = 0;
    out.emote = 0;
    return pictureAllocate(out, 1, 1) == 0 ? 0 : -1;
}

int pictureDecode(const uint8_t* data, size_t size, uint8_t type, const char* nameForMessages,
                  DecodedPicture& out, const PictureEmoteSink* emote)
{
    decodedPictureFree(out);
    out.hasAlpha = 0;
    out.emote = 0;
    PictureJob job{data, size, nameForMessages ? nameForMessages : "", emote};
    const PictureReader& reader = picturesByType[type < std::size(picturesByType) ? size_t(type) : size_t(fileTypeOther)];
    int result = reader.decode(job, out);
    if (result == pictureFailedQuiet)
        reportAt(reader.quietFailure, 1, {job.name});
    if (result != 0) {
        decodedPictureFree(out);
        return -1;
    }
    if (!job.settled)
        settleTransparentPixels(reinterpret_cast<uint32_t*>(out.pixels.bytes),
                                size_t(out.pixels.width) * size_t(out.pixels.height));
    return 0;
}

int pictureLoad(FileRequest& request, const char* nameForMessages, DecodedPicture& out,
                const PictureEmoteSink* emote)
{
    decodedPictureFree(out);
    out.hasAlpha = 0;
    if (loadFile(request, nameForMessages) != 0)
        return -1;
    int result = pictureDecode(request.data, request.size, request.type, nameForMessages, out, emote);
    std::free(request.data);
    request.data = nullptr;
    return result;
}

int pictureLoadByName(const char* name, DecodedPicture& out, const PictureEmoteSink* emote)
{
    FileRequest request;
    char resolved[261];
    int found = resolveMediaName(request, resolved, sizeof resolved, name, 0);
    if (found < 0)
        return -1;
    if (found == 1)
        return makeBlankPicture(out);
    // Loose files are read by the name they were found under.
    return pictureLoad(request, resolved, out, emote);
}
