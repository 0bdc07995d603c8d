// Saving a layer's picture as a file: 32-bit BMP, PNG (compression 0-9), JPEG
// (quality 1-100) or WebP (quality 0-100, 101 lossless). Every file is written whole
// to a temporary file and renamed over the target.
#pragma once
#include <string>
#include <vector>

#include "engine/pixel_buffer.h"

enum class PictureFormat { bmp, png, jpeg, webp };

struct PictureFormatInfo {
    const char* extension;
    int minimum, maximum, defaultQuality;
};
const PictureFormatInfo& pictureFormatInfo(PictureFormat f);

// Encodes into bytes. 0, or -1 when the encoder failed.
int encodeBmp(const PixelBuffer& p, std::vector<uint8_t>& out);
int encodePng(const PixelBuffer& p, int level, std::vector<uint8_t>& out);
int encodeJpeg(const PixelBuffer& p, int quality, std::vector<uint8_t>& out);
int encodeWebp(const PixelBuffer& p, int quality, std::vector<uint8_t>& out);

// Saves to a host path with the format's messages on failure ("File Create Error.",
// "[SavePNG] File Create Error.\r\n\r\n%s", "[SaveWEBP] File Create Error.\r\n\r\n%s",
// "エンコードエラー."). quality is clamped to the format's range; hasQuality false takes
// its default. scriptPath names the file in the PNG and WebP messages.
int savePicture(const PixelBuffer& p, PictureFormat f, bool hasQuality, int quality, const std::string& hostPath,
                const char* scriptPath);
