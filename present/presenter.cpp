// The compose and present steps and the 1:1 or scaled transfer into screen images.
#include "present/presenter.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "present/display_geometry.h"
#include "present/frame_pacing.h"
#include "present/present_settings.h"
#include "present/scalers.h"
#include "present/screenshot.h"
#include "platform/window.h"

// Both hooks start null; while they stay null, composeWindow skips the GPU step and the
// composition, so pictures are taken as already composed.
ShownSetComposer shownSetComposer = nullptr;
GpuFrameRenderer gpuFrameRenderer = nullptr;

namespace {

// True only when the window exists (its windowExists entry is 1) and is visible, and its shown
// layer set is visible with pixel bytes of positive width and height. Every compose, present and
// repaint step checks this first.
bool showsPicture(const WindowRecord& w)
{
    const ShownPicture* set = w.shownLayerSet;
    // A grouping layer set (no size) has no picture to show.
    return windowExists[w.number] == 1 && w.visible && set && set->visible && set->pixels && set->pixels->bytes &&
           set->pixels->width > 0 && set->pixels->height > 0;
}

// Window 0's client size is the display size, which in full screen is the chosen full-screen size.
// Every other window uses its own recorded width and height.
void clientSizeOf(const WindowRecord& w, int32_t& width, int32_t& height)
{
    if (w.number == 0) {
        width = displayGeometry.displayWidth;
        height = displayGeometry.displayHeight;
    } else {
        width = w.width;
        height = w.height;
    }
}

// Grows the pending upload rectangle to the bounding box of itself and the new rectangle. An empty
// new rectangle is ignored, and an empty pending one is simply replaced. Example: pending
// {10,10,20,20} plus {0,5,10,10} gives right 30 and bottom 30, so {0,5,30,25}.
void addPending(WindowRecord& w, int32_t x, int32_t y, int32_t width, int32_t height)
{
    HostRect& p = w.pendingUpload;
    if (width <= 0 || height <= 0)
        return;
    if (p.w <= 0 || p.h <= 0) {
        p = {x, y, width, height};
        return;
    }
    int32_t right = std::max(p.x + p.w, x + width), bottom = std::max(p.y + p.h, y + height);
    p.x = std::min(p.x, x);
    p.y = std::min(p.y, y);
    p.w = right - p.x;
    p.h = bottom - p.y;
}

// Copies a rectangle of source (inclusive corners) to (dx, dy) of the screen image,
// clipped to both.
void transfer(WindowRecord& w, const PixelBuffer& source, int64_t left, int64_t top, int64_t right, int64_t bottom,
              int64_t dx, int64_t dy)
{
    PixelBuffer& screen = w.screen;
    // Clip the inclusive corners to the source picture, whose last column is width - 1.
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, source.width - 1);
    bottom = std::min<int64_t>(bottom, source.height - 1);
    // Clip against the screen image, moving the source corner with the destination.
    if (dx < 0) {
        // Example: dx = -3 with left 0 skips three source columns, so left becomes 3 and copying
        // starts at screen column 0.
        left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        top -= dy;
        dy = 0;
    }
    // Keeps the last written column at or before screen.width - 1; the source span cannot exceed
    // the room from dx to the right edge.
    right = std::min<int64_t>(right, left + (screen.width - 1 - dx));
    bottom = std::min<int64_t>(bottom, top + (screen.height - 1 - dy));
    // Nothing is left after clipping, which includes a destination lying wholly off the screen
    // image.
    if (left > right || top > bottom)
        return;
    auto width = int32_t(right - left + 1);
    for (int64_t y = top; y <= bottom; ++y)
        std::memcpy(screen.row(int32_t(dy + y - top)) + dx, source.row(int32_t(y)) + left, size_t(width) * 4);
    // Only the clipped destination rectangle is marked for upload to the host canvas.
    addPending(w, int32_t(dx), int32_t(dy), width, int32_t(bottom - top + 1));
}

void transferWhole(WindowRecord& w, const PixelBuffer& source, int64_t dx, int64_t dy)
{
    transfer(w, source, 0, 0, source.width - 1, source.height - 1, dx, dy);
}

