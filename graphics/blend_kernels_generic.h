// The generic kernel tables: a plain loop over the mode's blend table for every mode,
// family and column, before the primitives are laid over them.
#pragma once
#include "graphics/blend_kernels.h"

extern const KernelTables genericKernels;
