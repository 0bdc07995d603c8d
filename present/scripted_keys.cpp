// Key presses given on the command line (--key N:KEY): at the start of frame N the
// key reaches window 0 as a key-down would, so a headless run can drive a title's
// key handling and a test can watch what it does.
#include "engine/options.h"
#include "present/present_steps.h"
#include "present/window_record.h"

void pressScriptedKeys(uint64_t frame)
{
    for (const KeyPressRequest& k : engineOptions.keyPresses)
        if (k.frame == frame)
            windowScriptValues.lastKeyCode = k.virtualKey;
}
