#include "resource/resource_steps.h"

// The keys are read where they are used (movane.ini, --script-key, --pack-name-*), so
// there is nothing left to build here.
int buildFormatKeys() { return 0; }
