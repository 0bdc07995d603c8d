// The host input model fed by SDL events: key codes by key and position, sided
// modifiers, buttons, wheel, and presses shorter than a frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input_host.h"

namespace {

class HostInputTest : public ::testing::Test {
protected:
    uint8_t state[hostKeyCount];
    void SetUp() override { hostInputReset(); }
    void read() { hostInputReadKeys(state); }
    void key(SDL_Keycode sym, SDL_Scancode scan, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scan;
        hostInputHandleEvent(&e);
    }
    void button(uint8_t which, bool down, int32_t x = 5, int32_t y = 6)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = which;
        e.button.windowID = 7;
        e.button.x = x;
        e.button.y = y;
        hostInputHandleEvent(&e);
    }
};

TEST(HostKeyMap, KeysByCodeAndPunctuationByPosition)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scan;
        int32_t code, sided;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A', 0},
        {SDLK_q, SDL_SCANCODE_A, 'Q', 0},  // AZERTY: the letter's own code
        {SDLK_7, SDL_SCANCODE_7, '7', 0},
        {SDLK_F1, SDL_SCANCODE_F1, 112, 0},
        {SDLK_F24, SDL_SCANCODE_F24, 135, 0},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 96, 0},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 101, 0},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13, 0},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, 0},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40, 0},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 16, 160},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 17, 163},
        {SDLK_RALT, SDL_SCANCODE_RALT, 18, 165},
        // Punctuation by its place, whatever the layout prints on it.
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 186, 0},
        {SDLK_m, SDL_SCANCODE_SEMICOLON, 186, 0},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189, 0},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 192, 0},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 222, 0},
        {SDLK_BACKSLASH, SDL_SCANCODE_INTERNATIONAL3, 220, 0},  // JIS yen
        {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, 226, 0},        // ISO extra key
        {SDLK_BACKSLASH, SDL_SCANCODE_INTERNATIONAL1, 226, 0},   // JIS ro
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t code = -1, sided = -1;
        hostVirtualKeysOfKey(c.sym, c.scan, code, sided);
        EXPECT_EQ(code, c.code) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(sided, c.sided) << SDL_GetKeyName(c.sym);
    }
}

TEST_F(HostInputTest, APressShorterThanAFrameReadsPressedOnce)
{
    key(SDLK_a, SDL_SCANCODE_A, true);
    key(SDLK_a, SDL_SCANCODE_A, false);
    read();
    EXPECT_EQ(state['A'], 0x80);
    hostInputEndStep();
    read();
    EXPECT_EQ(state['A'], 0);
}

TEST_F(HostInputTest, SidedModifiersSetTheGenericCode)
{
    key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true);
    key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, true);
    key(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
    hostInputEndStep();
    read();
    EXPECT_EQ(state[16], 0x80);  // the right one still holds Shift
    EXPECT_EQ(state[160], 0);
    EXPECT_EQ(state[161], 0x80);
    key(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, false);
    read();
    EXPECT_EQ(state[16], 0);
}

TEST_F(HostInputTest, ButtonsWheelAndMotion)
{
    struct Case {
        uint8_t sdl;
        int code;
    };
    const Case cases[] = {{SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 4},
                          {SDL_BUTTON_X1, 5}, {SDL_BUTTON_X2, 6}};
    for (const Case& c : cases) {
        hostInputReset();
        button(c.sdl, true);
        button(c.sdl, false);
        read();
        EXPECT_EQ(state[c.code], 0x80) << c.code;
    }
    uint32_t id = 0;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(hostInputPointerAt(id, x, y));
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(x, 5);
    EXPECT_TRUE(hostInputTakeMoved());
    button(SDL_BUTTON_LEFT, true);  // same place: no move
    EXPECT_FALSE(hostInputTakeMoved());

    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.y = 1;
    w.wheel.preciseY = 1.0f;
    hostInputHandleEvent(&w);
    w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;  // natural scrolling: the sign turns
    w.wheel.y = 0;
    w.wheel.preciseY = 0.25f;
    hostInputHandleEvent(&w);
    EXPECT_EQ(hostInputTakeWheel(), 120 - 30);
    EXPECT_EQ(hostInputTakeWheel(), 0);

    // A press on the drag layer reaches us as SDL's hit-test event: a left click.
    hostInputReset();
    SDL_Event hit{};
    hit.type = SDL_WINDOWEVENT;
    hit.window.event = SDL_WINDOWEVENT_HIT_TEST;
    hostInputHandleEvent(&hit);
    read();
    EXPECT_EQ(state[1], 0x80);

    // Touch-made mouse events are left to the touch handling.
    SDL_Event t{};
    t.type = SDL_MOUSEBUTTONDOWN;
    t.button.which = SDL_TOUCH_MOUSEID;
    t.button.button = SDL_BUTTON_RIGHT;
    hostInputReset();
    hostInputHandleEvent(&t);
    read();
    EXPECT_EQ(state[2], 0);
}

