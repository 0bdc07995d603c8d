// Display geometry and the sizing rules of the main window.
#include "present/display_geometry.h"

#include <algorithm>
#include <cmath>

#include "present/present_settings.h"
#include "present/window_record.h"

DisplayGeometry displayGeometry;

void resetDisplayGeometry()
{
    // The buffer is freed before the struct is replaced; otherwise its memory would be lost when
    // the struct is overwritten.
    pixelBufferFree(displayGeometry.scaled);
    displayGeometry = DisplayGeometry{};
}

DrawSize computeDrawSize(int32_t w, int32_t h, int32_t dw, int32_t dh, int scaleMode, bool maximized, int32_t monitorWidth,
                         int32_t monitorHeight)
{
    DrawSize size;
    // Any non-positive size gives a 0 x 0 result with mode 0.
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0)
        return size;
    // The height of the picture fitted to the display width, and the width of the
    // picture fitted to the display height.
    double heightAtDisplayWidth = double(h) * dw / w;
    double widthAtDisplayHeight = double(w) * dh / h;
    // The results are truncated. For a 320 x 200 picture in an 800 x 800 display, byWidth is 800 x
    // 500 and byHeight is 1280 x 800. displayTaller is true because 800 > 500.
    DrawSize byWidth{dw, int32_t(heightAtDisplayWidth), scaleFitWidth};
    DrawSize byHeight{int32_t(widthAtDisplayHeight), dh, scaleFitHeight};
    bool displayTaller = dh > heightAtDisplayWidth;
    // A maximized window takes the fit-width rule whatever the mode. In the example above, fit
    // width gives 800 x 500 and fit height gives 1280 x 800.
    if (scaleMode == scaleFitWidth || maximized)
        size = displayTaller ? byWidth : byHeight;
    else if (scaleMode == scaleFitHeight)
        size = displayTaller ? byHeight : byWidth;  // the picture covers the display
    else if (scaleMode == scaleStretch)
        size = {dw, dh, scaleStretch};
    else
        size = {w, h, scaleNone};
    // Only fit height may exceed the monitor. For example, scaleNone with a 4000 x 3000 picture on
    // a 1920 x 1080 monitor becomes 960 x 540 and keeps its mode.
    if (scaleMode != scaleFitHeight && (size.width > monitorWidth || size.height > monitorHeight)) {
        size.width = monitorWidth / 2;
        size.height = monitorHeight / 2;
    }
    return size;
}

int updateDrawSize()
{
    DisplayGeometry& g = displayGeometry;
    const WindowRecord& main = windowRecords[0];
    DrawSize size = computeDrawSize(main.width, main.height, g.displayWidth, g.displayHeight, effectiveScaleMode(),
                                    g.maximized != 0, g.monitor.w, g.monitor.h);
    g.scaleModeInUse = size.mode;
    // A missing buffer also counts as a change, so a freed buffer is allocated again even at the
    // same size.
    bool changed = size.width != g.drawWidth || size.height != g.drawHeight || !g.scaled.bytes;
    g.drawWidth = size.width;
    g.drawHeight = size.height;
    if (!changed)
        return 0;
    // A zero draw size leaves no buffer and still reports success.
    if (size.width < 1 || size.height < 1) {
        pixelBufferFree(g.scaled);
        return 0;
    }
    return pixelBufferAllocate(g.scaled, size.width, size.height) == 0 ? 0 : -1;
}

int updateMonitor()
{
    DisplayGeometry& g = displayGeometry;
    // With no main window yet, display 0 is used.
    int index = windowRecords[0].window ? hostWindowDisplayIndex(windowRecords[0].window) : 0;
    HostRect bounds;
    // An unreadable display falls back to display 0. If that also fails, the fixed bounds below
    // are used.
    if (videoDisplayBounds(index, bounds) != 0) {
        index = 0;
        if (videoDisplayBounds(0, bounds) != 0)
            bounds = {0, 0, 1920, 1080};  // no monitor can be read: a common desktop
    }
    g.monitor = bounds;
    g.monitorIndex = index;
    return index;
}

double pictureAspect(int32_t width, int32_t height) { return height > 0 ? double(width) / height : 1.0; }

