// The development-support subsystem's steps, in the shell's order.
#pragma once

// Fills the slots of the lower layers: the error dialog's presenter (Edit and Quit).
void connectDevelopmentSupport();

// The link to the script compiler of a development folder, in two steps around the
// building of the fixed tables: the compiler is started, then its hand-over taken.
// Each returns 0 to go on, nonzero to end start-up.
int startCompilerLink();
int finishCompilerLink();
// Ends a link left in progress (an early end of start-up); nothing otherwise.
void abandonCompilerLink();
// The last link ended because the compiler reported a failed compile (its errors are
// on stderr), not because the link broke.
bool compilerLinkCompileFailed();

// The graphics version probe (the DirectX stand-in of system variable 3).
void probeGraphicsDevice();
// The device report info.txt in the data folder (and the trace).
void writeDeviceReport();

// --watch in a development folder: starts watching the title's sources; and, when a
// run ended, waits for the next change. 1 when the runtime should start again.
void startWatchingSources();
// True once a watched source changed since the last call (never waits).
bool developmentSourcesChanged();
int waitForSourceChange();