// Scales the whole picture into the scaled frame buffer: bilinear or nearest pixel.
bool scalePicture(const PixelBuffer& picture, bool bilinear)
{
    // The target is the display geometry's shared scaled frame buffer, and its size sets the
    // output size. Without its bytes nothing is scaled, and false makes the caller skip the
    // transfer.
    PixelBuffer& scaled = displayGeometry.scaled;
    if (!scaled.bytes)
        return false;
    // Script-thread mode scales on its own thread; otherwise the rows go to the workers.
    int bands = scriptThreadMode ? 1 : scaleOnWorkers;
    int r = bilinear ? scaleBilinear(picture, scaled, presentSettings.sharpening != 0, bands)
                     : scaleNearest(picture, scaled, bands);
    // Only a scaler result of 0 counts; -1 for an empty buffer leaves the screen image as it was.
    return r == 0;
}

// The transfer of a window's picture into its screen image: the changed rectangle,
// or with whole set the entire picture.
void gdiPresent(WindowRecord& w, bool whole)
{
    // A stop request, or a picture that cannot be shown, leaves the screen image untouched.
    if (stopFlag.load() || !showsPicture(w))
        return;
    ShownPicture& set = *w.shownLayerSet;
    const PixelBuffer& picture = *set.pixels;
    int64_t left = 0, top = 0, right = picture.width - 1, bottom = picture.height - 1;
    if (!whole) {
        // Without a present rectangle nothing changed, so a partial present has nothing to copy.
        if (!pictureHasPresentRect(set))
            return;
        // Intersect the present rectangle with the picture; an empty intersection ends the
        // present.
        left = std::max<int64_t>(set.presentLeft, 0);
        top = std::max<int64_t>(set.presentTop, 0);
        right = std::min<int64_t>(set.presentRight, right);
        bottom = std::min<int64_t>(set.presentBottom, bottom);
        if (left > right || top > bottom)
            return;
    }
    DisplayGeometry& g = displayGeometry;
    // A zero draw size for the main window leaves no area to draw into.
    if (w.number == 0 && (g.drawWidth <= 0 || g.drawHeight <= 0))
        return;
    // The screen image must exist at the client size before anything is copied into it.
    if (prepareScreenImage(w) != 0)
        return;

    int mode = effectiveScaleMode();
    bool smoothing = presentSettings.smoothing != 0;
    if (w.number == 0 && (g.fullScreen || g.maximized)) {
        // Centres the drawn area in the display: a display 1920 wide with a draw width of 1600
        // gives an offset of 160.
        g.pictureOffsetX = (g.displayWidth - g.drawWidth) / 2;
        g.pictureOffsetY = (g.displayHeight - g.drawHeight) / 2;
        bool sameSize = g.drawWidth == picture.width && g.drawHeight == picture.height;
        // A maximized window is always scaled bilinearly. Full screen is scaled bilinearly only
        // when smoothing is on and a scale mode is set.
        if ((smoothing && mode != scaleNone) || g.maximized) {
            if (scalePicture(picture, true))
                transferWhole(w, g.scaled, g.pictureOffsetX, g.pictureOffsetY);
        } else if (!sameSize) {
            // Nearest pixel, as a stretched transfer that deletes scan lines draws.
            if (scalePicture(picture, false))
                transferWhole(w, g.scaled, g.pictureOffsetX, g.pictureOffsetY);
        } else {
            // Same size without smoothing: only the changed rectangle is copied, shifted by the
            // centring offset.
            transfer(w, picture, left, top, right, bottom, g.pictureOffsetX + left, g.pictureOffsetY + top);
        }
        return;
    }
    // A windowed main window draws from the top-left corner. When its draw size differs from the
    // picture, the whole scaled frame is copied.
    if (w.number == 0) {
        g.pictureOffsetX = 0;
        g.pictureOffsetY = 0;
        if (g.drawWidth != picture.width || g.drawHeight != picture.height) {
            if (scalePicture(picture, smoothing))
                transferWhole(w, g.scaled, g.pictureOffsetX + set.x, g.pictureOffsetY + set.y);
            return;
        }
    }
    // Sub windows, and a main window at picture size, copy the changed rectangle at the layer
    // set's position.
    transfer(w, picture, left, top, right, bottom, set.x + left, set.y + top);
}

void paintBlack(WindowRecord& w)
{
    if (!w.screen.bytes)
        return;
    // Zeroes every pixel of the screen image and marks the whole image for upload.
    std::memset(w.screen.bytes, 0, size_t(w.screen.width) * 4 * size_t(w.screen.height));
    addPending(w, 0, 0, w.screen.width, w.screen.height);
}

