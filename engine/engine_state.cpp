#include "engine/engine_state.h"

std::atomic<uint8_t> stopFlag{0};
uint8_t runningFlag = 1;
uint8_t restartRequested = 0;
uint8_t appendedPackMode = 0;
uint8_t packedTitleMode = 0;
uint8_t scriptThreadMode = 0;
std::string applicationFolder;
std::string workingFolder;
std::recursive_mutex engineLock;
