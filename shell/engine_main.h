// The runtime's entry: options, start-up, the main loop and shutdown.
#pragma once

// Runs the runtime and returns the process exit status.
int engineMain(int argc, char** argv);
