// cmdInputSwitches and cmdMouseCursor, and input's command bindings.
#include <cstdint>

#include "engine/message_box.h"
#include "engine/trace.h"
#include "formats/command_slots.h"
#include "graphics/layer_record.h"
#include "input/input_sampling.h"
#include "input/input_state.h"
#include "input/input_step.h"
#include "input/input_tables.h"
#include "platform/cursor.h"
#include "platform/input_host.h"
#include "platform/window.h"
#include "present/window_record.h"
#include "script/arguments.h"

int cmdInputSwitches();
int cmdMouseCursor();

namespace {

namespace switchArg {
constexpr int keyboard = argOf(slotInputSwitches, "keyboard"), joystick = argOf(slotInputSwitches, "joystick"),
              mouseButtons = argOf(slotInputSwitches, "mouseButtons");
}
namespace cursorArg {
constexpr int mode = argOf(slotMouseCursor, "mode"), hideDelay = argOf(slotMouseCursor, "hideDelay"),
              showOnMove = argOf(slotMouseCursor, "showOnMove"), showOnClick = argOf(slotMouseCursor, "showOnClick"),
              showOnWheel = argOf(slotMouseCursor, "showOnWheel"), x = argOf(slotMouseCursor, "x"),
              y = argOf(slotMouseCursor, "y"), cursor = argOf(slotMouseCursor, "cursor"),
              hotX = argOf(slotMouseCursor, "hotX"), hotY = argOf(slotMouseCursor, "hotY"),
              layer = argOf(slotMouseCursor, "layer");
}

constexpr CommandBinding bindings[] = {
    BIND(cmdInputSwitches),
    BIND(cmdMouseCursor),
};

uint8_t flag(int64_t v) { return v != 0 ? 1 : 0; }

void setCursorMode(int64_t mode)
{
    InputState& s = inputState;
    s.cursorMode = int32_t(mode);
    if (mode == 0 || mode == 2) {
        s.autoHide = 0;
        s.hideArmed = 0;
        bool show = mode == 2;
        if (s.cursorVisible != flag(show) || s.cursorRequest != cursorRequestNone) {
            s.cursorVisible = flag(show);
            s.cursorRequest = show ? cursorRequestShow : cursorRequestHide;
        }
    } else if (mode == 1) {
        s.autoHide = 1;
        if (!s.cursorVisible && !s.hideArmed) {
            s.cursorVisible = 1;
            s.cursorRequest = cursorRequestShow;
        }
    }
    carryOutCursorRequest();
}

// Moves the pointer in window 0 to a picture point; the window's mouse position
// becomes the point.
void movePointer(bool hasX, int64_t x, bool hasY, int64_t y)
{
    InputState& s = inputState;
    int32_t px = hasX ? int32_t(x) : s.mouseX[0];
    int32_t py = hasY ? int32_t(y) : s.mouseY[0];
    int32_t cx = 0, cy = 0;
    mapPictureToClient(mainPictureMapping(), px, py, cx, cy);
    HostWindow* window = windowRecords[0].window;
    hostWindowWarpPointer(window, cx, cy);
    hostInputPointer(hostWindowId(window), cx, cy);
    s.mouseX[0] = px;
    s.mouseY[0] = py;
}

// The layer's picture as the cursor. -1 for a path that cannot be resolved.
int layerCursor(const char* name, int64_t hotX, int64_t hotY)
{
    int error = 0;
    ObjectNode* node = findLayerByName(name, error);
    if (error != 0)
        return -1;
    LayerRecord* layer = layerOf(node);
    if (!layer)
        return 0;  // a layer that is not there: nothing happens
    const PixelBuffer* pixels = layerRecordPixels(*layer);
    int result = pixels && pixels->bytes
                     ? hostSetColorCursor(reinterpret_cast<const uint32_t*>(pixels->bytes), pixels->width,
                                          pixels->height, int32_t(int16_t(hotX & 0xFFFF)),
                                          int32_t(int16_t(hotY & 0xFFFF)))
                     : hostCursorNoImage;
    if (result == hostCursorNoImage)
        showMessageBox("", "CURSOR CreateDIBSection エラー");
    else if (result == hostCursorNoCursor)
        showMessageBox("", "CURSOR CreateIconIndirect エラー");
    return 0;
}

}  // namespace

int cmdInputSwitches()
{
    if (evaluateArguments(slotInputSwitches) != 0)
        return -1;
    InputState& s = inputState;
    if (argGiven(switchArg::keyboard))
        s.keyboardOn = flag(argInteger(switchArg::keyboard));
    if (argGiven(switchArg::joystick))
        s.padsOn = flag(argInteger(switchArg::joystick));
    if (argGiven(switchArg::mouseButtons)) {
        uint8_t on = flag(argInteger(switchArg::mouseButtons));
        if (s.mouseTrackingOn && !on) {
            s.cursorRequest = cursorRequestHide;
            s.cursorVisible = 0;
        } else if (!s.mouseTrackingOn && on) {
            s.cursorRequest = cursorRequestShow;
            s.cursorVisible = 1;
        }
        s.mouseTrackingOn = on;
    }
    return 0;
}

int cmdMouseCursor()
{
    if (evaluateArguments(slotMouseCursor) != 0)
        return -1;
    InputState& s = inputState;
    if (argGiven(cursorArg::hideDelay))
        s.hideDelayMillis = argInteger(cursorArg::hideDelay);
    if (argGiven(cursorArg::showOnMove))
        s.showOnMove = flag(argInteger(cursorArg::showOnMove));
    if (argGiven(cursorArg::showOnClick))
        s.showOnClick = flag(argInteger(cursorArg::showOnClick));
    if (argGiven(cursorArg::showOnWheel))
        s.showOnWheel = flag(argInteger(cursorArg::showOnWheel));
    if (argGiven(cursorArg::mode))
        setCursorMode(argInteger(cursorArg::mode));
    if (argGiven(cursorArg::x) || argGiven(cursorArg::y))
        movePointer(argGiven(cursorArg::x), argInteger(cursorArg::x), argGiven(cursorArg::y),
                    argInteger(cursorArg::y));
    if (argGiven(cursorArg::cursor)) {
        int64_t kind = argInteger(cursorArg::cursor);
        hostSetSystemCursor(kind >= 1 && kind <= 13 ? int(kind) : 0);
        trace("cursor shape %d", {int(kind >= 1 && kind <= 13 ? kind : 0)});
    }
    if (argGiven(cursorArg::layer))
        return layerCursor(argText(cursorArg::layer), argInteger(cursorArg::hotX), argInteger(cursorArg::hotY));
    return 0;
}

std::span<const CommandBinding> inputCommandBindings() { return bindings; }