// Taps from fed finger events (no touch device can be made through SDL's API).
class TouchTest : public HostInputTest {
protected:
    void SetUp() override
    {
        HostInputTest::SetUp();
        hostInputTouch(true);
    }
    void TearDown() override { hostInputTouch(false); }
    void finger(uint32_t type, SDL_FingerID id, float x, float y, uint32_t at, float dy = 0)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.dy = dy;
        e.tfinger.timestamp = at;
        e.tfinger.windowID = 9;  // not a window SDL knows: the fallback size is used
        hostInputHandleEvent(&e);
    }
};

TEST_F(TouchTest, GesturesBecomePressesAndWheel)
{
    struct Case {
        const char* what;
        uint32_t upAt;
        float moveTo;  // x of one motion before the finger goes up
        bool twoFingers;
        int left, right;
    };
    const Case cases[] = {
        {"quick tap", 100, 0.5f, false, 0x80, 0},
        {"250 ms still a tap", 250, 0.5f, false, 0x80, 0},
        {"too slow", 251, 0.5f, false, 0, 0},
        {"moved 3 %", 100, 0.53f, false, 0, 0},
        {"moved 1 %", 100, 0.51f, false, 0x80, 0},
        {"two-finger tap", 100, 0.5f, true, 0, 0x80},
    };
    for (const Case& c : cases) {
        hostInputReset();
        finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f, 0);
        if (c.twoFingers)
            finger(SDL_FINGERDOWN, 2, 0.6f, 0.25f, 10);
        finger(SDL_FINGERMOTION, 1, c.moveTo, 0.25f, 50);
        if (c.twoFingers)
            finger(SDL_FINGERUP, 2, 0.6f, 0.25f, c.upAt);
        finger(SDL_FINGERUP, 1, c.moveTo, 0.25f, c.upAt);
        read();
        EXPECT_EQ(state[1], c.left) << c.what;
        EXPECT_EQ(state[2], c.right) << c.what;
        EXPECT_EQ(hostInputTakeTaps(), c.left || c.right ? 1u : 0u) << c.what;
    }
    // The finger moved the pointer (window of the fallback size).
    hostInputReset();
    finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f, 0);
    uint32_t id = 0;
    int32_t x = 0, y = 0;
    ASSERT_TRUE(hostInputPointerAt(id, x, y));
    EXPECT_EQ(x, hostTouchFallbackSide / 2);
    EXPECT_EQ(y, hostTouchFallbackSide / 4);
    finger(SDL_FINGERUP, 1, 0.5f, 0.25f, 1000);

    // Two fingers dragged down a quarter of the window: two notches forward.
    finger(SDL_FINGERDOWN, 1, 0.4f, 0.2f, 0);
    finger(SDL_FINGERDOWN, 2, 0.6f, 0.2f, 5);
    for (int k = 0; k < 5; ++k) {
        finger(SDL_FINGERMOTION, 1, 0.4f, 0.2f + 0.05f * float(k + 1), 10 + k, 0.05f);
        finger(SDL_FINGERMOTION, 2, 0.6f, 0.2f + 0.05f * float(k + 1), 10 + k, 0.05f);
    }
    finger(SDL_FINGERUP, 1, 0.4f, 0.45f, 100);
    finger(SDL_FINGERUP, 2, 0.6f, 0.45f, 100);
    EXPECT_EQ(hostInputTakeWheel(), 2 * hostWheelNotch);
    read();
    EXPECT_EQ(state[2], 0);  // a drag is no tap
}

}  // namespace
