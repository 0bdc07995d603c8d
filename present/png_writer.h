// Writing a picture as a PNG file (8-bit RGB, or RGBA with the alpha bytes).
#pragma once
#include <string>

#include "engine/pixel_buffer.h"

// Writes the picture to a host path. 0, or -1 when the file cannot be written.
int writePngFile(const std::string& hostPath, const PixelBuffer& picture, bool withAlpha);
