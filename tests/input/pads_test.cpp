// Pads: the axis conversion and a virtual SDL pad read through the controller mapping.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/pads.h"

namespace {

TEST(PadAxis, ConversionCentreDeadZoneAndEnds)
{
    struct Case {
        int32_t value, deadZone;
        uint32_t want;
    };
    const Case cases[] = {
        {0, 0, 32767},        {-32768, 0, 0},          {32767, 0, 65535}, {-1, 0, 32767},
        {-2, 0, 32766},       {1, 0, 32768},           {7999, 8000, 32767}, {-8000, 8000, 32767},
        {8001, 8000, 40768},  {INT32_MIN, 0, 0},       {INT32_MAX, 0, 65535},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hostPadAxisPosition(c.value, c.deadZone), c.want) << c.value << " dz " << c.deadZone;
}

TEST(PadAxis, NullDriverHasNoPads)
{
    hostPadsUseDriver(&padDriverNull);
    EXPECT_EQ(hostPadsStart(8000), 0);
    EXPECT_EQ(hostPadCount(), 0);
    HostPadPosition p;
    EXPECT_EQ(hostPadRead(0, p), -1);
    EXPECT_EQ(hostPadRead(99, p), -1);
}

// A virtual game controller: SDL maps it as a standard pad, so the mapping of buttons,
// d-pad, stick and triggers is the one a real pad gets.
TEST(VirtualPad, ReadsThroughTheControllerMapping)
{
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    hostPadsUseDriver(&padDriverSdl);
    ASSERT_EQ(hostPadsStart(8000), 0);
    ASSERT_EQ(hostPadCount(), 1);
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(j, nullptr);

    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 3000);  // within the dead zone
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 30000);
    SDL_JoystickUpdate();
    HostPadPosition p;
    ASSERT_EQ(hostPadRead(0, p), 0);
    EXPECT_EQ(p.x, 65535u);
    EXPECT_EQ(p.y, 32767u);
    EXPECT_EQ(p.buttons, (1u << 0) | (1u << 5) | (1u << 7) | (1u << 12));  // A, right shoulder, start, right trigger

    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    SDL_JoystickUpdate();
    ASSERT_EQ(hostPadRead(0, p), 0);
    EXPECT_EQ(p.y, 0u);

    // Unplugged: the pad stops reporting.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    SDL_JoystickUpdate();
    EXPECT_EQ(hostPadRead(0, p), -1);
    hostPadsStop();
    hostPadsUseDriver(&padDriverNull);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace
