// The host input model, fed by SDL events and by the engine's scripted and replayed
// input.
#include "platform/input_host.h"

#include <SDL.h>

#include <atomic>
#include <cmath>

#include "platform/pads.h"
#include "platform/window_events.h"

namespace {

std::atomic<uint8_t> keyDown[hostKeyCount];
std::atomic<uint8_t> keyDownSince[hostKeyCount];  // went down since the last step
std::atomic<uint32_t> pointerWindow{0};
std::atomic<int32_t> pointerX{0}, pointerY{0};
std::atomic<int32_t> wheelUnits{0};
std::atomic<uint8_t> moved{0};

constexpr int codeShift = 16, codeCtrl = 17, codeAlt = 18;
constexpr int codeLeftShift = 160;

void setKey(int code, bool down)
{
    keyDown[code].store(down ? 1 : 0);
    if (down)
        keyDownSince[code].store(1);
}

// The generic Shift, Ctrl or Alt is down while either sided key is.
void updateGeneric(int sided)
{
    int generic = codeShift + (sided - codeLeftShift) / 2;
    int left = codeLeftShift + (generic - codeShift) * 2;
    setKey(generic, keyDown[left].load() || keyDown[left + 1].load());
}

int32_t namedKey(int32_t key)
{
    struct Pair {
        int32_t sdl;
        int32_t vk;
    };
    static constexpr Pair table[] = {
        {SDLK_BACKSPACE, 8},      {SDLK_TAB, 9},          {SDLK_RETURN, 13},       {SDLK_KP_ENTER, 13},
        {SDLK_PAUSE, 19},         {SDLK_CAPSLOCK, 20},    {SDLK_ESCAPE, 27},       {SDLK_SPACE, 32},
        {SDLK_PAGEUP, 33},        {SDLK_PAGEDOWN, 34},    {SDLK_END, 35},          {SDLK_HOME, 36},
        {SDLK_LEFT, 37},          {SDLK_UP, 38},          {SDLK_RIGHT, 39},        {SDLK_DOWN, 40},
        {SDLK_PRINTSCREEN, 44},   {SDLK_INSERT, 45},      {SDLK_DELETE, 46},       {SDLK_HELP, 47},
        {SDLK_KP_0, 96},          {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},    {SDLK_KP_COMMA, 108},
        {SDLK_KP_MINUS, 109},     {SDLK_KP_PERIOD, 110},  {SDLK_KP_DECIMAL, 110},  {SDLK_KP_DIVIDE, 111},
        {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145}, {SDLK_LGUI, 91},         {SDLK_RGUI, 92},
        {SDLK_APPLICATION, 93},
    };
    for (const Pair& p : table)
        if (p.sdl == key)
            return p.vk;
    return 0;
}

// Punctuation by position: the key's place on a US, ISO or JIS board.
int32_t punctuationKey(int32_t scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_SEMICOLON: return 186;
    case SDL_SCANCODE_EQUALS: return 187;
    case SDL_SCANCODE_COMMA: return 188;
    case SDL_SCANCODE_MINUS: return 189;
    case SDL_SCANCODE_PERIOD: return 190;
    case SDL_SCANCODE_SLASH: return 191;
    case SDL_SCANCODE_GRAVE: return 192;
    case SDL_SCANCODE_LEFTBRACKET: return 219;
    case SDL_SCANCODE_BACKSLASH: return 220;
    case SDL_SCANCODE_INTERNATIONAL3: return 220;  // JIS yen
    case SDL_SCANCODE_RIGHTBRACKET: return 221;
    case SDL_SCANCODE_APOSTROPHE: return 222;
    case SDL_SCANCODE_NONUSBACKSLASH: return 226;  // the ISO extra key
    case SDL_SCANCODE_INTERNATIONAL1: return 226;  // JIS ro
    default: return 0;
    }
}

int buttonCode(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return hostButtonLeft;
    case SDL_BUTTON_RIGHT: return hostButtonRight;
    case SDL_BUTTON_MIDDLE: return hostButtonMiddle;
    case SDL_BUTTON_X1: return hostButtonX1;
    case SDL_BUTTON_X2: return hostButtonX2;
    default: return 0;
    }
}

void onKey(const SDL_KeyboardEvent& k)
{
    if (k.repeat)
        return;
    int32_t code = 0, sided = 0;
    hostVirtualKeysOfKey(k.keysym.sym, k.keysym.scancode, code, sided);
    bool down = k.type == SDL_KEYDOWN;
    if (sided != 0)
        hostInputKey(sided, down);
    else if (code != 0)
        hostInputKey(code, down);
}

void onWheel(const SDL_MouseWheelEvent& w)
{
    // Fine scrolling keeps its fraction of a notch.
    float steps = w.preciseY != 0.0f ? w.preciseY : float(w.y);
    if (w.direction == SDL_MOUSEWHEEL_FLIPPED)
        steps = -steps;
    hostInputWheel(int32_t(std::lround(double(steps) * hostWheelNotch)));
}

// ---- Touch ----
// A tap is a finger up within 250 ms that moved less than 2 % of the window: a left
// press at that place. Two fingers tapped together are a right press; two fingers
// dragged up or down turn the wheel (a tenth of the window's height a notch, dragging
// down turning it forward).
constexpr uint32_t tapMillis = 250;
constexpr float tapTravel = 0.02f;
constexpr float wheelNotchTravel = 0.1f;

struct TouchGesture {
    int fingers = 0;      // fingers down now
    int mostFingers = 0;  // most fingers down at once in this gesture
    uint32_t startedAt = 0;
    float startX = 0, startY = 0;
    float travel = 0;     // the largest distance from the start
    float wheelRest = 0;  // two-finger travel not yet turned into units
    bool scrolled = false;
};

std::atomic<uint8_t> touchOn{0};
std::atomic<HostInputObserver> observer{nullptr};
std::atomic<uint8_t> listening{1};

void observe(HostInputChange change, uint32_t windowId, int32_t a, int32_t b)
{
    if (HostInputObserver o = observer.load())
        o(change, windowId, a, b);
}
std::atomic<uint32_t> tapCount{0};
TouchGesture gesture;

void touchWindowSize(uint32_t windowId, int32_t& w, int32_t& h)
{
    w = h = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        if (SDL_Window* window = SDL_GetWindowFromID(windowId))
            SDL_GetWindowSize(window, &w, &h);
    if (w <= 0 || h <= 0)
        w = h = hostTouchFallbackSide;  // a window SDL does not know (headless, tests)
}

void fingerPointer(const SDL_TouchFingerEvent& f)
{
    int32_t w = 0, h = 0;
    touchWindowSize(f.windowID, w, h);
    hostInputPointer(f.windowID, int32_t(f.x * float(w)), int32_t(f.y * float(h)));
}

void onFinger(const SDL_TouchFingerEvent& f)
{
    TouchGesture& g = gesture;
    if (f.type == SDL_FINGERDOWN) {
        if (g.fingers == 0) {
            g = TouchGesture{};
            g.startedAt = f.timestamp;
            g.startX = f.x;
            g.startY = f.y;
            fingerPointer(f);
        }
        ++g.fingers;
        g.mostFingers = g.fingers > g.mostFingers ? g.fingers : g.mostFingers;
        return;
    }
    if (f.type == SDL_FINGERMOTION) {
        float dx = f.x - g.startX, dy = f.y - g.startY;
        float travel = std::sqrt(dx * dx + dy * dy);
        g.travel = travel > g.travel ? travel : g.travel;
        if (g.fingers == 1 && g.mostFingers == 1) {
            fingerPointer(f);
        } else if (g.fingers >= 2) {
            // Each finger moves half the wheel: the two together move it once.
            g.wheelRest += f.dy / float(g.fingers);
            int notches = int(g.wheelRest / wheelNotchTravel);
            if (notches != 0) {
                g.wheelRest -= float(notches) * wheelNotchTravel;
                hostInputWheel(notches * hostWheelNotch);
                g.scrolled = true;
            }
        }
        return;
    }
    // Finger up.
    if (g.fingers > 0)
        --g.fingers;
    if (g.fingers != 0)
        return;
    bool quick = f.timestamp - g.startedAt <= tapMillis;
    if (quick && g.travel < tapTravel && !g.scrolled) {
        int code = g.mostFingers >= 2 ? hostButtonRight : hostButtonLeft;
        hostInputKey(code, true);
        hostInputKey(code, false);
        tapCount.fetch_add(1);
    }
}

void listener(const void* event)
{
    if (listening.load())
        hostInputHandleEvent(event);
    else
        hostPadsEvent(event);  // pads plugged in stay numbered
}

}  // namespace

void hostInputInstall() { hostSetInputEventListener(listener); }

void hostInputReset()
{
    for (int i = 0; i < hostKeyCount; ++i) {
        keyDown[i].store(0);
        keyDownSince[i].store(0);
    }
    pointerWindow.store(0);
    pointerX.store(0);
    pointerY.store(0);
    wheelUnits.store(0);
    moved.store(0);
    gesture = TouchGesture{};
    tapCount.store(0);
}

void hostInputTouch(bool on)
{
    if (on)
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    gesture = TouchGesture{};
    touchOn.store(on ? 1 : 0);
}

uint32_t hostInputTakeTaps() { return tapCount.exchange(0); }

void hostInputSetObserver(HostInputObserver o) { observer.store(o); }
void hostInputListen(bool on) { listening.store(on ? 1 : 0); }

void hostInputKey(int code, bool down)
{
    if (code <= 0 || code >= hostKeyCount)
        return;
    observe(HostInputChange::key, 0, code, down ? 1 : 0);
    setKey(code, down);
    if (code >= codeLeftShift && code <= codeLeftShift + 5)
        updateGeneric(code);
}

void hostInputPointer(uint32_t windowId, int32_t x, int32_t y)
{
    // A button event repeats the position: only a change is a move.
    if (pointerWindow.load() == windowId && pointerX.load() == x && pointerY.load() == y)
        return;
    pointerWindow.store(windowId);
    pointerX.store(x);
    pointerY.store(y);
    moved.store(1);
    observe(HostInputChange::pointer, windowId, x, y);
}

void hostInputWheel(int32_t units)
{
    wheelUnits.fetch_add(units);
    observe(HostInputChange::wheel, 0, units, 0);
}

void hostInputReadKeys(uint8_t* state)
{
    for (int i = 0; i < hostKeyCount; ++i)
        state[i] = keyDown[i].load() || keyDownSince[i].load() ? 0x80 : 0;
}

bool hostInputPointerAt(uint32_t& windowId, int32_t& x, int32_t& y)
{
    windowId = pointerWindow.load();
    x = pointerX.load();
    y = pointerY.load();
    return windowId != 0;
}

int32_t hostInputTakeWheel() { return wheelUnits.exchange(0); }
bool hostInputTakeMoved() { return moved.exchange(0) != 0; }

void hostInputEndStep()
{
    for (int i = 0; i < hostKeyCount; ++i)
        keyDownSince[i].store(0);
}

void hostVirtualKeysOfKey(int32_t key, int32_t scancode, int32_t& code, int32_t& sided)
{
    code = 0;
    sided = 0;
    switch (key) {
    case SDLK_LSHIFT: code = codeShift; sided = 160; return;
    case SDLK_RSHIFT: code = codeShift; sided = 161; return;
    case SDLK_LCTRL: code = codeCtrl; sided = 162; return;
    case SDLK_RCTRL: code = codeCtrl; sided = 163; return;
    case SDLK_LALT: code = codeAlt; sided = 164; return;
    case SDLK_RALT: code = codeAlt; sided = 165; return;
    default: break;
    }
    if (int32_t p = punctuationKey(scancode)) {
        code = p;
        return;
    }
    if (key >= SDLK_a && key <= SDLK_z)
        code = 'A' + (key - SDLK_a);
    else if (key >= SDLK_0 && key <= SDLK_9)
        code = '0' + (key - SDLK_0);
    else if (key >= SDLK_F1 && key <= SDLK_F12)
        code = 112 + (key - SDLK_F1);
    else if (key >= SDLK_F13 && key <= SDLK_F24)
        code = 124 + (key - SDLK_F13);
    else if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        code = 97 + (key - SDLK_KP_1);
    else
        code = namedKey(key);
    // A letter or digit on a layout that puts it elsewhere still has its own code;
    // keys with no code at all (media keys and the like) fall back to their position.
    if (code == 0 && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        code = 'A' + (scancode - SDL_SCANCODE_A);
}

void hostInputHandleEvent(const void* event)
{
    const auto& e = *static_cast<const SDL_Event*>(event);
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: onKey(e.key); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID)
            break;  // touch is handled as touch
        if (int code = buttonCode(e.button.button)) {
            hostInputPointer(e.button.windowID, e.button.x, e.button.y);
            hostInputKey(code, e.type == SDL_MOUSEBUTTONDOWN);
        }
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID)
            hostInputPointer(e.motion.windowID, e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEWHEEL:
        if (e.wheel.which != SDL_TOUCH_MOUSEID)
            onWheel(e.wheel);
        break;
    case SDL_WINDOWEVENT:
        // A press on the drag layer starts a window move and SDL reports the hit test
        // instead of the button: it still counts as a left click for the scripts.
        if (e.window.event == SDL_WINDOWEVENT_HIT_TEST) {
            hostInputKey(hostButtonLeft, true);
            hostInputKey(hostButtonLeft, false);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        if (touchOn.load())
            onFinger(e.tfinger);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: hostPadsEvent(event); break;
    default: break;
    }
}