void flushWindow(WindowRecord& w, bool showAlways)
{
    HostRect& p = w.pendingUpload;
    // Read before the reset below, so the canvas is shown only after an upload or when showAlways
    // asks for it.
    bool pending = p.w > 0 && p.h > 0;
    if (w.window && w.screen.bytes && pending) {
        // Passes the first pixel of the pending rectangle and the full row stride in bytes, so the
        // host reads just that sub-rectangle.
        const uint32_t* first = w.screen.row(p.y) + p.x;
        hostWindowUploadCanvas(w.window, first, w.screen.width * 4, p);
    }
    // Cleared even without a host window, so headless runs do not keep growing the rectangle.
    p = HostRect{};
    if (w.window && (pending || showAlways))
        hostWindowShowCanvas(w.window);
}

}  // namespace

int prepareScreenImage(WindowRecord& w)
{
    int32_t width = 0, height = 0;
    clientSizeOf(w, width, height);
    if (width < 1 || height < 1)
        return -1;
    // A screen image of the right size is kept with its contents; only a size change allocates
    // again.
    if (w.screen.bytes && w.screen.width == width && w.screen.height == height)
        return 0;
    if (pixelBufferAllocate(w.screen, width, height) != 0)
        return -1;
    // The host canvas is resized to match before any upload at the new size.
    if (w.window)
        hostWindowSetCanvasSize(w.window, width, height);
    // A new image is marked pending as a whole, so the next flush uploads the entire canvas.
    addPending(w, 0, 0, width, height);
    return 0;
}

int composeWindow(WindowRecord& w)
{
    if (!showsPicture(w))
        return stopFlag.load();
    // Set for every window that can show its picture, before the GPU and dirty checks.
    w.composed = 1;
    ShownPicture& set = *w.shownLayerSet;
    // Only window 0 goes to the GPU renderer; a result of 1 skips the CPU composition this frame.
    if (w.number == 0 && gpuFrameRenderer && gpuFrameRenderer(set) == 1)
        return stopFlag.load();
    if (!set.dirty)
        return stopFlag.load();
    // A compositor failure returns -1, which ends the frame loop whatever the stop flag says.
    if (shownSetComposer && shownSetComposer(set) != 0)
        return -1;
    return stopFlag.load();
}

int presentWindow(WindowRecord& w)
{
    if (windowExists[w.number] != 1)
        return stopFlag.load();
    // Without a picture to show, the screen image is painted black once, guarded by needsClear,
    // after a picture was last presented.
    if (!showsPicture(w)) {
        if (w.needsClear) {
            w.needsClear = 0;
            paintBlack(w);
        }
    } else if (w.shownLayerSet->dirty) {
        // Records that the screen now holds a picture, so a later frame without one clears it.
        w.needsClear = 1;
        gdiPresent(w, false);
    }
    // In script-thread mode the main thread uploads later through flushPresentedWindows; here only
    // the screen image is filled.
    if (!scriptThreadMode)
        flushWindow(w, false);
    return stopFlag.load();
}

void repaintWindow(WindowRecord& w)
{
    if (windowExists[w.number] != 1)
        return;
    // In script-thread mode the picture belongs to the script thread: show what is there.
    if (!scriptThreadMode) {
        // Draws the whole picture, ignoring the present rectangle. A window with nothing to show
        // still gets a screen image at its client size.
        if (showsPicture(w))
            gdiPresent(w, true);
        else
            prepareScreenImage(w);
    }
    // showAlways shows the canvas even when nothing was pending.
    flushWindow(w, true);
}

int composeAllWindows()
{
    // Stops at the first nonzero result, so the windows after it are not composed this frame.
    for (WindowRecord& w : windowRecords) {
        int r = composeWindow(w);
        if (r != 0)
            return r;
    }
    return 0;
}

int presentAllWindows()
{
    for (WindowRecord& w : windowRecords) {
        int r = presentWindow(w);
        if (r != 0)
            return r;
    }
    return 0;
}

void finishPresentedFrame()
{
    // Change state is cleared only after every window was presented, so gdiPresent still saw each
    // present rectangle.
    countPresentedFrame();
    for (WindowRecord& w : windowRecords) {
        if (w.shownLayerSet)
            pictureClearChange(*w.shownLayerSet);
        // The bound layer is cleared only when it differs from the shown set, so no picture is
        // cleared twice.
        if (w.boundLayer && w.boundLayer != w.shownLayerSet)
            pictureClearChange(*w.boundLayer);
    }
    // Screenshots read window 0's screen image, which now holds this frame.
    writeDueScreenshots();
}

void flushPresentedWindows()
{
    for (WindowRecord& w : windowRecords)
        if (windowExists[w.number] == 1)
            flushWindow(w, false);
}
