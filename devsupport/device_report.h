// The device report: the machine the engine runs on, as lines of engine text, written
// to info.txt in the data folder (CP932, replaced at once) and to the trace.
#pragma once
#include <string>
#include <vector>

// The DirectX version the engine reports for this machine (the Direct3D 9 stand-in is
// an OpenGL ES 3 context): major, minor and letter (0 none, 1 = a, ...).
struct DirectXVersion {
    int major = 0, minor = 0, letter = 0;
};
// Whether a Direct3D 9 stand-in exists; set by start-up, asked once on first use.
// Empty: none (version 0.0).
extern bool (*directXVersionProbe)();
DirectXVersion currentDirectXVersion();
// System variable 3: major * 100 + minor * 10 + letter.
int directXVersionCode();

// The report's lines (CP932), in their fixed order.
std::vector<std::string> deviceReportLines();
// Writes info.txt into folder and the lines to the trace. 0, or -1 when the file
// cannot be written.
int writeDeviceReportFile(const std::string& folder);
