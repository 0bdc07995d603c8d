// Facts about the machine for the device report: the processor (CPUID), physical
// memory, whether the process runs as root, the sound devices, the video driver and
// whether an OpenGL ES 3 context can be made through EGL. Texts are UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CpuFacts {
    std::string vendor;   // leaf 0; "" without CPUID
    std::string brand;    // leaves 0x80000002-4, blanks trimmed
    uint32_t family = 0, model = 0, stepping = 0;
    bool fpu = false, tsc = false, msr = false, cmov = false, mmx = false, sse = false, sse2 = false;
    bool mmxExtensions = false, threeDNow = false, threeDNowExtended = false;  // leaf 0x80000001 (AMD)
};
CpuFacts readCpuFacts();

// Physical memory in megabytes (/proc/meminfo); 0 when it cannot be read.
struct MemoryFacts {
    uint32_t totalMegabytes = 0;
    uint32_t availableMegabytes = 0;
};
MemoryFacts readMemoryFacts();

bool runningAsAdministrator();

// One sound device: its name, channels, and whether it opens (16-bit at 44.1 kHz:
// SDL converts any rate, so a device that opens takes that format).
struct SoundDeviceFacts {
    std::string name;
    int channels = 0;
    bool opens = false;
};
// Output or capture devices; none when the sound system is not available (headless).
std::vector<SoundDeviceFacts> listSoundDevices(bool capture);

// The video driver's name ("x11", "wayland", or "headless" for the virtual monitor).
std::string videoDriverName();

// Whether an OpenGL ES 3 context can be made through EGL (surfaceless when no display
// is up), and its renderer string. Probed once; later calls repeat the answer.
struct GlesFacts {
    bool available = false;
    std::string renderer;
};
GlesFacts probeGlesContext();
