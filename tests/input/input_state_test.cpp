// The counter rules, window-0 coordinates and the input step on a state set by hand.
#include <gtest/gtest.h>

#include <vector>

#include "input/input_sampling.h"
#include "input/input_state.h"
#include "input/input_step.h"
#include "input/pad_input.h"
#include "platform/input_host.h"

namespace {

class InputStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetInputState();
        hostInputReset();
        inputState.activeWindow = 0;
    }
    void press(int code, bool on) { inputState.stateBytes[code] = on ? inputPressedBit : 0; }
};

TEST_F(InputStateTest, CounterRulesFollowPhaseAndPressedBit)
{
    struct Step {
        bool pressed;
        int64_t hold, presses;
    };
    // Idle counts down, a press starts at 1, a release goes to -1, a second press counts.
    const std::vector<Step> steps = {
        {false, -1, 0}, {false, -2, 0}, {true, 1, 1}, {true, 2, 1}, {true, 3, 1},
        {false, -1, 1}, {false, -2, 1}, {true, 1, 2}, {false, -1, 2},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        advanceInputCode(65, steps[i].pressed);
        EXPECT_EQ(inputState.hold[65], steps[i].hold) << "step " << i;
        EXPECT_EQ(inputState.presses[65], steps[i].presses) << "step " << i;
    }
}

TEST_F(InputStateTest, CountersWrittenAtTheEndsWrapInsteadOfOverflowing)
{
    inputState.hold[65] = INT64_MIN;
    advanceInputCode(65, false);
    EXPECT_EQ(inputState.hold[65], INT64_MAX);
    inputState.phase[66] = phaseHeld;
    inputState.hold[66] = INT64_MAX;
    advanceInputCode(66, true);
    EXPECT_EQ(inputState.hold[66], INT64_MIN);
}

TEST_F(InputStateTest, KeyNumbersFollowTheScanList)
{
    EXPECT_EQ(inputCodeOfKeyIndex(0), 0);
    EXPECT_EQ(inputCodeOfKeyIndex(7), 7);
    EXPECT_EQ(inputCodeOfKeyIndex(8), 8);       // Backspace, the first scanned key
    EXPECT_EQ(inputCodeOfKeyIndex(10), 13);     // Enter
    EXPECT_EQ(inputCodeOfKeyIndex(39), 'A');
    EXPECT_EQ(inputCodeOfKeyIndex(104), 135);   // F24
    EXPECT_EQ(inputCodeOfKeyIndex(124), 226);   // the last one
    EXPECT_EQ(inputCodeOfKeyIndex(125), -1);
    EXPECT_EQ(inputCodeOfKeyIndex(-1), -1);
    // Strictly rising codes from 8 on: no key twice.
    for (int i = inputKeyListFirst + 1; i < inputKeyNumbersInUse; ++i)
        EXPECT_LT(inputCodeOfKeyNumber[i - 1], inputCodeOfKeyNumber[i]) << i;
}

TEST(PointerMapping, WindowZeroCoordinatesAndOutsideFlags)
{
    struct Case {
        PictureMapping m;
        int32_t cx, cy;
        PointerSample want;
    };
    const PictureMapping plain{0, 0, 640, 480, 640, 480};
    const PictureMapping doubled{0, 0, 320, 240, 640, 480};
    // 640 x 480 drawn at 800 x 600 inside a 1000 x 600 client: 100 px bars left and right.
    const PictureMapping barred{100, 0, 640, 480, 800, 600};
    const PictureMapping unknownDraw{10, 20, 640, 480, 0, 0};
    const Case cases[] = {
        {plain, 0, 0, {0, 0, 0, 0}},
        {plain, 639, 479, {639, 479, 0, 0}},
        {plain, 640, 10, {640, 10, 1, 1}},
        {plain, -1, 10, {-1, 10, 1, 1}},
        {doubled, 639, 479, {319, 239, 0, 0}},
        {doubled, 100, 50, {50, 25, 0, 0}},
        {barred, 100, 0, {0, 0, 0, 0}},
        {barred, 500, 300, {320, 240, 0, 0}},
        {barred, 99, 10, {0, 8, 1, 0}},       // in the bar: outside the picture, inside the window
        {barred, 0, 10, {-80, 8, 1, 0}},      // the bar's left edge
        {barred, 950, 10, {680, 8, 1, 0}},
        {barred, 1000, 10, {720, 8, 1, 1}},   // past the bar
        {unknownDraw, 15, 25, {5, 5, 0, 0}},  // draw size unknown: offset only
    };
    for (const Case& c : cases) {
        PointerSample s = mapPointerToPicture(c.m, c.cx, c.cy);
        EXPECT_EQ(s.x, c.want.x) << c.cx << "," << c.cy;
        EXPECT_EQ(s.y, c.want.y) << c.cx << "," << c.cy;
        EXPECT_EQ(s.outsidePicture, c.want.outsidePicture) << c.cx << "," << c.cy;
        EXPECT_EQ(s.outsideWindow, c.want.outsideWindow) << c.cx << "," << c.cy;
    }
    // Picture to client is the reverse (moving the pointer from a script).
    int32_t x = 0, y = 0;
    mapPictureToClient(barred, 320, 240, x, y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 300);
    mapPictureToClient(unknownDraw, 5, 5, x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 25);
    // Extreme points convert without overflow.
    PointerSample far = mapPointerToPicture(doubled, INT32_MIN, INT32_MAX);
    EXPECT_EQ(far.outsideWindow, 1);
    mapPictureToClient(barred, INT32_MAX, INT32_MIN, x, y);
    EXPECT_EQ(x, INT32_MAX);
    EXPECT_EQ(y, INT32_MIN);
}

