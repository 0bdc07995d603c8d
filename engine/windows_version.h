// The Windows version code that scripts read as a system variable and compare against
// thresholds (1-19 the oldest systems, 65 and up with desktop composition, 80 and up
// with touch). This platform has no Windows build number: it reports 255, the code of
// a system newer than any in the table, so every threshold test behaves as on the
// newest system. The table stays for titles and tools that name a build.
#pragma once
#include <cstdint>

constexpr uint8_t newestWindowsVersionCode = 255;

// The code of a Windows build number (low 16 bits); 255 for any build not listed.
uint8_t windowsVersionCodeOfBuild(uint32_t build);

// The code of the system this runtime runs on.
uint8_t currentWindowsVersionCode();
