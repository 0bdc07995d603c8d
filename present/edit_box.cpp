// The edit box over window 0's picture.
#include "present/edit_box.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "platform/clipboard.h"
#include "platform/font.h"
#include "platform/text_input.h"
#include "platform/textconv.h"
#include "present/edit_field.h"
#include "present/present_steps.h"
#include "present/window_record.h"

namespace {
constexpr int32_t boxFontPixels = 14;
constexpr size_t boxCharLimit = 256;
constexpr int32_t vkV = 0x56;

// Only one box exists. drawn, drawnArea and under together describe the pixels last painted into
// the picture, so that restoreUnder can put them back.
struct EditBox {
    bool open = false;
    bool focused = false;
    EditArea area;
    EditField field;
    // What the box covers in the picture, kept up to date with each compose.
    PixelBuffer under;
    // The clipped area of the last draw, in picture coordinates; under has exactly its width and
    // height.
    EditArea drawnArea;
    // True only from a successful draw in updateEditBox until the next restoreUnder.
    bool drawn = false;
};

EditBox box;
HostFont* boxFont = nullptr;
// Set after the first open attempt, so a font that fails to open is not retried each frame;
// drawing then shows the well and caret without text.
bool boxFontTried = false;

HostFont* font()
{
    if (!boxFontTried) {
        boxFontTried = true;
        boxFont = hostFontOpen("IPAPGothic", boxFontPixels);
    }
    return boxFont;
}

ShownPicture* windowPicture()
{
    // Only window 0 counts, and only while its state is 1 (open).
    ShownPicture* shown = windowExists[0] == 1 ? windowRecords[0].shownLayerSet : nullptr;
    // A picture without a pixel buffer or bytes is treated as absent, so callers may dereference
    // shown->pixels directly.
    return shown && shown->pixels && shown->pixels->bytes ? shown : nullptr;
}

EditArea clipped(const EditArea& a, const PixelBuffer& p)
{
    // Intersects the area with the picture; a box wholly outside gives right <= left or bottom <=
    // top, which updateEditBox checks. Example: {-5, 10, 50, 30} on a 40 x 20 picture gives {0,
    // 10, 40, 20}.
    return {std::max(a.left, 0), std::max(a.top, 0), std::min(a.right, p.width), std::min(a.bottom, p.height)};
}

void copyRows(PixelBuffer& to, const EditArea& toArea, const PixelBuffer& from, const EditArea& fromArea,
              const EditArea& part)
{
    // Each buffer is addressed relative to its own area's top-left corner, 4 bytes a pixel; part
    // must lie inside both areas.
    for (int32_t y = part.top; y < part.bottom; ++y)
        std::memcpy(to.row(y - toArea.top) + (part.left - toArea.left),
                    from.row(y - fromArea.top) + (part.left - fromArea.left), size_t(part.right - part.left) * 4);
}

// Puts back what the box covered.
void restoreUnder()
{
    if (!box.drawn)
        return;
    // Cleared first, so a second call does nothing even when the picture has gone.
    box.drawn = false;
    ShownPicture* shown = windowPicture();
    const EditArea& a = box.drawnArea;
    // The picture may have shrunk or disappeared since the draw; the saved pixels are then dropped
    // rather than written outside it, and under is freed either way.
    if (shown && box.under.bytes && a.right <= shown->pixels->width && a.bottom <= shown->pixels->height) {
        // under holds the area's rows from its own (0, 0).
        for (int32_t y = a.top; y < a.bottom; ++y)
            std::memcpy(shown->pixels->row(y) + a.left, box.under.row(y - a.top), size_t(a.right - a.left) * 4);
        // The rectangle passed here is inclusive, hence the - 1 on right and bottom.
        pictureMarkChanged(*shown, a.left, a.top, a.right - 1, a.bottom - 1);
    }
    pixelBufferFree(box.under);
}

void setFocus(bool on)
{
    // Focus can never be on while the box is closed.
    on = on && box.open;
    if (box.focused == on)
        return;
    box.focused = on;
    // Host text input is switched only when the focus actually changes.
    hostTextInputEnable(on);
    if (on)
        hostTextInputArea(box.area.left, box.area.top, box.area.right - box.area.left, box.area.bottom - box.area.top);
}
}  // namespace

