// The compositor's start-up steps, under the names the engine shell calls them by.
#include "engine/subsystem_hooks.h"
#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"

void selectBlendRoutines() { chooseBlendKernels(); }
void buildFixedGraphicsTables() { buildBlendTables(); }
