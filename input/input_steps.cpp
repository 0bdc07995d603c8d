// The input steps. The host input model (platform/input_host.h) is filled by the
// window system's events on the main thread; the input step reads it, so sampling
// and step see one consistent picture whichever thread runs the frame tick, and
// scripted or replayed input fed just before the step is seen by it.
#include "input/input_steps.h"

#include "engine/options.h"
#include "engine/scheduler.h"
#include "engine/trace.h"
#include "input/input_record.h"
#include "input/input_sampling.h"
#include "input/input_state.h"
#include "input/input_step.h"
#include "input/pad_input.h"
#include "input/scripted_input.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/input_host.h"
#include "platform/pads.h"
#include "present/window_procedure.h"

namespace {
constexpr int defaultPadDeadZone = 8000;

// The hooks' part: buttons newly down become the last button; wheel and movement
// gathered since the last step.
void takeHostMovement()
{
    InputState& s = inputState;
    s.wheelDelta.fetch_add(hostInputTakeWheel());
    if (hostInputTakeMoved())
        s.moved = 1;
    // A tap is a left press: a trace line says so instead of a message box.
    if (uint32_t taps = hostInputTakeTaps())
        trace("gesture: %d tap(s)", {int(taps)});
    for (int code : {4, 2, 1})
        if ((s.stateBytes[code] & inputPressedBit) && s.phase[code] == phaseIdle)
            s.lastButton = code;
}
// The close confirmation needs the pointer: shown through the cursor state, so that
// automatic hiding starts again from a visible cursor.
void showPointerForCloseBox()
{
    InputState& s = inputState;
    s.hideArmed = 0;
    s.cursorVisible = 1;
    s.cursorRequest = cursorRequestShow;
    carryOutCursorRequest();
}
}  // namespace

void sampleInput() {}

void inputFrameStep()
{
    feedScriptedInput(frameCount);
    feedReplayedInput(frameCount);
    sampleInputState();
    takeHostMovement();
    uint32_t now = clockMillis();
    runInputStep(now);
    recordFrame(frameCount, now);
    updatePauseState();
}

int enumerateJoysticks()
{
    resetInputState();
    hostInputReset();
    hostInputInstall();
    showPointerForDialog = showPointerForCloseBox;
    hostPadsUseDriver(engineOptions.headless ? &padDriverNull : &padDriverSdl);
    if (startInputRecording() != 0)
        return -1;
    enumeratePads(defaultPadDeadZone);
    recordPadCount(inputState.padCount);
    return 0;
}

void loadTouchLibrary() { hostInputTouch(true); }

void stopInput()
{
    stopInputRecording();
    hostPadsStop();
    hostFreeCursors();
}
