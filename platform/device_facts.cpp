/*
 * Gathers machine facts for a report. The sources are CPUID leaves on x86 (reported as failing
 * elsewhere), /proc/meminfo, the effective user id, SDL's audio devices and video driver, and an
 * EGL probe. EGL entry points come from dlopen and dlsym, so a machine without libEGL only gets
 * empty GlesFacts. probeGlesContext runs probeOnce under std::call_once and returns copies of the
 * stored result, so the probe context is made at most once per process.
 */
#include "platform/device_facts.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/video.h"

namespace {

#if defined(__x86_64__) || defined(__i386__)
bool cpuidLeaf(unsigned leaf, unsigned regs[4])
{
    return __get_cpuid(leaf, &regs[0], &regs[1], &regs[2], &regs[3]) != 0;
}
#else
// Off x86, every leaf fails with zeroed registers, so readCpuFacts returns its defaults.
bool cpuidLeaf(unsigned, unsigned regs[4])
{
    regs[0] = regs[1] = regs[2] = regs[3] = 0;
    return false;
}
#endif

// Trims spaces only, at both ends. A string of only spaces, or an empty one, becomes empty; "  ab
// c  " becomes "ab c".
std::string trimmed(std::string s)
{
    size_t first = s.find_first_not_of(' ');
    size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// The EGL calls used by the probe, looked up at run time so the runtime needs no EGL
// at link time (a machine without it reports no GPU).
using EglDisplay = void*;
using EglConfig = void*;
using EglContext = void*;
// Every pointer is null until looked up. probeOnce needs all of them except getPlatformDisplay,
// which is optional.
struct EglCalls {
    EglDisplay (*getPlatformDisplay)(unsigned, void*, const intptr_t*) = nullptr;
    EglDisplay (*getDisplay)(void*) = nullptr;
    unsigned (*initialize)(EglDisplay, int*, int*) = nullptr;
    unsigned (*chooseConfig)(EglDisplay, const int*, EglConfig*, int, int*) = nullptr;
    unsigned (*bindApi)(unsigned) = nullptr;
    EglContext (*createContext)(EglDisplay, EglConfig, EglContext, const int*) = nullptr;
    unsigned (*makeCurrent)(EglDisplay, void*, void*, EglContext) = nullptr;
    unsigned (*destroyContext)(EglDisplay, EglContext) = nullptr;
    unsigned (*terminate)(EglDisplay) = nullptr;
    void* (*getProcAddress)(const char*) = nullptr;
};

constexpr unsigned eglPlatformSurfacelessMesa = 0x31DD;
constexpr int eglRenderableType = 0x3040, eglOpenglEs3Bit = 0x40, eglNone = 0x3038, eglSurfaceType = 0x3033;
constexpr int eglContextMajorVersion = 0x3098;
constexpr unsigned eglOpenglEsApi = 0x30A0;
constexpr unsigned glRenderer = 0x1F01;

template <class F>
bool look(void* library, const char* name, F& into)
{
    into = reinterpret_cast<F>(dlsym(library, name));
    return into != nullptr;
}

GlesFacts probeOnce()
{
    GlesFacts facts;
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return facts;
    EglCalls egl;
    // The && chain stops at the first missing symbol, and any miss abandons the probe with the
    // library closed.
    bool ok = look(library, "eglGetDisplay", egl.getDisplay) && look(library, "eglInitialize", egl.initialize) &&
              look(library, "eglChooseConfig", egl.chooseConfig) && look(library, "eglBindAPI", egl.bindApi) &&
              look(library, "eglCreateContext", egl.createContext) && look(library, "eglMakeCurrent", egl.makeCurrent) &&
              look(library, "eglDestroyContext", egl.destroyContext) && look(library, "eglTerminate", egl.terminate) &&
              look(library, "eglGetProcAddress", egl.getProcAddress);
    // Looked up outside the chain, so its absence only sends the probe to eglGetDisplay.
    look(library, "eglGetPlatformDisplay", egl.getPlatformDisplay);
    if (!ok) {
        dlclose(library);
        return facts;
    }
    // Surfaceless first: it needs no display server.
    EglDisplay display = egl.getPlatformDisplay ? egl.getPlatformDisplay(eglPlatformSurfacelessMesa, nullptr, nullptr)
                                                : nullptr;
    int major = 0, minor = 0;
    // If the surfaceless display is missing or will not initialise, the default display is tried.
    // If that fails too, no GPU is reported.
    if (!display || !egl.initialize(display, &major, &minor)) {
        display = egl.getDisplay(nullptr);
        if (!display || !egl.initialize(display, &major, &minor)) {
            dlclose(library);
            return facts;
        }
    }
    // Asks for one OpenGL ES 3 renderable config with a surface type of 0, because the context is
    // only ever made current without surfaces.
    const int configAttributes[] = {eglRenderableType, eglOpenglEs3Bit, eglSurfaceType, 0, eglNone};
    const int contextAttributes[] = {eglContextMajorVersion, 3, eglNone};
    EglConfig config = nullptr;
    int found = 0;
    EglContext context = nullptr;
    if (egl.chooseConfig(display, configAttributes, &config, 1, &found) && found > 0 && egl.bindApi(eglOpenglEsApi))
        context = egl.createContext(display, config, nullptr, contextAttributes);
    // A created context alone marks the GPU available. The renderer string also needs the context
    // made current with no draw or read surface, and it stays empty if that or glGetString fails.
    if (context) {
        facts.available = true;
        if (egl.makeCurrent(display, nullptr, nullptr, context)) {
            using GetString = const unsigned char* (*)(unsigned);
            auto getString = reinterpret_cast<GetString>(egl.getProcAddress("glGetString"));
            const unsigned char* text = getString ? getString(glRenderer) : nullptr;
            if (text)
                facts.renderer = reinterpret_cast<const char*>(text);
            // The context is released before it is destroyed. The display is terminated on every
            // path where it was initialised.
            egl.makeCurrent(display, nullptr, nullptr, nullptr);
        }
        egl.destroyContext(display, context);
    }
    egl.terminate(display);
    // The library stays loaded: drivers it pulled in may keep threads.
    return facts;
}

}  // namespace

CpuFacts readCpuFacts()
{
    CpuFacts f;
    unsigned r[4] = {};
    if (!cpuidLeaf(0, r))
        return f;
    // The vendor text is the bytes of EBX, EDX and ECX in that order. The zeroed 13th byte ends
    // the string.
    char vendor[13] = {};
    std::memcpy(vendor, &r[1], 4);
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    f.vendor = vendor;
    // Leaf 1 is read only when leaf 0's EAX reaches it. Its EAX holds stepping, model and family
    // in its three lowest 4-bit fields, and EDX bits set the feature flags.
    if (r[0] >= 1 && cpuidLeaf(1, r)) {
        f.stepping = r[0] & 0xF;
        f.model = (r[0] >> 4) & 0xF;
        f.family = (r[0] >> 8) & 0xF;
        unsigned edx = r[3];
        f.fpu = edx & 1u;
        f.tsc = edx & (1u << 4);
        f.msr = edx & (1u << 5);
        f.cmov = edx & (1u << 15);
        f.mmx = edx & (1u << 23);
        f.sse = edx & (1u << 25);
        f.sse2 = edx & (1u << 26);
    }
    unsigned top[4] = {};
    // The base extended leaf's EAX tells the highest extended leaf present.
    if (!cpuidLeaf(0x80000000u, top))
        return f;
    if (top[0] >= 0x80000001u && cpuidLeaf(0x80000001u, r)) {
        f.mmxExtensions = r[3] & (1u << 22);
        f.threeDNowExtended = r[3] & (1u << 30);
        f.threeDNow = r[3] & (1u << 31);
    }
    // Three leaves of 16 bytes make the 48-byte brand, and the zeroed 49th byte ends it.
    if (top[0] >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned i = 0; i < 3; ++i) {
            cpuidLeaf(0x80000002u + i, r);
            std::memcpy(brand + 16 * i, r, 16);
        }
        f.brand = trimmed(brand);
    }
    return f;
}

