// The picture operations of the drawing command, as free functions over pixel
// buffers, so that tests and the fuzz target reach them without the script machine.
// The command (cmd_draw.cpp) picks the pictures, the rectangle and the destination;
// these routines only compute pixels. Rectangles are inclusive, in the picture's own
// coordinates; samples outside a picture read as transparent black.
#pragma once
#include <cstdint>

#include "engine/pixel_buffer.h"
#include "graphics/compositor.h"

// ---- pictures ----
// Allocates out at the rectangle's size and copies the rectangle of from into it
// (pixels outside from become 0). 0, or a negative value after a report.
int copyRectangle(const PixelBuffer& from, const PixelRect& rect, PixelBuffer& out);

// ---- filters, in place on a picture of the rectangle's size ----
void filterBrightness(PixelBuffer& p, int32_t level);  // 0..256, 128 neutral
void filterThreshold(PixelBuffer& p, int32_t level);   // 0..256
void filterNegative(PixelBuffer& p);
void filterSepia(PixelBuffer& p);
void filterFlip(PixelBuffer& p);    // rows in reverse order
void filterMirror(PixelBuffer& p);  // each row reversed
// Box blur along rows and/or columns with window 2n + 1 (n below 1 counts as 1),
// shortened at the edges; averages round down. Bytes whose bit is set in byteMask
// (bit k = byte k of the pixel: blue, green, red, alpha) are blurred, the others keep
// the picture's value. Both directions: rows first, then columns (two roundings).
int filterBoxBlur(PixelBuffer& p, int32_t n, bool rows, bool columns, uint32_t byteMask);
// Weighted blur: weight 512 for |d| <= n / 4, halved for every further step, over
// 2n + 1 pixels, divided by the sum of the weights used; rows, then columns.
int filterWeightedBlur(PixelBuffer& p, int32_t n, uint32_t byteMask);
// Soft shadow: colour bytes 0, alpha the weighted blur of the alpha.
int filterSoftShadow(PixelBuffer& p, int32_t n);
// Shadow blur: with hasAlpha the alpha is box-blurred both ways and the colour bytes
// become 0; without, the colour bytes are blurred and the alpha stays.
int filterShadowBlur(PixelBuffer& p, int32_t n, bool hasAlpha);
// Mosaic in n x n blocks whose edges pass through (floor(w / 2), floor(h / 2)).
void filterMosaic(PixelBuffer& p, int32_t n);
// Shuffle: level / 2 passes permuting the colour bytes of 2 x 2 blocks by one of the
// 24 permutations that nextRandom() % 24 picks; the grid moves one pixel per pass.
void filterShuffle(PixelBuffer& p, int64_t level, uint32_t (*nextRandom)());
// Waves: out takes from in (same size) at shifted columns (horizontal), rows
// (vertical) or both; amplitude a, phase b in degrees.
void filterWave(const PixelBuffer& in, PixelBuffer& out, int64_t amplitude, int64_t phase, bool horizontal, bool vertical);
// Swirl of strength e (tenths of a degree at the centre). 0, or -1 without memory
// for the distance table.
int filterSwirl(const PixelBuffer& in, PixelBuffer& out, int64_t strength);
void fillPixels(PixelBuffer& p, uint32_t value);
void setAlphaBytes(PixelBuffer& p, uint8_t alpha);
// Alpha ramp between columns L and S (see docs/drawing.md).
void filterAlphaRamp(PixelBuffer& p, int64_t first, int64_t second);

// ---- scaling: rect in hundredths of a pixel of src, into out (already sized) ----
enum class ScaleMethod { nearest, bilinear, bicubic, bilinearParallel, lanczos };
// 0, or -1 after a reported allocation failure. workers: bilinearParallel runs on
// the worker pool (job 41) when true, as one band on this thread otherwise.
int scaleRectangle(const PixelBuffer& src, const PixelRect& fine, PixelBuffer& out, ScaleMethod method, bool workers = true);
// Registers job 41 with the worker pool (start-up; tests).
void registerDrawingJobs();

// ---- rotation ----
// Turns src by degrees into out (same size as src). form 1, 2 (nearest) or 3
// (bilinear); any other form writes nothing. newBuffer: out was just allocated (the
// pixels a form leaves alone are then 0 already).
void rotatePicture(const PixelBuffer& src, PixelBuffer& out, int64_t degrees, int form);

// ---- pastes ----
// The source picture drawn onto dest at (x, y), clipped to dest.
void pasteOver(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, int32_t opacity);
void pasteOverFolded(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, int32_t opacity, int32_t destOpacity);
// One pixel of each paste (tests compare them with the formulas).
uint32_t pastePixel(uint32_t s, uint32_t d, int32_t opacity);
uint32_t pastePixelFolded(uint32_t s, uint32_t d, int32_t opacity, int32_t destOpacity);
// Cross-fade: within rect (source coordinates), out at the same place becomes
// s + floor((t - s) x w / 256); only where src, second and out all have the pixel.
void crossFade(const PixelBuffer& src, const PixelBuffer& second, PixelBuffer& out, const PixelRect& rect, int32_t weight);
// 39 (equal: 0, else source) and 40 (equal: source, else 0) at (x, y) of dest.
void compareCopy(const PixelBuffer& src, PixelBuffer& dest, int64_t x, int64_t y, bool keepEqual);
// The box of the pixels whose alpha exceeds threshold, cut on the edges whose bits
// are set (8 top, 4 bottom, 2 left, 1 right); false when no pixel exceeds it.
bool opaqueBounds(const PixelBuffer& p, int64_t threshold, int64_t edges, PixelRect& box);
// The canvas with margins: out (already sized) filled with 0x00808080 and src copied at
// (left, top), clipped.
void placeOnCanvas(const PixelBuffer& src, PixelBuffer& out, int64_t left, int64_t top);
