// Scheduling of the calling thread.
#pragma once

// Runs the calling thread below the normal priority (a background worker such as the
// sound thread). Quietly does nothing where the host refuses.
void lowerThreadPriority();
