/*
 * Builds a text report of the host: OS code, CPU, thread counts, DirectX code, memory, desktop
 * mode and administrator flag. VIDEO, SOUND[OUTPUT], SOUND[INPUT] and DISPLAYMODE sections follow,
 * and the whole is written as info.txt. Every line is formatted by line, and host strings go
 * through engineText to reach the engine's Shift-JIS encoding. The DirectX figure comes from an
 * optional probe hook, which must be set through directXVersionProbe before the first query.
 */
#include "devsupport/device_report.h"

#include <mutex>
#include <string>

#include "engine/engine_state.h"
#include "engine/trace.h"
#include "formats/text_format.h"
#include "platform/device_facts.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "platform/video.h"

// Null means no probe, and the version stays at its default.
bool (*directXVersionProbe)() = nullptr;

namespace {

constexpr int displayModeLimit = 10000;

// Formats one report line into a 512-byte buffer through formatText.
std::string line(const char* format, std::initializer_list<FormatArg> args = {})
{
    char text[512];
    formatText(text, sizeof text, format, args);
    return text;
}

// Host texts (UTF-8) in the report's encoding; a character CP932 lacks becomes '?'.
std::string engineText(const std::string& utf8)
{
    std::string sjis;
    if (utf8ToSjis(utf8, sjis) == 0)
        return sjis;
    std::string ascii;
    for (char c : utf8)
        ascii += (static_cast<unsigned char>(c) < 0x80) ? c : '?';
    return ascii;
}

void videoLines(std::vector<std::string>& out)
{
    out.push_back("VIDEO");
    int count = videoDisplayCount();
    // With no display, one fixed message line ends the section.
    if (count <= 0) {
        out.push_back("EnumDisplayDevicesA Not Found.");
        return;
    }
    GlesFacts gles = probeGlesContext();
    // The GLES renderer name is used only when video is not headless and the name is non-empty;
    // otherwise the driver name is used. Every display line shows the same description.
    std::string description = !videoIsHeadless() && !gles.renderer.empty() ? gles.renderer : videoDriverName();
    for (int i = 0; i < count; ++i) {
        // Every display SDL lists is part of the desktop; the first is the primary one.
        out.push_back(line("▼ Name: %s [%s] %s%s", {engineText(videoDisplayName(i)).c_str(),
                                                      engineText(description).c_str(), "ATTACHED_TO_DESKTOP",
                                                      i == 0 ? " PRIMARY_DEVICE" : ""}));
    }
}

void soundLines(std::vector<std::string>& out, bool capture)
{
    out.push_back(capture ? "SOUND[INPUT]" : "SOUND[OUTPUT]");
    // A channel count of 1 shows Mono and any other count Stereo; a device that does not open
    // shows Disable.
    for (const SoundDeviceFacts& d : listSoundDevices(capture))
        out.push_back(line("▼ Name: %s, %d, %s, %s", {engineText(d.name).c_str(), d.channels,
                                                       d.channels == 1 ? "Mono" : "Stereo",
                                                       d.opens ? "44.1kHz(16-bit)" : "Disable"}));
}

void displayModeLines(std::vector<std::string>& out)
{
    out.push_back("DISPLAYMODE");
    int count = videoDisplayModeCount(0);
    // Caps the loop at 10000 modes, all on display 0.
    if (count > displayModeLimit)
        count = displayModeLimit;
    for (int i = 0; i < count; ++i) {
        HostDisplayMode mode;
        // Modes that fail to read or have 8 bits per pixel or fewer are skipped but keep their
        // index, so the numbers may have gaps.
        if (videoDisplayMode(0, i, mode) != 0 || mode.bitsPerPixel <= 8)
            continue;
        out.push_back(line("[%3d]%4dx%4d %2d bit (%d Hz)",
                           {i, mode.width, mode.height, mode.bitsPerPixel, mode.refreshRate}));
    }
}

}  // namespace

DirectXVersion currentDirectXVersion()
{
    // The probe runs once, thread-safely, on the first query; a probe set later is never
    // consulted.
    static std::once_flag once;
    static DirectXVersion version;
    std::call_once(once, [] {
        if (directXVersionProbe && directXVersionProbe())
            version.major = 9;
    });
    return version;
}

int directXVersionCode()
{
    DirectXVersion v = currentDirectXVersion();
    // Packs the version as decimal digits: major 9 with minor and letter 0 gives 900.
    return v.major * 100 + v.minor * 10 + v.letter;
}

std::vector<std::string> deviceReportLines()
{
    std::vector<std::string> out;
    CpuFacts cpu = readCpuFacts();
    MemoryFacts memory = readMemoryFacts();
    out.push_back(line("OS_VER = %d", {int(windowsVersionCode)}));
    out.push_back(line("CPU_NAME = %s", {engineText(cpu.brand).c_str()}));
    out.push_back(line("CPU_MMX = %d", {int(cpu.mmx)}));
    out.push_back(line("CPU_SSE = %d", {int(cpu.sse)}));
    out.push_back(line("CPU_SSE2 = %d", {int(cpu.sse2)}));
    out.push_back(line("CPU_CORENUM = %d", {systemFacts.processors}));
    out.push_back(line("CPU_COREUSE = %d", {systemFacts.workerThreads}));
    out.push_back(line("DirectX_VER = %d", {directXVersionCode()}));
    out.push_back(line("MEM_TOTAL = %u MB", {memory.totalMegabytes}));
    out.push_back(line("MEM_AVAIL = %u MB", {memory.availableMegabytes}));
    HostDisplayMode desktop;
    videoDisplayDesktopMode(0, desktop);
    out.push_back(line("SCREEN = %d x %d x %d bit (%dHz)",
                       {desktop.width, desktop.height, desktop.bitsPerPixel, desktop.refreshRate}));
    out.push_back(line("ADMIN = %d", {int(runningAsAdministrator())}));
    videoLines(out);
    soundLines(out, false);
    soundLines(out, true);
    displayModeLines(out);
    return out;
}

int writeDeviceReportFile(const std::string& folder)
{
    std::string text;
    // Each line is also traced, and every line ends with CRLF.
    for (const std::string& l : deviceReportLines()) {
        trace("%s", {l.c_str()});
        text += l;
        text += "\r\n";
    }
    // Writes info.txt in folder with one atomic write, returning 0 on success and -1 otherwise.
    return hostWriteFileAtomic(hostJoin(folder, "info.txt"), text.data(), text.size()) == hostOk ? 0 : -1;
}