TEST_F(InputStateTest, MouseTrackingOffLeavesButtonsAlone)
{
    inputState.mouseTrackingOn = 0;
    press(1, true);
    inputState.wheelDelta = 120;
    runInputStep(0);
    EXPECT_EQ(inputState.hold[1], 0);
    EXPECT_EQ(inputState.presses[1], 0);
    EXPECT_EQ(inputState.wheelDelta.load(), 0);  // the wheel is still consumed
}

TEST_F(InputStateTest, OutsideTheWindowOnlyHeldButtonsGoOn)
{
    inputState.phase[1] = phaseHeld;  // the left button held since before
    inputState.hold[1] = 4;
    inputState.outsideWindow[0] = 1;
    press(1, true);
    press(2, true);  // a new right press outside: not seen
    inputState.moved = 1;
    runInputStep(0);
    EXPECT_EQ(inputState.hold[1], 5);
    EXPECT_EQ(inputState.presses[2], 0);
    EXPECT_LT(inputState.hold[7], 0);
}

TEST_F(InputStateTest, WheelSignPicksCodeFiveOrSix)
{
    struct Case {
        int32_t delta;
        int64_t hold5, hold6;
    };
    const Case cases[] = {{120, 1, -1}, {-240, -1, 1}, {1, 1, -1}, {0, -1, -1}};
    for (const Case& c : cases) {
        resetInputState();
        inputState.activeWindow = 0;
        inputState.wheelDelta = c.delta;
        runInputStep(0);
        EXPECT_EQ(inputState.hold[5], c.hold5) << c.delta;
        EXPECT_EQ(inputState.hold[6], c.hold6) << c.delta;
    }
}

TEST_F(InputStateTest, AnyKeyIsTheKeyListOnly)
{
    press(3, true);  // not in the scan list
    runInputStep(0);
    EXPECT_EQ(inputState.hold[0], -1);
    press(226, true);
    runInputStep(0);
    EXPECT_EQ(inputState.hold[0], 1);
    EXPECT_EQ(inputState.hold[226], 1);
    inputState.keyboardOn = 0;
    runInputStep(0);
    EXPECT_EQ(inputState.hold[0], 1);  // keyboard off: nothing advances
}

TEST_F(InputStateTest, PadAxisCentreIsExactly32767)
{
    struct Case {
        uint32_t x, y;
        bool up, down, left, right;
    };
    const Case cases[] = {
        {32767, 32767, false, false, false, false}, {32766, 32766, true, false, true, false},
        {32768, 32768, false, true, false, true},   {0, 65535, false, true, true, false},
    };
    for (const Case& c : cases) {
        resetInputState();
        padPositionToStates(2, {c.x, c.y, 0b101});
        int base = 384 + 36 * 2;
        EXPECT_EQ(inputState.stateBytes[base + 0] != 0, c.up) << c.x << "," << c.y;
        EXPECT_EQ(inputState.stateBytes[base + 1] != 0, c.down) << c.x << "," << c.y;
        EXPECT_EQ(inputState.stateBytes[base + 2] != 0, c.left) << c.x << "," << c.y;
        EXPECT_EQ(inputState.stateBytes[base + 3] != 0, c.right) << c.x << "," << c.y;
        EXPECT_NE(inputState.stateBytes[base + 4], 0);  // button 1
        EXPECT_EQ(inputState.stateBytes[base + 5], 0);
        EXPECT_NE(inputState.stateBytes[base + 6], 0);  // button 3
    }
}

// Automatic hiding with show-on-move off: moving does not bring the cursor back,
// leaving the window does.
TEST_F(InputStateTest, AutoHideWithShowOnMoveOff)
{
    inputState.showOnMove = 0;
    press('A', true);
    runInputStep(1000);  // a key: armed at 1000
    EXPECT_EQ(inputState.hideArmed, 1);
    press('A', false);
    runInputStep(3500);  // exactly the delay: not yet
    EXPECT_EQ(inputState.cursorVisible, 1);
    runInputStep(3501);
    EXPECT_EQ(inputState.cursorVisible, 0);
    inputState.moved = 1;
    runInputStep(3600);
    EXPECT_EQ(inputState.hold[7], 1);
    EXPECT_EQ(inputState.cursorVisible, 0);
    inputState.outsideWindow[0] = 1;
    runInputStep(3700);
    EXPECT_EQ(inputState.cursorVisible, 1);
    EXPECT_EQ(inputState.hideArmed, 0);
    // With show-on-move on, a move shows it again.
    inputState.outsideWindow[0] = 0;
    inputState.showOnMove = 1;
    press('A', true);
    runInputStep(4000);
    press('A', false);
    runInputStep(7000);
    EXPECT_EQ(inputState.cursorVisible, 0);
    inputState.moved = 1;
    runInputStep(7100);
    EXPECT_EQ(inputState.cursorVisible, 1);
}

}  // namespace
