// The development-support subsystem's start-up steps.
#pragma once

// The link to the script compiler for a development folder: 0 to go on, nonzero to
// end start-up.
int compilerLink();
// The graphics version facts of the device report.
void probeGraphicsDevice();
void writeDeviceReport();
