// The system command (slot 116): a sub-command number selects one of the engine's
// small services. The debug-log sub-commands are here from the start because every
// whole-title test writes its results through them.
#pragma once

int cmdSystem();
