// The engine-drawn input and edit dialogs.
#include "present/text_dialog.h"

#include <algorithm>
#include <cstring>

#include "engine/engine_state.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/event_pump.h"
#include "platform/font.h"
#include "platform/text_input.h"
#include "platform/textconv.h"
#include "platform/window.h"
#include "present/edit_box.h"
#include "present/edit_field.h"
#include "present/menu_draw.h"
#include "present/menu_popup_run.h"
#include "present/presenter.h"
#include "present/window_record.h"

namespace {
// Each pass of the modal loop draws, presents and then sleeps this long before draining input, so
// input is taken at most about a hundred times a second.
constexpr uint32_t loopPauseMillis = 10;
// Virtual key codes compared with DialogInput::key; both the Return key and the separator-enter
// code answer OK.
constexpr int32_t vkReturn = 0x0D, vkEscape = 0x1B, vkV = 0x56, vkSeparatorEnter = 0x6C;
// The caption colour also frames the default button, which marks OK as the one Enter chooses.
constexpr uint32_t colourPanel = 0xF0F0F0, colourPanelFrame = 0x6E6E6E, colourCaption = 0x0078D7,
                   colourCaptionText = 0xFFFFFF, colourText = 0x000000, colourButton = 0xE1E1E1,
                   colourButtonFrame = 0xADADAD;
constexpr int32_t panelWidth = 360, captionHeight = 22, lineHeight = 20, fieldHeight = 22, buttonWidth = 80,
                  buttonHeight = 24, margin = 10;

// All areas are in picture coordinates; cancel stays default-constructed when the dialog has no
// Cancel button, and feed never tests it then.
struct DialogLayout {
    EditArea panel, caption, message, field, ok, cancel;
};

// Width is min(360, max(picture width - 8, 120)), so a 640-wide picture gets 360 and a 200-wide
// one 192, while a picture under 120 wide gets a panel wider than itself with a negative left
// edge. Height is fixed at 22+10+20+4+22+10+24+10 = 122; for 640 x 480 the panel is {140, 179,
// 500, 301}. Only top is clamped at 0. Buttons are right-aligned: Cancel at the right margin, OK
// 88 pixels to its left.
DialogLayout layOut(const PixelBuffer& p, bool withCancel)
{
    DialogLayout l;
    int32_t width = std::min(panelWidth, std::max(p.width - 8, 120));
    int32_t height = captionHeight + margin + lineHeight + 4 + fieldHeight + margin + buttonHeight + margin;
    int32_t left = (p.width - width) / 2, top = std::max(0, (p.height - height) / 2);
    l.panel = {left, top, left + width, top + height};
    l.caption = {left, top, left + width, top + captionHeight};
    int32_t y = top + captionHeight + margin;
    l.message = {left + margin, y, left + width - margin, y + lineHeight};
    y += lineHeight + 4;
    l.field = {left + margin, y, left + width - margin, y + fieldHeight};
    y += fieldHeight + margin;
    int32_t right = left + width - margin;
    if (withCancel) {
        l.cancel = {right - buttonWidth, y, right, y + buttonHeight};
        right -= buttonWidth + 8;
    }
    l.ok = {right - buttonWidth, y, right, y + buttonHeight};
    return l;
}

// Half-open test: a point on the right or bottom edge is outside.
bool inside(const EditArea& a, int32_t x, int32_t y) { return x >= a.left && x < a.right && y >= a.top && y < a.bottom; }

// Without a font the label width counts as 0 and the line height as 12, so the label starts at the
// button's centre instead of being centred. The label is converted to UTF-8 only for measuring;
// drawAreaText gets it as given.
void button(PixelBuffer& p, const EditArea& a, const std::string& label, HostFont* f, bool isDefault)
{
    fillArea(p, a, colourButton);
    frameArea(p, a, isDefault ? colourCaption : colourButtonFrame);
    int32_t width = f ? hostFontTextWidth(f, sjisToUtf8Lossy(label).c_str()) : 0;
    int32_t lh = f ? hostFontLineHeight(f) : 12;
    drawAreaText(p, a, a.left + (a.right - a.left - width) / 2, a.top + (a.bottom - a.top - lh) / 2, label, colourText, f);
}

// The whole panel is repainted on every pass, so text removed from the field needs no separate
// erase.
void drawDialog(PixelBuffer& p, const DialogLayout& l, const TextDialogRequest& r, EditField& field, HostFont* f)
{
    fillArea(p, l.panel, colourPanel);
    frameArea(p, l.panel, colourPanelFrame);
    fillArea(p, l.caption, colourCaption);
    int32_t lh = f ? hostFontLineHeight(f) : 12;
    drawAreaText(p, l.caption, l.caption.left + 6, l.caption.top + (captionHeight - lh) / 2, r.caption,
                 colourCaptionText, f);
    drawAreaText(p, l.message, l.message.left, l.message.top + (lineHeight - lh) / 2, r.message, colourText, f);
    drawEditField(p, l.field, field, f, true);
    button(p, l.ok, "OK", f, true);
    if (r.withCancel)
        button(p, l.cancel, "キャンセル", f, false);
}

enum class Answer { open, ok, cancel };

// Handles one input event and says whether it answered the dialog. Escape without a Cancel button
// is not an answer and goes to editFieldKey like any other key. Ctrl+V never reaches the field as
// a key, and pastes only when clipboardGetText returns 0. A press counts only for window 0 (or an
// event with window id 0), is mapped from client to picture coordinates, and a press outside both
// buttons does nothing.
Answer feed(const DialogInput& in, const DialogLayout& l, const TextDialogRequest& r, EditField& field,
            const WindowRecord& w)
{
    switch (in.kind) {
    case DialogInputKind::text: editFieldType(field, in.text.c_str()); break;
    case DialogInputKind::key:
        if (in.key == vkReturn || in.key == vkSeparatorEnter)
            return Answer::ok;
        if (in.key == vkEscape && r.withCancel)
            return Answer::cancel;
        if (in.control && in.key == vkV) {
            std::string pasted;
            if (clipboardGetText(pasted) == 0)
                editFieldType(field, pasted.c_str());
            break;
        }
        editFieldKey(field, in.key);
        break;
    case DialogInputKind::pointerDown: {
        if (in.windowId != 0 && in.windowId != hostWindowId(w.window))
            break;
        int32_t x = in.x, y = in.y;
        windowClientToPicture(w, x, y);
        if (inside(l.ok, x, y))
            return Answer::ok;
        if (r.withCancel && inside(l.cancel, x, y))
            return Answer::cancel;
        break;
    }
    }
    return Answer::open;
}
}  // namespace

