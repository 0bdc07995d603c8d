// Opening and closing the sound output.
#pragma once
#include <cstdint>

// setting: 1 sound on when possible, 2 required. 0 sound on, 1 off, -1 start-up must end.
int openSoundOutput(uint8_t setting);
void closeSoundOutput();
