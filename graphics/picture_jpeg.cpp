// JPEG pictures through libjpeg (libjpeg-turbo, API 62), read from the file's bytes
// in memory. The library writes blue, green, red, 255 straight into the picture rows
// (its own vectorised colour conversion), for colour and grey files alike.
//
// libjpeg reports errors through error_exit, which longjmps back to readJpeg: the
// decompressor lives in the JpegRead record (reached through a pointer), and readJpeg
// holds no object with a destructor.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "graphics/picture_decoders.h"

#ifndef JCS_ALPHA_EXTENSIONS
#error "the JPEG reader needs libjpeg-turbo's BGRA output (JCS_EXT_BGRA)"
#endif

namespace {

// A file with more scans than this is refused: each scan of a progressive file
// passes over the whole picture, so a small hostile file could otherwise keep the
// decoder busy for minutes.
constexpr int jpegScanLimit = 500;

struct JpegRead {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    jmp_buf jump;
    int created;
    int reported;  // the failure was reported already (size, memory)
    const uint8_t* data;
    size_t size;
    const char* name;
    DecodedPicture* out;
};

JpegRead* jpegReadOf(j_common_ptr c)
{
    // cinfo is the first member of JpegRead.
    return reinterpret_cast<JpegRead*>(c);
}

void jpegErrorExit(j_common_ptr c)
{
    std::longjmp(jpegReadOf(c)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

void jpegProgress(j_common_ptr c)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    if (d->input_scan_number > jpegScanLimit)
        std::longjmp(jpegReadOf(c)->jump, 1);
}

int readJpeg(JpegRead* r)
{
    if (setjmp(r->jump))
        return -1;
    jpeg_create_decompress(&r->cinfo);
    r->created = 1;
    r->progress.progress_monitor = jpegProgress;
    r->cinfo.progress = &r->progress;
    // When the bytes run out the source supplies an end marker, so a truncated file
    // ends (with the missing rows grey) instead of reading on.
    jpeg_mem_src(&r->cinfo, r->data, static_cast<unsigned long>(r->size));
    jpeg_read_header(&r->cinfo, TRUE);
    if (pictureCheckSize(r->cinfo.image_width, r->cinfo.image_height, r->name) != 0) {
        r->reported = 1;
        return -1;
    }
    r->cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&r->cinfo);
    int32_t width = int32_t(r->cinfo.output_width), height = int32_t(r->cinfo.output_height);
    if (pictureCheckSize(width, height, r->name) != 0 || pictureAllocate(*r->out, width, height) != 0) {
        r->reported = 1;
        return -1;
    }
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(r->out->pixels.row(int32_t(r->cinfo.output_scanline)));
        if (jpeg_read_scanlines(&r->cinfo, &row, 1) != 1)
            return -1;
    }
    jpeg_finish_decompress(&r->cinfo);
    return 0;
}

}  // namespace

int decodeJpegPicture(PictureJob& job, DecodedPicture& out)
{
    JpegRead read{};
    read.cinfo.err = jpeg_std_error(&read.errors);
    read.errors.error_exit = jpegErrorExit;
    read.errors.output_message = jpegQuiet;
    read.data = job.data;
    read.size = job.size;
    read.name = job.name;
    read.out = &out;
    int result = readJpeg(&read);
    if (read.created)
        jpeg_destroy_decompress(&read.cinfo);
    if (result != 0) {
        decodedPictureFree(out);
        return read.reported ? pictureFailedReported : pictureFailedQuiet;
    }
    job.settled = true;  // hasAlpha stays 0 and every alpha byte is 255
    return 0;
}
