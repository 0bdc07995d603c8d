// The sound command handlers (cmd_sound.cpp).
#pragma once

int cmdSoundChannel();
int cmdSoundDelete();
int cmdSoundInfo();
