// Until the devices are read, only the pause check of every frame is done here.
#include "input/input_steps.h"

#include "engine/scheduler.h"

void sampleInput() {}
void inputFrameStep() { updatePauseState(); }
void enumerateJoysticks() {}
void loadTouchLibrary() {}