MemoryFacts readMemoryFacts()
{
    MemoryFacts m;
    std::ifstream in("/proc/meminfo");
    // Each line is read as a key and a kilobyte count. Example: "MemTotal: 16384000 kB" gives
    // 16000 MB. Without the file, both values stay 0.
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string key;
        unsigned long long kilobytes = 0;
        words >> key >> kilobytes;
        if (key == "MemTotal:")
            m.totalMegabytes = uint32_t(kilobytes / 1024);
        else if (key == "MemAvailable:")
            m.availableMegabytes = uint32_t(kilobytes / 1024);
    }
    return m;
}

bool runningAsAdministrator() { return geteuid() == 0; }

std::vector<SoundDeviceFacts> listSoundDevices(bool capture)
{
    std::vector<SoundDeviceFacts> devices;
    // Nothing is listed in headless video mode or when SDL audio is not initialised.
    if (videoIsHeadless() || SDL_WasInit(SDL_INIT_AUDIO) == 0)
        return devices;
    int count = SDL_GetNumAudioDevices(capture ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        SoundDeviceFacts d;
        const char* name = SDL_GetAudioDeviceName(i, capture ? 1 : 0);
        d.name = name ? name : "";
        SDL_AudioSpec spec{};
        // Channels stay 0 when the spec cannot be read, and the test open then asks for 2.
        if (SDL_GetAudioDeviceSpec(i, capture ? 1 : 0, &spec) == 0)
            d.channels = spec.channels;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = uint8_t(d.channels > 0 ? d.channels : 2);
        want.samples = 1024;
        // Each device is opened briefly in the wanted format and closed at once, only to learn
        // whether it opens.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, capture ? 1 : 0, &want, nullptr, 0);
        if (id != 0) {
            d.opens = true;
            SDL_CloseAudioDevice(id);
        }
        devices.push_back(std::move(d));
    }
    return devices;
}

std::string videoDriverName()
{
    if (videoIsHeadless())
        return "headless";
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

GlesFacts probeGlesContext()
{
    static std::once_flag once;
    static GlesFacts facts;
    std::call_once(once, [] { facts = probeOnce(); });
    return facts;
}