void keepAspectWhileSizing(EdgeRect& r, int edge, double ratio, int32_t borderWidth, int32_t borderHeight)
{
    // Adding 0.5 before truncating rounds the client height to nearest for positive values.
    double h = (r.right - r.left - borderWidth) / ratio + 0.5;  // client height that fits the width
    int32_t heightFromWidth = int32_t(h);
    int32_t l = r.bottom - r.top - borderHeight;                 // client height as proposed
    // A positive e means the proposed rectangle is too narrow for its height. With ratio 1.6, no
    // border and 0,0,800,600: heightFromWidth is 500, l is 600 and e is 160.
    int32_t e = borderWidth + int32_t(std::lround(ratio * l)) + r.left - r.right;  // width missing for that height
    switch (edge) {
    case sizingLeft:
    // In that example a left or right drag sets bottom to 500, while a top or bottom drag widens
    // right to 960.
    case sizingRight: r.bottom += heightFromWidth - l; break;
    case sizingTop:
    case sizingBottom: r.right += e; break;
    case sizingTopLeft:
        // At a corner, a window already wide enough (e <= 0) changes the vertical edge; otherwise
        // the horizontal edge is widened by e.
        if (e <= 0)
            r.top += l - heightFromWidth;
        else
            r.left -= e;
        break;
    case sizingTopRight:
        if (e <= 0)
            r.top += l - heightFromWidth;
        else
            r.right += e;
        break;
    case sizingBottomLeft:
        if (e > 0)
            r.left -= e;
        else
            r.bottom += heightFromWidth - l;
        break;
    case sizingBottomRight:
        if (e > 0)
            r.right += e;
        else
            r.bottom += heightFromWidth - l;
        break;
    default: break;
    }
}

int inferSizingEdge(const EdgeRect& before, const EdgeRect& after)
{
    bool leftMoved = after.left != before.left, rightMoved = after.right != before.right;
    bool topMoved = after.top != before.top, bottomMoved = after.bottom != before.bottom;
    // A side counts only if its opposite side stayed put, so a pure move, where both sides change,
    // gives 0.
    int horizontal = leftMoved && !rightMoved ? -1 : rightMoved && !leftMoved ? 1 : 0;
    int vertical = topMoved && !bottomMoved ? -1 : bottomMoved && !topMoved ? 1 : 0;
    if (horizontal == 0 && vertical == 0)
        return sizingBottomRight;
    if (vertical == 0)
        return horizontal < 0 ? sizingLeft : sizingRight;
    if (horizontal == 0)
        return vertical < 0 ? sizingTop : sizingBottom;
    if (vertical < 0)
        return horizontal < 0 ? sizingTopLeft : sizingTopRight;
    return horizontal < 0 ? sizingBottomLeft : sizingBottomRight;
}

TrackLimits trackSizeLimits(int32_t pictureWidth, int32_t pictureHeight, int32_t monitorWidth, int32_t monitorHeight,
                            int32_t borderWidth, int32_t borderHeight)
{
    double r = pictureAspect(pictureWidth, pictureHeight);
    // The largest picture at that ratio that fits the monitor: c x d.
    double d = monitorHeight;
    double c;
    // For 320 x 200 (r 1.6) on a 1920 x 1080 monitor, 1080 < 1200, so c is 1728 and d is 1080.
    if (d < monitorWidth / r) {
        c = d * r;
    } else {
        c = monitorWidth;
        d = monitorWidth / r;
    }
    // The minimum is a quarter of the smaller picture side: 50 for 320 x 200, so the minimum
    // client area is 80 x 50.
    int32_t g = std::min(pictureWidth, pictureHeight) / 4;
    double largest = std::min(c, d);
    TrackLimits t;
    t.minWidth = borderWidth + int32_t(r * g);
    t.minHeight = borderHeight + g;
    t.maxWidth = borderWidth + int32_t(r * largest);
    t.maxHeight = borderHeight + int32_t(largest);
    return t;
}

void aspectClientSize(int32_t pictureWidth, int32_t pictureHeight, int32_t clientWidth, int32_t clientHeight,
                      int32_t monitorWidth, int32_t monitorHeight, int32_t& width, int32_t& height)
{
    // The client size is first capped by the monitor. A non-positive result is returned unchanged.
    int32_t availableWidth = std::min(monitorWidth, clientWidth);
    int32_t availableHeight = std::min(monitorHeight, clientHeight);
    width = availableWidth;
    height = availableHeight;
    if (availableWidth <= 0 || availableHeight <= 0)
        return;
    double r = pictureAspect(pictureWidth, pictureHeight);
    // For a 320 x 200 picture, a 1000 x 500 client becomes 800 x 500 because 1.6 < 2.0, while an
    // 800 x 800 client becomes 800 x 500 by height.
    if (r < double(availableWidth) / availableHeight)
        width = int32_t(std::lround(r * availableHeight));
    else
        height = int32_t(std::lround(availableWidth / r));
}
