// The input step at the start of every frame tick: buttons, wheel and movement, the
// key list, the pads, automatic cursor hiding, the pending cursor request, minimized
// windows and the pause state.
#pragma once
#include <cstdint>

// The step on the state bytes as sampled; `nowMillis` is the frame time.
void runInputStep(uint32_t nowMillis);

// The cursor shown or hidden on the host (once per request).
void carryOutCursorRequest();
