/*
 * Converts between window 0's client coordinates and picture coordinates, and fills inputState
 * once per frame. It picks the active window, reads the key bytes and sets each window's pointer
 * and outside flags. When no window is active, every state byte is cleared and the pointer fields
 * are left as they were.
 */
#include "input/input_sampling.h"

#include "input/input_state.h"
#include "platform/input_host.h"
#include "platform/window.h"
#include "present/display_geometry.h"
#include "present/window_record.h"

namespace {

// Integer scaling that truncates toward zero, e.g. 150 * 640 / 1280 = 75; a `from` of 0 or less
// returns the value unscaled.
int64_t scaled(int64_t value, int32_t to, int32_t from) { return from > 0 ? value * to / from : value; }

void clearAllStates()
{
    for (uint8_t& b : inputState.stateBytes)
        b = 0;
}

// The pointer relative to window `to` when the model knows it relative to `from`.
bool pointerInWindow(const WindowRecord& to, int32_t& x, int32_t& y)
{
    uint32_t id = 0;
    if (!hostInputPointerAt(id, x, y))
        return true;  // never moved: the client origin of every window
    uint32_t toId = hostWindowId(to.window);
    if (id == toId)
        return true;
    const WindowRecord* from = windowRecordOfHost(id);
    if (!from)
        return false;
    int32_t fx = 0, fy = 0, tx = 0, ty = 0;
    hostWindowPosition(from->window, fx, fy);
    hostWindowPosition(to.window, tx, ty);
    x += fx - tx;
    y += fy - ty;
    return true;
}

}  // namespace

// Example with offset 40, picture width 640 and draw width 1280: clientX 140 gives (140 - 40) *
// 640 / 1280 = 50, the margin becomes 20, and x is outside the window below -20 or at 660 and
// above.
PointerSample mapPointerToPicture(const PictureMapping& m, int32_t clientX, int32_t clientY)
{
    PointerSample s;
    int64_t x = int64_t(clientX) - m.offsetX, y = int64_t(clientY) - m.offsetY;
    int64_t marginX = m.offsetX, marginY = m.offsetY;
    if (m.drawWidth > 0 && m.drawHeight > 0) {
        x = scaled(x, m.pictureWidth, m.drawWidth);
        y = scaled(y, m.pictureHeight, m.drawHeight);
        marginX = scaled(marginX, m.pictureWidth, m.drawWidth);
        marginY = scaled(marginY, m.pictureHeight, m.drawHeight);
    }
    // Left of the picture, -0.5 truncates to 0: a point left of the offset is outside.
    bool leftOrAbove = int64_t(clientX) < m.offsetX || int64_t(clientY) < m.offsetY;
    // A point is outside the window only when it is also outside the picture.
    if (leftOrAbove || x >= m.pictureWidth || y >= m.pictureHeight) {
        s.outsidePicture = 1;
        if (x < -marginX || y < -marginY || x >= m.pictureWidth + marginX || y >= m.pictureHeight + marginY ||
            (int64_t(clientX) < 0 || int64_t(clientY) < 0))
            s.outsideWindow = 1;
    }
    // Clamps the 64-bit result to the int32_t range.
    s.x = int32_t(x < INT32_MIN ? INT32_MIN : x > INT32_MAX ? INT32_MAX : x);
    s.y = int32_t(y < INT32_MIN ? INT32_MIN : y > INT32_MAX ? INT32_MAX : y);
    return s;
}

// Example with offset 40 and the picture drawn at double size: picture x 50 becomes 50 * 1280 /
// 640 + 40 = 140.
void mapPictureToClient(const PictureMapping& m, int32_t x, int32_t y, int32_t& clientX, int32_t& clientY)
{
    int64_t cx = x, cy = y;
    if (m.drawWidth > 0 && m.drawHeight > 0) {
        cx = scaled(cx, m.drawWidth, m.pictureWidth);
        cy = scaled(cy, m.drawHeight, m.pictureHeight);
    }
    cx += m.offsetX;
    cy += m.offsetY;
    clientX = int32_t(cx < INT32_MIN ? INT32_MIN : cx > INT32_MAX ? INT32_MAX : cx);
    clientY = int32_t(cy < INT32_MIN ? INT32_MIN : cy > INT32_MAX ? INT32_MAX : cy);
}

PictureMapping mainPictureMapping()
{
    const DisplayGeometry& g = displayGeometry;
    const WindowRecord& main = windowRecords[0];
    // The picture size is window 0's width and height.
    return {g.pictureOffsetX, g.pictureOffsetY, main.width, main.height, g.drawWidth, g.drawHeight};
}

void sampleInputState()
{
    InputState& s = inputState;
    s.activeWindow = -1;
    // Only the first existing window whose active flag is set, in window order, is used.
    for (int w = 0; w < windowCount; ++w)
        if (windowExists[w] == 1 && windowRecords[w].active) {
            s.activeWindow = w;
            break;
        }
    if (s.activeWindow < 0) {
        clearAllStates();
        return;
    }
    hostInputReadKeys(s.stateBytes);
    for (int w = 0; w < windowCount; ++w) {
        const WindowRecord& r = windowRecords[w];
        int32_t x = 0, y = 0;
        // Windows that do not exist, or whose pointer cannot be placed, read (0,0) and count as
        // outside both.
        if (windowExists[w] != 1 || !pointerInWindow(r, x, y)) {
            s.mouseX[w] = s.mouseY[w] = 0;
            s.outsidePicture[w] = s.outsideWindow[w] = 1;
            continue;
        }
        // Sub windows show their picture unscaled at the client origin.
        PictureMapping m = w == 0 ? mainPictureMapping() : PictureMapping{0, 0, r.width, r.height, 0, 0};
        PointerSample p = mapPointerToPicture(m, x, y);
        s.mouseX[w] = p.x;
        s.mouseY[w] = p.y;
        s.outsidePicture[w] = p.outsidePicture;
        s.outsideWindow[w] = p.outsideWindow;
    }
}