void editBoxOpen(const std::string& text, int32_t x, int32_t y, int32_t width, int32_t height)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    // The focus flag is carried over from the previous box without calling setFocus, so host text
    // input stays as it was.
    bool hadFocus = box.focused;
    restoreUnder();
    box.open = true;
    // A negative width or height gives an empty area, which updateEditBox never draws.
    box.area = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    box.field = EditField{};
    box.field.maxChars = boxCharLimit;
    editFieldSet(box.field, text);
    box.focused = hadFocus;
}

void editBoxClose()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    setFocus(false);
    box.open = false;
    box.field = EditField{};
}

bool editBoxIsOpen() { return box.open; }

void releaseEditBox()
{
    editBoxClose();
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    // At shutdown the covered pixels are not put back, only freed.
    box.drawn = false;
    pixelBufferFree(box.under);
    hostFontClose(boxFont);
    boxFont = nullptr;
    // Reset so that a later font() call opens the font again.
    boxFontTried = false;
}

void editBoxSetText(const std::string& text)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (box.open)
        editFieldSet(box.field, text);
}

std::string editBoxText(size_t maxChars)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    // A scratch field cuts the text to maxChars on a character boundary (0 means no limit) without
    // changing the box.
    EditField copy;
    copy.maxChars = maxChars;
    editFieldSet(copy, box.field.text);
    return copy.text;
}

void editBoxFocus(bool on)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    setFocus(on);
}

bool editBoxHasFocus() { return box.focused; }

void editBoxTyped(const char* utf8)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (box.open && box.focused)
        editFieldType(box.field, utf8);
}

void editBoxKey(int32_t virtualKey, bool control)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (!box.open || !box.focused)
        return;
    // Control+V pastes the clipboard through the typing path, so control characters are dropped
    // and the character limit applies; a failed clipboard read is ignored.
    if (control && virtualKey == vkV) {
        std::string pasted;
        if (clipboardGetText(pasted) == 0)
            editFieldType(box.field, pasted.c_str());
        return;
    }
    // Other keys go to the field; keys it does not handle change nothing.
    editFieldKey(box.field, virtualKey);
}

void editBoxPointerDown(int32_t x, int32_t y)
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    if (!box.open)
        return;
    const EditArea& a = box.area;
    // A press inside the box (right and bottom exclusive) takes the focus; anywhere else gives it
    // up.
    setFocus(x >= a.left && x < a.right && y >= a.top && y < a.bottom);
}

void updateEditBox()
{
    std::lock_guard<std::recursive_mutex> hold(engineLock);
    ShownPicture* shown = windowPicture();
    // When closed or without a picture, only the earlier drawing is removed.
    if (!box.open || !shown) {
        restoreUnder();
        return;
    }
    PixelBuffer& picture = *shown->pixels;
    EditArea a = clipped(box.area, picture);
    if (a.right <= a.left || a.bottom <= a.top) {
        restoreUnder();
        return;
    }
    bool sameArea = box.drawn && std::memcmp(&a, &box.drawnArea, sizeof a) == 0 && box.under.bytes;
    if (!sameArea) {
        restoreUnder();
        // If allocation fails nothing is drawn this frame and drawn stays false.
        if (pixelBufferAllocate(box.under, a.right - a.left, a.bottom - a.top) != 0)
            return;
        // Saves the picture's pixels under the new area before the box paints over them.
        copyRows(box.under, a, picture, {0, 0, picture.width, picture.height}, a);
    } else if (pictureHasPresentRect(*shown)) {
        // What composing redrew this frame under the box is the new background.
        EditArea fresh{int32_t(std::max<int64_t>(shown->presentLeft, a.left)),
                       int32_t(std::max<int64_t>(shown->presentTop, a.top)),
                       int32_t(std::min<int64_t>(shown->presentRight + 1, a.right)),
                       int32_t(std::min<int64_t>(shown->presentBottom + 1, a.bottom))};
        // Example: a redrawn rectangle of 0..99 inclusive against a = {50, 10, 150, 30} gives
        // fresh = {50, 10, 100, 30}; the 64-bit arithmetic keeps the + 1 from overflowing.
        if (fresh.right > fresh.left && fresh.bottom > fresh.top)
            copyRows(box.under, a, picture, {0, 0, picture.width, picture.height}, fresh);
    }
    // The unclipped area is passed so the text keeps its position and scroll; the fills inside
    // drawEditField clip to the picture.
    drawEditField(picture, box.area, box.field, font(), box.focused);
    box.drawnArea = a;
    box.drawn = true;
    // Marks the drawn area as changed so the presenter shows it.
    pictureMarkChanged(*shown, a.left, a.top, a.right - 1, a.bottom - 1);
}