bool textDialogAvailable() { return menuWindowReady(); }

// Saves the pixels under the panel, runs the loop, then puts them back, so the dialog leaves no
// trace on the picture.
int runTextDialog(const TextDialogRequest& request, std::string& text)
{
    if (!textDialogAvailable())
        return -1;
    WindowRecord& w = windowRecords[0];
    ShownPicture& shown = *w.shownLayerSet;
    PixelBuffer& picture = *shown.pixels;
    DialogLayout l = layOut(picture, request.withCancel);
    // The panel is clipped to the picture because its left edge can be negative and its bottom can
    // pass a picture lower than 122 pixels.
    EditArea area{std::max(l.panel.left, 0), std::max(l.panel.top, 0), std::min(l.panel.right, picture.width),
                  std::min(l.panel.bottom, picture.height)};
    PixelBuffer saved;
    // An empty clipped area or a failed allocation returns -1 before anything is drawn or text is
    // touched.
    if (area.right <= area.left || area.bottom <= area.top ||
        pixelBufferAllocate(saved, area.right - area.left, area.bottom - area.top) != 0)
        return -1;
    for (int32_t y = area.top; y < area.bottom; ++y)
        std::memcpy(saved.row(y - area.top), picture.row(y) + area.left, size_t(area.right - area.left) * 4);

    EditField field;
    // The limits are set before the initial text goes in, so editFieldSet already sees them.
    field.maxBytes = request.maxBytes;
    field.maxChars = request.maxChars;
    editFieldSet(field, request.initial);
    HostFont* f = menuFont();
    hostTextInputEnable(true);
    hostTextInputArea(l.field.left, l.field.top, l.field.right - l.field.left, l.field.bottom - l.field.top);
    Answer answer = Answer::open;
    while (answer == Answer::open) {
        drawDialog(picture, l, request, field, f);
        // Only the panel's rectangle is marked, so presenting does not need the rest of the
        // picture; the mark is cleared right after so it does not carry into the next frame.
        pictureMarkChanged(shown, area.left, area.top, area.right - 1, area.bottom - 1);
        presentWindow(w);
        pictureClearChange(shown);
        clockSleepMillis(loopPauseMillis);
        DialogInput in;
        // Dialog input is drained first and stops at the first answer; later events stay queued.
        while (answer == Answer::open && hostTakeDialogInput(in))
            answer = feed(in, l, request, field, w);
        // Everything else goes through the ordinary pump: the window keeps being handled.
        while (answer == Answer::open && eventPumpPending()) {
            // A quit is posted again, so the ordinary loop still sees it after the dialog ends as
            // OK.
            if (eventPumpTake() == pumpQuit) {
                eventPumpPostQuit();
                answer = Answer::ok;
            }
        }
        if (stopFlag.load() || windowExists[0] != 1)
            answer = Answer::ok;  // closed underneath: the dialog ends as OK
    }
    // Text input stays on only when an edit box has focus.
    hostTextInputEnable(editBoxHasFocus());
    // The saved pixels go back only if window 0 still exists and still shows the same layer set
    // and pixel buffer; otherwise they would land in a picture they did not come from.
    if (windowExists[0] == 1 && w.shownLayerSet == &shown && shown.pixels == &picture) {
        for (int32_t y = area.top; y < area.bottom; ++y)
            std::memcpy(picture.row(y) + area.left, saved.row(y - area.top), size_t(area.right - area.left) * 4);
        pictureMarkChanged(shown, area.left, area.top, area.right - 1, area.bottom - 1);
        presentWindow(w);
        pictureClearChange(shown);
    }
    pixelBufferFree(saved);
    // The field's text is returned for every answer, Cancel included; a close or quit returns 1
    // like OK.
    text = field.text;
    return answer == Answer::cancel ? 0 : 1;
}
