// Start-up of the blend machinery for tests: the processor's kernel set, the tables,
// the kernels and the compositor's jobs, in the graphics start step's order.
#pragma once
#include "graphics/blend_kernels.h"
#include "graphics/blend_tables.h"
#include "graphics/compositor.h"

inline void setUpBlending()
{
    static bool done = false;
    if (!done) {
        chooseBlendKernels();
        buildBlendTables();
        installBlendKernels();
        registerBlendJobs();
        done = true;
    }
}
