// Start-up of the blend machinery for tests: the processor's kernel set, the tables.
#pragma once
#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"

inline void setUpBlending()
{
    static bool done = false;
    if (!done) {
        chooseBlendKernels();
        buildBlendTables();
        done = true;
    }
}
