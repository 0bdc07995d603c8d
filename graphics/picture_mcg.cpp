// The .mcg reader. The two parts write disjoint byte ranges of the picture, so with
// two or more workers in the pool each part is decoded by a worker of its own (jobs
// 1000 to 1003, one per method) while the loading thread waits; with one worker the
// loading thread decodes them in order. Either way a failing part is reported the
// same way, after both are done.
#include <zlib.h>

#include "graphics/mcg_format.h"
#include "graphics/picture_decoders.h"
#include "present/worker_pool.h"
#include "resource/block_compression.h"

namespace {

// One part: its payload and the picture bytes it decodes to.
struct McgPart {
    int32_t method;
    const uint8_t* src;
    uint32_t srcSize;
    uint8_t* dst;
    uint32_t dstSize;
    bool settle;    // settle the part's transparent pixels after decoding it
    int status;     // out: 0 or -1
};

int decodeWebpPart(const McgPart& part)
{
    int32_t w = 0, h = 0;
    if (webpImageSize(part.src, part.srcSize, w, h) != 0)
        return -1;
    // Each part is a picture of its own size; it must fit the part's byte range.
    if (uint64_t(w) * 4 * uint64_t(h) > part.dstSize)
        return -1;
    return webpImageDecode(part.src, part.srcSize, part.dst, part.dstSize, w * 4);
}

void decodeBytes(McgPart& part)
{
    switch (part.method) {
    case mcgStored:
        std::memcpy(part.dst, part.src, part.dstSize);
        return;
    case mcgZlib: {
        uLongf length = part.dstSize;
        if (uncompress(part.dst, &length, part.src, part.srcSize) != Z_OK)
            part.status = -1;
        return;
    }
    case mcgBlock: {
        uint32_t length = part.dstSize;
        if (blockUncompress(part.src, part.srcSize, part.dst, &length) != 0)
            part.status = -1;
        return;
    }
    case mcgWebp:
        part.status = decodeWebpPart(part);
        return;
    default:
        return;  // another method leaves the picture as allocated
    }
}

// Decodes one part and, while its bytes are still in cache, settles its pixels.
void decodePart(McgPart& part)
{
    part.status = 0;
    if (part.dstSize == 0)
        return;
    decodeBytes(part);
    if (part.status == 0 && part.settle)
        settleTransparentPixels(reinterpret_cast<uint32_t*>(part.dst), part.dstSize / 4);
}

// The job's argument block: the parts, each written only by the worker that has it.
struct McgPartsJob {
    McgPart* parts;
};

// One band of job 1000 + method: a worker's part, or both parts in order (the second
// not tried once the first failed) when the loading thread runs them.
void runMcgPartJob(const JobRecord& r)
{
    McgPart* parts = static_cast<const McgPartsJob*>(r.arguments)->parts;
    for (int32_t i = r.firstRow; i < r.endRow && i < 2; ++i) {
        if (i > r.firstRow && parts[i - 1].status != 0)
            return;
        decodePart(parts[i]);
    }
}

int fileCheckError()
{
    pictureShowBox("File Check Error.");
    return pictureFailedReported;
}

}  // namespace

int decodeMcgPicture(PictureJob& job, DecodedPicture& out)
{
    const uint8_t* data = job.data;
    if (job.size < 4 || std::memcmp(data, mcgMagic, 4) != 0)
        return fileCheckError();
    if (job.size < mcgHeaderSize)
        return fileCheckError();
    int32_t width = readLeI32(data + mcgOffsetWidth);
    int32_t height = readLeI32(data + mcgOffsetHeight);
    if (pictureCheckSize(width, height, job.name) != 0)
        return pictureFailedReported;
    int32_t method = readLeI32(data + mcgOffsetMethod);
    uint32_t u1 = readLe32(data + mcgOffsetDecoded1), c1 = readLe32(data + mcgOffsetStored1);
    uint32_t u2 = readLe32(data + mcgOffsetDecoded2), c2 = readLe32(data + mcgOffsetStored2);
    uint64_t pictureBytes = uint64_t(width) * 4 * uint64_t(height);
    uint64_t payload = job.size - mcgHeaderSize;

    // Stored pictures are one straight copy, whatever the part sizes say; it is split
    // at the middle row for the workers.
    if (method == mcgStored) {
        if (payload < pictureBytes)
            return fileCheckError();
        u1 = uint32_t(width) * 4 * uint32_t((height + 1) / 2);
        u2 = uint32_t(pictureBytes) - u1;
        c1 = u1;
        c2 = u2;
    } else if (method >= mcgZlib && method <= mcgWebp) {
        // The parts must tile the picture and lie inside the file.
        if (uint64_t(u1) + u2 != pictureBytes || uint64_t(c1) + c2 > payload)
            return fileCheckError();
        if (method == mcgWebp && !webpLibraryPresent) {
            pictureShowBox("WebP の読込に対応していません。");
            return pictureFailedReported;
        }
    }

    if (pictureAllocate(out, width, height) != 0)
        return pictureFailedReported;
    out.hasAlpha = 1;

    // The parts settle their own pixels when they split the picture between pixels;
    // otherwise the loader settles the whole picture afterwards.
    bool known = method >= mcgStored && method <= mcgWebp;
    bool settleInParts = known && u1 % 4 == 0;
    const uint8_t* payloadStart = data + mcgHeaderSize;
    McgPart parts[2] = {
        {method, payloadStart, c1, out.pixels.bytes, u1, settleInParts, 0},
        {method, payloadStart + c1, c2, out.pixels.bytes + u1, u2, settleInParts, 0},
    };
    if (known && workerCount() >= 2) {
        // A part no worker ran counts as failed, never as decoded.
        parts[0].status = parts[1].status = -1;
        McgPartsJob job{parts};
        dispatchJobParts(jobMcgPart + method, &job, 2);
    } else {
        decodePart(parts[0]);
        if (parts[0].status == 0)
            decodePart(parts[1]);
    }

    if (parts[0].status != 0 || parts[1].status != 0) {
        // The block compressor's two failures share one text.
        bool first = parts[0].status != 0 || method == mcgBlock;
        pictureShowBox(first ? "Uncompress Status Error 1." : "Uncompress Status Error 2.");
        decodedPictureFree(out);
        return pictureFailedReported;
    }
    job.settled = settleInParts;
    return 0;
}

void registerPictureJobs()
{
    for (int32_t method = mcgStored; method <= mcgWebp; ++method)
        setJobRunner(jobMcgPart + method, runMcgPartJob);
}
