// Golden frames: a composed picture is compared byte for byte with a PNG stored under
// tests/golden/. On a mismatch the expected, actual and difference pictures are
// written beside the test (NAME.expected.png, NAME.actual.png, NAME.diff.png) and the
// first differing pixel is named. With MOVANE_UPDATE_GOLDEN=1 in the environment a
// missing or different golden file is (re)written from the actual picture instead.
#pragma once
#include <string>

#include "engine/pixel_buffer.h"

// Writes a picture as 8-bit RGBA PNG. Returns 0 or -1.
int writePicturePng(const std::string& path, const PixelBuffer& picture);
// Reads an 8-bit RGBA or RGB PNG into picture (allocated here). Returns 0 or -1.
int readPicturePng(const std::string& path, PixelBuffer& picture);

// Empty when the picture equals tests/golden/NAME.png, else what differs.
std::string compareWithGolden(const std::string& name, const PixelBuffer& actual);
