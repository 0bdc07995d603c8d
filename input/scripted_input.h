// Input given on the command line (--key, --mouse, --click, --wheel) fed to the host
// input model before frame N's input step, so it takes the same road as a player's.
#pragma once
#include <cstdint>

void feedScriptedInput(uint64_t frame);
