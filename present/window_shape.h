// The main window's shape cut from a layer's picture: row by row, left to right, each
// run of pixels that are not pure black (the alpha byte is not looked at) becomes one
// rectangle one pixel high. A shape needs fewer than 2,000 rectangles; a picture that
// breaks into more is refused and the window keeps the shape it had.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/video.h"

struct PixelBuffer;

constexpr int shapeRectangleLimit = 2000;  // refused at this many

// Fills rectangles with the picture's runs. 0, or -1 when the picture needs
// shapeRectangleLimit rectangles or more (rectangles are then incomplete).
int buildWindowShape(const PixelBuffer& picture, std::vector<HostRect>& rectangles);

// The window command's shape step: gives window 0 the shape of the picture. 0, or -1
// when the layer has no picture or the shape is refused (nothing changes).
int shapeMainWindow(const PixelBuffer* picture);
