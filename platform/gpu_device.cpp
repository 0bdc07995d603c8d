// The EGL + OpenGL ES 3 driver: the only code with EGL and GL headers. libEGL is
// loaded at run time, so a machine without it simply has no GPU; every GL entry point
// the driver uses is fetched once into one table.
//
// The device never has a window surface: a surfaceless display (Mesa), else the first
// EGL device, else the default display with a 1 x 1 pbuffer. The back buffer is a
// frame buffer with an RGBA8 colour buffer of the screen size; a second frame buffer
// is pointed at whichever texture is the target. Pixel centres lie at half-integers
// in GL, so a quad at integer corners maps texel centres onto pixel centres.
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

// With both switches at 0 the EGL and GLES headers declare only the function pointer types, not
// the functions, so nothing here binds to libEGL or libGLESv2 at link time; every call goes
// through the EntryPoints table.
#define EGL_EGL_PROTOTYPES 0
#define GL_GLES_PROTOTYPES 0
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include "platform/gpu_driver.h"

#ifndef EGL_PLATFORM_SURFACELESS_MESA
// Supplied only when the installed eglext.h lacks it, so openDisplay still builds; the value is
// passed straight to eglGetPlatformDisplayEXT.
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif
#ifndef GL_GUILTY_CONTEXT_RESET
#define GL_GUILTY_CONTEXT_RESET 0x8253
#endif

namespace {

// --- the entry points
#define EGL_ENTRY_POINTS(X)                                                                                      \
    X(PFNEGLGETPROCADDRESSPROC, eglGetProcAddress) X(PFNEGLGETDISPLAYPROC, eglGetDisplay)                        \
    X(PFNEGLINITIALIZEPROC, eglInitialize) X(PFNEGLTERMINATEPROC, eglTerminate)                                  \
    X(PFNEGLCHOOSECONFIGPROC, eglChooseConfig) X(PFNEGLBINDAPIPROC, eglBindAPI)                                  \
    X(PFNEGLCREATECONTEXTPROC, eglCreateContext) X(PFNEGLDESTROYCONTEXTPROC, eglDestroyContext)                  \
    X(PFNEGLMAKECURRENTPROC, eglMakeCurrent) X(PFNEGLQUERYSTRINGPROC, eglQueryString)                            \
    X(PFNEGLCREATEPBUFFERSURFACEPROC, eglCreatePbufferSurface) X(PFNEGLDESTROYSURFACEPROC, eglDestroySurface)   \
    X(PFNEGLRELEASETHREADPROC, eglReleaseThread) X(PFNEGLGETCURRENTCONTEXTPROC, eglGetCurrentContext)

// Each X(type, name) pair becomes a null-initialised field of EntryPoints and a lookup in
// loadLibrary (EGL) or loadGlEntryPoints (GL), where GL entries are also checked for presence; a
// new call needs its pair added here.
#define GL_ENTRY_POINTS(X)                                                                                       \
    X(PFNGLGETSTRINGPROC, glGetString) X(PFNGLGETINTEGERVPROC, glGetIntegerv) X(PFNGLGETERRORPROC, glGetError)   \
    X(PFNGLENABLEPROC, glEnable) X(PFNGLDISABLEPROC, glDisable) X(PFNGLDEPTHMASKPROC, glDepthMask)               \
    X(PFNGLBLENDFUNCPROC, glBlendFunc) X(PFNGLBLENDEQUATIONPROC, glBlendEquation)                                \
    X(PFNGLVIEWPORTPROC, glViewport) X(PFNGLCLEARCOLORPROC, glClearColor) X(PFNGLCLEARPROC, glClear)             \
    X(PFNGLGENTEXTURESPROC, glGenTextures) X(PFNGLDELETETEXTURESPROC, glDeleteTextures)                          \
    X(PFNGLBINDTEXTUREPROC, glBindTexture) X(PFNGLTEXSTORAGE2DPROC, glTexStorage2D)                              \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D) X(PFNGLTEXPARAMETERIPROC, glTexParameteri)                        \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture) X(PFNGLPIXELSTOREIPROC, glPixelStorei)                            \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)          \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)      \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)                                               \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)                                                 \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)      \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)      \
    X(PFNGLGENBUFFERSPROC, glGenBuffers) X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                              \
    X(PFNGLBINDBUFFERPROC, glBindBuffer) X(PFNGLBUFFERDATAPROC, glBufferData)                                    \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)                      \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer) X(PFNGLREADPIXELSPROC, glReadPixels)                                  \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)          \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)        \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) X(PFNGLDRAWARRAYSPROC, glDrawArrays)          \
    X(PFNGLCREATESHADERPROC, glCreateShader) X(PFNGLSHADERSOURCEPROC, glShaderSource)                            \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) X(PFNGLGETSHADERIVPROC, glGetShaderiv)                            \
    X(PFNGLDELETESHADERPROC, glDeleteShader) X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                          \
    X(PFNGLATTACHSHADERPROC, glAttachShader) X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation)                \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                              \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) X(PFNGLUSEPROGRAMPROC, glUseProgram)                              \
    X(PFNGLVALIDATEPROGRAMPROC, glValidateProgram) X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)          \
    X(PFNGLUNIFORM1IPROC, glUniform1i) X(PFNGLUNIFORM1FPROC, glUniform1f) X(PFNGLUNIFORM2FPROC, glUniform2f)     \
    X(PFNGLFINISHPROC, glFinish)

// The EGL part is fetched once and carried across deviceStop; the GL part is fetched again by each
// context that loadGlEntryPoints runs for. The three fields after the lists are optional and stay
// null when not found.
struct EntryPoints {
#define DECLARE(type, name) type name = nullptr;
    EGL_ENTRY_POINTS(DECLARE)
    GL_ENTRY_POINTS(DECLARE)
#undef DECLARE
    PFNEGLGETPLATFORMDISPLAYEXTPROC eglGetPlatformDisplayEXT = nullptr;
    PFNEGLQUERYDEVICESEXTPROC eglQueryDevicesEXT = nullptr;
    // The core reset query or its EXT form, whichever is found; deviceLost treats null as a
    // context that is never reset.
    GLenum (*glGetGraphicsResetStatus)() = nullptr;
};

// --- the test switch
struct FaultPlan {
    // A start step that always fails; the last matching step name in the list wins.
    GpuStartStep step = gpuStepNone;
    // Set by "texture": textureCreate then returns 0, while the start's own textures go through
    // makeTexture directly and are not affected.
    bool textures = false;
    // Set by "rebuild": faultAt then fails every checked step once startCount passes 1.
    bool rebuild = false;
    long loseAt = 0;  // the loss check that reports a loss (1-based), 0 none
};

// A comma-separated list of faults.
FaultPlan readFaultPlan()
{
    FaultPlan plan;
    const char* v = std::getenv("MOVANE_GPU_FAULT");
    // An unset switch reads as an empty list and yields the default plan.
    std::string list = v ? v : "";
    size_t at = 0;
    // Example: "lose@3,texture" gives the items "lose@3" then "texture", so loseAt is 3 and
    // textures is true. Empty items, as from ",,", match nothing.
    while (at < list.size()) {
        size_t end = list.find(',', at);
        std::string item = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // After the last item at jumps to the end of the string, which ends the loop.
        at = end == std::string::npos ? list.size() : end + 1;
        // strtol gives 0 for "lose@" without digits, which means no loss.
        if (item.rfind("lose@", 0) == 0)
            plan.loseAt = std::strtol(item.c_str() + 5, nullptr, 10);
        // Flags only switch on: a later item never clears an earlier one.
        plan.textures = plan.textures || item == "texture";
        plan.rebuild = plan.rebuild || item == "rebuild";
        // Step 0 (none) is skipped, so no item can select it.
        for (int s = 1; s < gpuStepCount; ++s)
            if (item == gpuStepName(GpuStartStep(s)))
                plan.step = GpuStartStep(s);
    }
    return plan;
}

// --- the device
struct TextureInfo {
    // The size given at creation; it bounds fills and sizes the viewport when the texture is the
    // target.
    int32_t width = 0, height = 0;
};

// All driver state in one value; deviceStop resets it to defaults except for the libraries and
// entry points, so a zero object name means that object does not exist now.
struct Device {
    // The libEGL handle, stored only after every EGL entry point was found; it is not closed
    // again.
    void* library = nullptr;
    // libGLESv2 when it could be opened; null makes loadGlEntryPoints rely on eglGetProcAddress
    // alone.
    void* glesLibrary = nullptr;
    EntryPoints gl;
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    // Made only on the default-display path; on the other paths the context is made current with
    // no surface.
    EGLSurface pbuffer = EGL_NO_SURFACE;
    // The screen size from the request: the back buffer, both render textures and the read buffer
    // take it.
    int32_t width = 0, height = 0;
    // backFrame holds the backColour renderbuffer; textureFrame has no fixed attachment and
    // targetBegin points it at the target texture.
    GLuint backFrame = 0, backColour = 0, textureFrame = 0;
    GLuint readBuffer = 0;
    GLuint renderA = 0, renderB = 0, white = 0, black = 0;
    GLuint vertexArray = 0, vertexBuffer = 0;
    // Indexed by drawQuad's which value: 0 for the stage modes, 1 for the mask pass, 2 for the
    // companion pass.
    GLuint programs[3] = {};  // stage, mask pass, companion pass
    // Uniform locations per program index; stageMode exists only in program 0, and the second
    // sampler, alpha and fade only at indices 1 and 2.
    GLint screenSize[3] = {}, stageMode = -1, layerSampler[3] = {}, secondSampler[3] = {};
    GLint alphaVal[3] = {}, fadeVal[3] = {}, fadeVal2[3] = {};
    // The program last put in use, so drawQuad calls glUseProgram only when the program changes.
    GLuint currentProgram = 0;
    // The current target's size, set by targetBegin; drawQuad passes it to the vertex shader and
    // targetRead bounds reads by it.
    int32_t targetWidth = 0, targetHeight = 0;
    // Every texture made through makeTexture, including the render, white and black textures;
    // deviceStop deletes them all, and ids not in it are refused by fill, target and draw.
    std::unordered_map<GLuint, TextureInfo> textures;
    // True from the point in deviceStart where GL objects begin to exist; ensureCurrent refuses
    // every call while it is false.
    bool running = false;
};

Device device;
FaultPlan faults;
std::string faultText;  // the switch as last read: the counts below restart when it changes
// Starts since the switch last changed: 1 during the first, which is what "rebuild" compares
// against.
int startCount = 0;
// Kept across starts until the switch changes, so a lose@N item fires only once per switch value.
long lossChecks = 0;

// Reads the switch again at every start, so a test can change it between starts.
void readFaults()
{
    const char* v = std::getenv("MOVANE_GPU_FAULT");
    std::string text = v ? v : "";
    // startCount is 0 only before the first start, so the counters restart then as well as when
    // the text differs.
    if (text != faultText || startCount == 0) {
        faultText = text;
        startCount = 0;
        lossChecks = 0;
    }
    // The plan is parsed again even when the text is unchanged; only the counters survive.
    faults = readFaultPlan();
}

// The context is current on one thread at a time: the start releases it, and the
// first call from the thread that draws (the frame tick's: the main thread, or the
// script thread in script-thread mode) takes it.
thread_local const void* currentOn = nullptr;  // the device start this thread holds

// Makes the device's context current on the calling thread; false when the device is not running
// or EGL refuses.
bool ensureCurrent()
{
    if (!device.running)
        return false;
    // The thread-local mark alone is not enough: after a stop and restart elsewhere this thread's
    // mark stays set while the context EGL has current may differ, so the live context is compared
    // too.
    if (currentOn == &device.context && device.gl.eglGetCurrentContext() == device.context)
        return true;
    // pbuffer is EGL_NO_SURFACE unless the default-display path made one, so on the other paths
    // the context becomes current without a surface.
    if (!device.gl.eglMakeCurrent(device.display, device.pbuffer, device.pbuffer, device.context))
        return false;
    currentOn = &device.context;
    return true;
}

// With "rebuild" every check in the second and later starts fails; the first one checked is the
// library step, so such a start reports gpuStepLibrary.
bool faultAt(GpuStartStep step)
{
    return faults.step == step || (faults.rebuild && startCount > 1);
}

// Opens the file MOVANE_EGL_LIBRARY names when it is set and non-empty, else libEGL.so.1, and
// fetches the EGL entry points all or nothing.
bool loadLibrary()
{
    const char* name = std::getenv("MOVANE_EGL_LIBRARY");
    void* library = dlopen(name && *name ? name : "libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    EntryPoints& e = device.gl;
    // One missing entry point rejects the library: the table is cleared and the library closed, so
    // device.library stays null and the next start tries again.
    bool complete = true;
#define LOAD_EGL(type, fn) e.fn = reinterpret_cast<type>(dlsym(library, #fn)); complete = complete && e.fn;
    EGL_ENTRY_POINTS(LOAD_EGL)
#undef LOAD_EGL
    if (!complete) {
        e = EntryPoints{};
        dlclose(library);
        return false;
    }
    device.library = library;
    // These two are optional; openDisplay checks them for null before any use.
    e.eglGetPlatformDisplayEXT =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(e.eglGetProcAddress("eglGetPlatformDisplayEXT"));
    e.eglQueryDevicesEXT = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(e.eglGetProcAddress("eglQueryDevicesEXT"));
    return true;
}

// GL entry points come from EGL, else from libGLESv2 itself.
bool loadGlEntryPoints()
{
    // Runs once a context is current; libGLESv2 is opened on the first call only and then reused.
    EntryPoints& e = device.gl;
    if (!device.glesLibrary)
        device.glesLibrary = dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_LOCAL);
    // Prefers the library's own symbol and falls back to eglGetProcAddress for names it lacks or
    // when it could not be opened.
    auto find = [&](const char* n) -> void* {
        void* p = device.glesLibrary ? dlsym(device.glesLibrary, n) : nullptr;
        return p ? p : reinterpret_cast<void*>(e.eglGetProcAddress(n));
    };
// Any core GL function still null fails the context step, which openContext then retries on the
// software rasteriser.
#define LOAD_GL(type, fn) e.fn = reinterpret_cast<type>(find(#fn));
    GL_ENTRY_POINTS(LOAD_GL)
#undef LOAD_GL
#define CHECK_GL(type, fn) if (!e.fn) return false;
    GL_ENTRY_POINTS(CHECK_GL)
#undef CHECK_GL
    void* reset = find("glGetGraphicsResetStatus");
    // The core name first, then the EXT name; when both are missing the pointer stays null.
    if (!reset)
        reset = find("glGetGraphicsResetStatusEXT");
    e.glGetGraphicsResetStatus = reinterpret_cast<GLenum (*)()>(reset);
    return true;
}

// A whole-word search in a space-separated extension list; a null list contains nothing.
bool hasExtension(const char* list, const char* name)
{
    if (!list)
        return false;
    size_t n = std::strlen(name);
    // Example: "EGL_EXT_a" in "EGL_EXT_ab EGL_EXT_a": the first hit is followed by 'b' and is
    // skipped, the search resumes n bytes on, and the second hit, after a space and before the
    // end, matches.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == 0))
            return true;
    return false;
}

// Surfaceless Mesa, then the first EGL device, then the default display (which
// needs a pbuffer to be current).
bool openDisplay(bool& needsPbuffer)
{
    EntryPoints& e = device.gl;
    // Queried against no display, which returns the client extensions where the platform
    // extensions are listed.
    const char* clientExtensions = e.eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    needsPbuffer = false;
    // Each platform path needs both its extension and the entry point; a null display falls
    // through to the next path.
    if (e.eglGetPlatformDisplayEXT && hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        device.display = e.eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (device.display != EGL_NO_DISPLAY)
            return true;
    }
    if (e.eglGetPlatformDisplayEXT && e.eglQueryDevicesEXT && hasExtension(clientExtensions, "EGL_EXT_platform_device")) {
        // Only the first device is asked for and used.
        EGLDeviceEXT devices[1];
        EGLint count = 0;
        if (e.eglQueryDevicesEXT(1, devices, &count) && count > 0) {
            device.display = e.eglGetPlatformDisplayEXT(EGL_PLATFORM_DEVICE_EXT, devices[0], nullptr);
            if (device.display != EGL_NO_DISPLAY)
                return true;
        }
    }
    // The last resort marks a pbuffer as needed even when the display fails, but then false is
    // returned and the start stops at the display step.
    device.display = e.eglGetDisplay(EGL_DEFAULT_DISPLAY);
    needsPbuffer = true;
    return device.display != EGL_NO_DISPLAY;
}

// Asks for one RGBA8 config able to run ES 3; a surface type of 0 demands no surface support, used
// when no pbuffer will be made.
bool chooseConfig(EGLConfig& config, bool pbuffer)
{
    const EGLint attributes[] = {
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, pbuffer ? EGL_PBUFFER_BIT : 0, EGL_NONE,
    };
    EGLint count = 0;
    // Success needs both the call and at least one matching config.
    return device.gl.eglChooseConfig(device.display, attributes, &config, 1, &count) && count > 0;
}

// An ES 3 context, asking for reset notification when the display offers it.
bool createContext(EGLConfig config, bool pbuffer)
{
    EntryPoints& e = device.gl;
    e.eglBindAPI(EGL_OPENGL_ES_API);
    // When robust, the list asks for context loss on reset; otherwise EGL_NONE takes that slot and
    // ends the list early, so the pair after it is never read.
    bool robust = hasExtension(e.eglQueryString(device.display, EGL_EXTENSIONS), "EGL_EXT_create_context_robustness");
    EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
        robust ? EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT : EGL_NONE, EGL_LOSE_CONTEXT_ON_RESET_EXT, EGL_NONE,
    };
    device.context = e.eglCreateContext(device.display, config, EGL_NO_CONTEXT, attributes);
    if (device.context == EGL_NO_CONTEXT)
        return false;
    // Only the default display gets a 1 x 1 pbuffer; the drawing itself goes to the frame buffers
    // that targetBegin binds.
    if (pbuffer) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        device.pbuffer = e.eglCreatePbufferSurface(device.display, config, size);
    }
    // A failed make-current destroys the context again, so openContext sees none and moves on.
    if (e.eglMakeCurrent(device.display, device.pbuffer, device.pbuffer, device.context))
        return true;
    e.eglDestroyContext(device.display, device.context);
    device.context = EGL_NO_CONTEXT;
    return false;
}

// Display, initialisation, configuration and context; the software rasteriser is
// tried after the hardware driver (only it when skipHardware).
GpuStartStep openContext(bool skipHardware)
{
    EntryPoints& e = device.gl;
    // Attempt 0 is the hardware driver, attempt 1 the software rasteriser; skipHardware starts at
    // 1.
    for (int attempt = skipHardware ? 1 : 0; attempt < 2; ++attempt) {
        // Set with overwrite in the process environment, where it stays for later starts too.
        if (attempt == 1)
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        bool pbuffer = false;
        // Display, initialise and config failures end the start at once; only the context step
        // gets a second attempt.
        if (faultAt(gpuStepDisplay) || !openDisplay(pbuffer))
            return gpuStepDisplay;
        EGLint major = 0, minor = 0;
        if (faultAt(gpuStepInitialise) || !e.eglInitialize(device.display, &major, &minor))
            return gpuStepInitialise;
        EGLConfig config = nullptr;
        if (faultAt(gpuStepConfig) || !chooseConfig(config, pbuffer))
            return gpuStepConfig;
        // The context step covers both making the context and loading the GL entry points.
        if (!faultAt(gpuStepContext) && createContext(config, pbuffer) && loadGlEntryPoints())
            return gpuStepNone;
        // Tears the failed attempt down so the software attempt opens a fresh display; after the
        // last attempt the context step is reported.
        if (device.context != EGL_NO_CONTEXT)
            e.eglMakeCurrent(device.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        e.eglTerminate(device.display);
        device.display = EGL_NO_DISPLAY;
    }
    return gpuStepContext;
}

// Reads one error flag; makeTexture drains the queue first so the check covers only its own calls.
bool glOk() { return device.gl.glGetError() == GL_NO_ERROR; }

GLuint makeTexture(int32_t w, int32_t h, GpuTexelFormat format)
{
    // Zero or negative sizes make no texture.
    if (w < 1 || h < 1)
        return 0;
    EntryPoints& g = device.gl;
    // Drains errors left by earlier calls so glOk below judges only this texture's calls.
    while (g.glGetError() != GL_NO_ERROR) {
    }
    GLuint t = 0;
    g.glGenTextures(1, &t);
    if (!t)
        return 0;
    g.glBindTexture(GL_TEXTURE_2D, t);
    // Immutable storage with one level; RGBA4 only when asked for.
    g.glTexStorage2D(GL_TEXTURE_2D, 1, format == gpuTexelRgba4 ? GL_RGBA4 : GL_RGBA8, w, h);
    // Linear filtering with no mipmaps, and clamped edges so coordinates past the border repeat
    // the edge texel.
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    g.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!glOk()) {
        g.glDeleteTextures(1, &t);
        return 0;
    }
    // Recorded only after every call succeeded.
    device.textures[t] = TextureInfo{w, h};
    return t;
}

bool fillTexture(GLuint t, int32_t w, int32_t h, GpuTexelFormat format, const void* texels)
{
    EntryPoints& g = device.gl;
    auto it = device.textures.find(t);
    // Only textures made through makeTexture are filled; the region may be smaller than the
    // texture and always starts at texel (0, 0).
    if (it == device.textures.end() || w > it->second.width || h > it->second.height)
        return false;
    g.glBindTexture(GL_TEXTURE_2D, t);
    // Rows are packed: alignment 2 suits 2-byte RGBA4 texels and 4 suits RGBA8, so no width gets
    // row padding.
    g.glPixelStorei(GL_UNPACK_ALIGNMENT, format == gpuTexelRgba4 ? 2 : 4);
    g.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA,
                      format == gpuTexelRgba4 ? GL_UNSIGNED_SHORT_4_4_4_4 : GL_UNSIGNED_BYTE, texels);
    return glOk();
}

GLuint solidTexture(uint8_t value)
{
    // Every colour byte takes the value and alpha is 255: 255 gives opaque white, 0 opaque black.
    const uint8_t texel[4] = {value, value, value, 255};
    GLuint t = makeTexture(1, 1, gpuTexelRgba8);
    // A failed fill deletes the texture and drops it from the map, so 0 comes back.
    if (t && !fillTexture(t, 1, 1, gpuTexelRgba8, texel)) {
        device.gl.glDeleteTextures(1, &t);
        device.textures.erase(t);
        t = 0;
    }
    return t;
}

bool makeBackBuffer()
{
    EntryPoints& g = device.gl;
    // backFrame is left bound while its status is checked, so the check judges the back buffer;
    // textureFrame is only generated here.
    g.glGenFramebuffers(1, &device.backFrame);
    g.glGenRenderbuffers(1, &device.backColour);
    g.glBindRenderbuffer(GL_RENDERBUFFER, device.backColour);
    g.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, device.width, device.height);
    g.glBindFramebuffer(GL_FRAMEBUFFER, device.backFrame);
    g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, device.backColour);
    g.glGenFramebuffers(1, &device.textureFrame);
    return g.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && device.textureFrame && glOk();
}

bool makeReadBuffer()
{
    EntryPoints& g = device.gl;
    g.glGenBuffers(1, &device.readBuffer);
    g.glBindBuffer(GL_PIXEL_PACK_BUFFER, device.readBuffer);
    // Sized for a whole screen, the most targetRead will read: 640 x 480 gives 1,228,800 bytes.
    g.glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(device.width) * device.height * 4, nullptr, GL_STREAM_READ);
    // Unbound so no pack buffer is bound outside targetRead, which binds it itself.
    g.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return device.readBuffer && glOk();
}

// Vertex: x, y, z, rhw; colour bytes; texture coordinates.
struct Vertex {
    // x and y in target pixels; z and rhw fill the rest of the position attribute, of which the
    // vertex shader uses only x and y.
    float x, y, z, rhw;
    // Normalised by the attribute setup: byte 255 reaches the shader as 1.0.
    uint8_t colour[4];
    float u, v;
};
// The attribute offsets 0, 16 and 20 in makeVertexArray rely on this packed layout.
static_assert(sizeof(Vertex) == 28);

bool makeVertexArray()
{
    EntryPoints& g = device.gl;
    g.glGenVertexArrays(1, &device.vertexArray);
    g.glBindVertexArray(device.vertexArray);
    g.glGenBuffers(1, &device.vertexBuffer);
    g.glBindBuffer(GL_ARRAY_BUFFER, device.vertexBuffer);
    // Room for one quad's four vertices, replaced by each drawQuad.
    g.glBufferData(GL_ARRAY_BUFFER, sizeof(Vertex) * 4, nullptr, GL_STREAM_DRAW);
    // Locations 0, 1 and 2 match the layout qualifiers of the vertex shader.
    g.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(0));
    g.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    g.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
    for (GLuint i = 0; i < 3; ++i)
        g.glEnableVertexAttribArray(i);
    // Failure here is not fatal, but drawQuad refuses to draw without a vertex array.
    return device.vertexArray && device.vertexBuffer && glOk();
}

// --- the programs
constexpr const char* vertexSource = R"(#version 300 es
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texcoord;
uniform vec2 screenSize;
out vec4 diffuse;
out vec2 uv;
void main() {
    gl_Position = vec4(position.x * 2.0 / screenSize.x - 1.0, position.y * 2.0 / screenSize.y - 1.0, 0.0, 1.0);
    diffuse = colour;
    uv = texcoord;
}
)";

// stageMode holds the GpuStage value: 0 to 3 pick the first four branches and any larger value the
// last; with mode 2 and t.a 0 the result is white with alpha 0.
constexpr const char* stageSource = R"(#version 300 es
precision highp float;
uniform sampler2D layerTexture;
uniform int stageMode;
in vec4 diffuse;
in vec2 uv;
out vec4 result;
void main() {
    vec4 t = texture(layerTexture, uv);
    vec4 d = diffuse;
    if (stageMode == 0) result = vec4(t.rgb, t.a * d.a);
    else if (stageMode == 1) result = d * t;
    else if (stageMode == 2) result = vec4(mix(vec3(1.0), d.rgb * t.rgb, t.a), t.a);
    else if (stageMode == 3) result = vec4(d.rgb * t.rgb * t.a, t.a);
    else result = vec4(d.rgb * t.rgb, t.a);
}
)";

// The mask pass: the layer's colour, its alpha faded by the mask's red byte (texel
// channel b: the bytes are BGRA).
constexpr const char* maskSource = R"(#version 300 es
precision highp float;
uniform sampler2D layerTexture;
uniform sampler2D secondTexture;
uniform float alphaVal;
uniform float fadeVal;
uniform float fadeVal2;
in vec4 diffuse;
in vec2 uv;
out vec4 result;
void main() {
    vec4 t = texture(layerTexture, uv);
    float m = texture(secondTexture, uv).b;
    result = vec4(t.rgb, t.a * alphaVal * clamp((fadeVal - 0.5 * m) * fadeVal2, 0.0, 1.0));
}
)";

// fade 0 gives the layer texel, 1 the second texture's texel and 0.5 an even blend; alpha then
// scales the blended alpha.
constexpr const char* companionSource = R"(#version 300 es
precision highp float;
uniform sampler2D layerTexture;
uniform sampler2D secondTexture;
uniform float alphaVal;
uniform float fadeVal;
in vec4 diffuse;
in vec2 uv;
out vec4 result;
void main() {
    vec4 c = mix(texture(layerTexture, uv), texture(secondTexture, uv), fadeVal);
    result = vec4(c.rgb, c.a * alphaVal);
}
)";

// Returns 0 and deletes the shader on a compile error; no log is read.
GLuint compile(GLenum kind, const char* source)
{
    EntryPoints& g = device.gl;
    GLuint s = g.glCreateShader(kind);
    g.glShaderSource(s, 1, &source, nullptr);
    g.glCompileShader(s);
    GLint ok = 0;
    g.glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        g.glDeleteShader(s);
        return 0;
    }
    return s;
}

bool makePrograms()
{
    EntryPoints& g = device.gl;
    const char* fragments[3] = {stageSource, maskSource, companionSource};
    // One vertex shader is attached to all three programs.
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
    bool ok = vs != 0;
    for (int i = 0; i < 3 && ok; ++i) {
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragments[i]);
        if (!fs) {
            ok = false;
            break;
        }
        GLuint p = g.glCreateProgram();
        g.glAttachShader(p, vs);
        g.glAttachShader(p, fs);
        g.glLinkProgram(p);
        // Deleting the fragment shader right after linking only flags it; it goes when its program
        // does.
        g.glDeleteShader(fs);
        GLint linked = 0;
        g.glGetProgramiv(p, GL_LINK_STATUS, &linked);
        // Stored even when linking failed, so deviceStop deletes it.
        device.programs[i] = p;
        // The loop ends at the first program that fails.
        ok = linked != 0;
    }
    if (vs)
        g.glDeleteShader(vs);
    return ok;
}

// A location of -1 means the uniform is absent or was dropped by the compiler; any -1 for a needed
// uniform fails the step.
bool findUniforms()
{
    EntryPoints& g = device.gl;
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        GLuint p = device.programs[i];
        device.screenSize[i] = g.glGetUniformLocation(p, "screenSize");
        device.layerSampler[i] = g.glGetUniformLocation(p, "layerTexture");
        ok = ok && device.screenSize[i] >= 0 && device.layerSampler[i] >= 0;
        if (i == 0) {
            device.stageMode = g.glGetUniformLocation(p, "stageMode");
            ok = ok && device.stageMode >= 0;
            continue;
        }
        device.secondSampler[i] = g.glGetUniformLocation(p, "secondTexture");
        device.alphaVal[i] = g.glGetUniformLocation(p, "alphaVal");
        device.fadeVal[i] = g.glGetUniformLocation(p, "fadeVal");
        // Only the mask program has fadeVal2; the companion's slot is set to 0 so the check below
        // passes.
        device.fadeVal2[i] = i == 1 ? g.glGetUniformLocation(p, "fadeVal2") : 0;
        ok = ok && device.secondSampler[i] >= 0 && device.alphaVal[i] >= 0 && device.fadeVal[i] >= 0 &&
             device.fadeVal2[i] >= 0;
    }
    return ok;
}

bool usePrograms()
{
    EntryPoints& g = device.gl;
    for (int i = 0; i < 3; ++i) {
        g.glUseProgram(device.programs[i]);
        // Sampler units are set once per program, layer on unit 0 and second texture on unit 1,
        // matching the binds in drawQuad.
        g.glUniform1i(device.layerSampler[i], 0);
        if (i > 0)
            g.glUniform1i(device.secondSampler[i], 1);
        g.glValidateProgram(device.programs[i]);
        GLint valid = 0;
        g.glGetProgramiv(device.programs[i], GL_VALIDATE_STATUS, &valid);
        // A program that fails validation or raises a GL error stops the step.
        if (!valid || !glOk())
            return false;
    }
    // Ends with the stage program in use, matching currentProgram.
    g.glUseProgram(device.programs[0]);
    device.currentProgram = device.programs[0];
    return true;
}

// Declared ahead because fail stops the device.
void deviceStop();

// Records the failed step and releases everything made so far.
int fail(GpuStartReport& report, GpuStartStep step)
{
    report.failed = step;
    deviceStop();
    return -1;
}

int deviceStart(const GpuStartRequest& request, GpuStartReport& report)
{
    // A running device or a display left open by an earlier start is torn down first.
    if (device.running || device.display != EGL_NO_DISPLAY)
        deviceStop();
    // Faults are read before the start is counted, so a changed switch makes this start number 1.
    readFaults();
    ++startCount;
    device.width = request.width;
    device.height = request.height;
    // A zero or negative size fails as the back buffer step before any library is loaded.
    if (request.width < 1 || request.height < 1)
        return fail(report, gpuStepBackBuffer);
    if (faultAt(gpuStepLibrary) || (!device.library && !loadLibrary()))
        return fail(report, gpuStepLibrary);
    if (GpuStartStep s = openContext(request.skipHardware); s != gpuStepNone)
        return fail(report, s);
    device.running = true;  // from here stop releases GL objects too
    EntryPoints& g = device.gl;
    const char* renderer = reinterpret_cast<const char*>(g.glGetString(GL_RENDERER));
    // report was zeroed by gpuDeviceStart, so copying at most 127 bytes keeps the terminating
    // zero.
    std::strncpy(report.renderer, renderer ? renderer : "?", sizeof report.renderer - 1);
    if (faultAt(gpuStepBackBuffer) || !makeBackBuffer())
        return fail(report, gpuStepBackBuffer);
    if (faultAt(gpuStepReadBuffer) || !makeReadBuffer())
        return fail(report, gpuStepReadBuffer);
    GLint major = 0;
    g.glGetIntegerv(GL_MAJOR_VERSION, &major);
    // maxTextureSize is reported even when the version check then fails.
    g.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &report.maxTextureSize);
    if (faultAt(gpuStepVersion) || major < 3)
        return fail(report, gpuStepVersion);
    // Fixed state for every draw: no culling, depth or dither, and blending always on, with its
    // factors set per quad by drawQuad.
    g.glDisable(GL_CULL_FACE);
    g.glDisable(GL_DEPTH_TEST);
    g.glDepthMask(GL_FALSE);
    g.glDisable(GL_DITHER);
    g.glEnable(GL_BLEND);
    // Both render textures are fatal and screen-sized; made through makeTexture, they land in the
    // texture map.
    device.renderA = faultAt(gpuStepRenderTextureA) ? 0 : makeTexture(device.width, device.height, gpuTexelRgba8);
    if (!device.renderA)
        return fail(report, gpuStepRenderTextureA);
    device.renderB = faultAt(gpuStepRenderTextureB) ? 0 : makeTexture(device.width, device.height, gpuTexelRgba8);
    if (!device.renderB)
        return fail(report, gpuStepRenderTextureB);
    // White and black are not fatal: a failure sets bit 1 << step, for white bit 11 (2048), and
    // the start goes on.
    device.white = faultAt(gpuStepWhiteTexture) ? 0 : solidTexture(255);
    if (!device.white)
        report.nonFatal |= 1u << gpuStepWhiteTexture;
    device.black = faultAt(gpuStepBlackTexture) ? 0 : solidTexture(0);
    if (!device.black)
        report.nonFatal |= 1u << gpuStepBlackTexture;
    if (faultAt(gpuStepVertexArray) || !makeVertexArray())
        report.nonFatal |= 1u << gpuStepVertexArray;
    if (faultAt(gpuStepPrograms) || !makePrograms())
        return fail(report, gpuStepPrograms);
    if (faultAt(gpuStepUniforms) || !findUniforms())
        return fail(report, gpuStepUniforms);
    if (faultAt(gpuStepProgramUse) || !usePrograms())
        return fail(report, gpuStepProgramUse);
    // Free for the thread that draws; this thread takes it back on its next call.
    g.eglMakeCurrent(device.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // The mark goes with the context, so this thread's next call makes the context current again.
    currentOn = nullptr;
    return 0;
}

void deviceStop()
{
    EntryPoints& g = device.gl;
    // Another thread may still hold the context: then terminating the display frees
    // its objects instead.
    if (device.running && ensureCurrent()) {
        // Covers the render, white and black textures too, since all of them were made through
        // makeTexture.
        for (auto& [t, info] : device.textures)
            g.glDeleteTextures(1, &t);
        for (GLuint& p : device.programs)
            if (p)
                g.glDeleteProgram(p);
        if (device.vertexBuffer)
            g.glDeleteBuffers(1, &device.vertexBuffer);
        if (device.vertexArray)
            g.glDeleteVertexArrays(1, &device.vertexArray);
        if (device.readBuffer)
            g.glDeleteBuffers(1, &device.readBuffer);
        if (device.textureFrame)
            g.glDeleteFramebuffers(1, &device.textureFrame);
        if (device.backFrame)
            g.glDeleteFramebuffers(1, &device.backFrame);
        if (device.backColour)
            g.glDeleteRenderbuffers(1, &device.backColour);
    }
    if (device.display != EGL_NO_DISPLAY) {
        // Releases the context from this thread before destroying the pbuffer and context and
        // terminating the display.
        g.eglMakeCurrent(device.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (device.pbuffer != EGL_NO_SURFACE)
            g.eglDestroySurface(device.display, device.pbuffer);
        if (device.context != EGL_NO_CONTEXT)
            g.eglDestroyContext(device.display, device.context);
        g.eglTerminate(device.display);
        g.eglReleaseThread();
    }
    // Only this thread's mark is cleared; a mark left on another thread is caught by the context
    // compare in ensureCurrent.
    currentOn = nullptr;
    // The libraries stay loaded: Mesa's drivers do not expect to be unloaded and
    // loaded again within one process.
    void* library = device.library;
    void* gles = device.glesLibrary;
    EntryPoints entryPoints = device.gl;
    // Resetting to defaults clears running, every object name, the texture map and the sizes; only
    // the libraries and entry points carry over.
    device = Device{};
    device.library = library;
    device.glesLibrary = gles;
    device.gl = entryPoints;
}

bool deviceRunning() { return device.running; }

bool deviceLost()
{
    // A stopped device is never lost, and the check is not counted.
    if (!ensureCurrent())
        return false;
    // Example with lose@2: the first check reads the real status, the second reports a loss, and
    // later ones, even after a restart, read the real status again since the count is not reset.
    ++lossChecks;
    if (faults.loseAt > 0 && lossChecks == faults.loseAt)
        return true;
    // Any status other than GL_NO_ERROR counts as lost; without the reset query only the test
    // switch can report a loss.
    return device.gl.glGetGraphicsResetStatus && device.gl.glGetGraphicsResetStatus() != GL_NO_ERROR;
}

uint32_t textureCreate(int32_t w, int32_t h, GpuTexelFormat format)
{
    // The "texture" switch item makes every creation here return 0.
    return ensureCurrent() && !faults.textures ? makeTexture(w, h, format) : 0;
}

int textureFill(uint32_t texture, int32_t w, int32_t h, GpuTexelFormat format, const void* texels)
{
    // Null texels or an unknown id give -1.
    return ensureCurrent() && texels && fillTexture(texture, w, h, format, texels) ? 0 : -1;
}

void textureRelease(uint32_t texture)
{
    // Ids not in the map are ignored, so releasing a texture twice deletes it once.
    if (!ensureCurrent() || !device.textures.erase(texture))
        return;
    GLuint t = texture;
    device.gl.glDeleteTextures(1, &t);
}

// 0 before a start made them and after a stop.
uint32_t renderTextureA() { return device.renderA; }
uint32_t renderTextureB() { return device.renderB; }
uint32_t blackTexture() { return device.black; }

int targetBegin(uint32_t texture, const uint8_t clear[4])
{
    if (!ensureCurrent())
        return -1;
    EntryPoints& g = device.gl;
    // 0 selects the back buffer at screen size.
    if (texture == 0) {
        g.glBindFramebuffer(GL_FRAMEBUFFER, device.backFrame);
        device.targetWidth = device.width;
        device.targetHeight = device.height;
    } else {
        auto it = device.textures.find(texture);
        if (it == device.textures.end())
            return -1;
        // The one textureFrame is re-pointed at the texture, replacing the previous target's
        // attachment.
        g.glBindFramebuffer(GL_FRAMEBUFFER, device.textureFrame);
        g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        if (g.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return -1;
        device.targetWidth = it->second.width;
        device.targetHeight = it->second.height;
    }
    // The viewport and targetWidth/targetHeight follow the target, so quad corners are given in
    // its pixels.
    g.glViewport(0, 0, device.targetWidth, device.targetHeight);
    if (clear) {
        // Bytes map to 0..1 in the same order, so clear[0] lands in texel byte 0.
        g.glClearColor(clear[0] / 255.0f, clear[1] / 255.0f, clear[2] / 255.0f, clear[3] / 255.0f);
        g.glClear(GL_COLOR_BUFFER_BIT);
    }
    return glOk() ? 0 : -1;
}

GLenum factorOf(GpuBlendFactor f)
{
    // Ordered as GpuBlendFactor; an out-of-range value falls back to GL_ONE.
    static constexpr GLenum table[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                       GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_COLOR};
    return f < std::size(table) ? table[f] : GL_ONE;
}

GLenum equationOf(GpuBlendEquation e)
{
    // Ordered as GpuBlendEquation; an out-of-range value falls back to GL_FUNC_ADD.
    static constexpr GLenum table[] = {GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT, GL_MAX, GL_MIN};
    return e < std::size(table) ? table[e] : GL_FUNC_ADD;
}

int drawQuad(const GpuQuad& q)
{
    // Layer textures not in the map, 0 among them, are refused, as is every draw once the vertex
    // array step failed.
    if (!ensureCurrent() || !device.vertexArray || !device.textures.count(q.texture))
        return -1;
    EntryPoints& g = device.gl;
    // The mask and companion stages pick programs 1 and 2; every other stage uses program 0 with
    // its value as stageMode.
    int which = q.stage == gpuStageMaskPass ? 1 : q.stage == gpuStageCompanionPass ? 2 : 0;
    GLuint program = device.programs[which];
    if (device.currentProgram != program) {
        g.glUseProgram(program);
        device.currentProgram = program;
    }
    // Set every draw since the target may have changed: with a 640-wide target x 0 maps to -1, 320
    // to 0 and 640 to 1, and y 0 maps to -1, the first row glReadPixels returns.
    g.glUniform2f(device.screenSize[which], float(device.targetWidth), float(device.targetHeight));
    if (which == 0) {
        g.glUniform1i(device.stageMode, q.stage);
    } else {
        // Mask pass example with alpha 1, fade 0.5, fade2 2: a mask byte of 0 gives clamp(0.5 x 2)
        // = 1, a byte of 255 gives (0.5 - 0.5) x 2 = 0.
        g.glUniform1f(device.alphaVal[which], q.alpha);
        g.glUniform1f(device.fadeVal[which], q.fade);
        if (which == 1)
            g.glUniform1f(device.fadeVal2[which], q.fade2);
        // The second texture goes to unit 1 first and unit 0 is left active, so texture binds
        // elsewhere touch unit 0 only.
        g.glActiveTexture(GL_TEXTURE1);
        // A second id of 0 or one not in the map draws with the black texture, whose blue byte 0
        // leaves the mask term at fade x fade2.
        g.glBindTexture(GL_TEXTURE_2D, device.textures.count(q.second) ? q.second : device.black);
    }
    g.glActiveTexture(GL_TEXTURE0);
    g.glBindTexture(GL_TEXTURE_2D, q.texture);
    // Blend state is set each draw; GL keeps it until the next.
    g.glBlendFunc(factorOf(q.blend.source), factorOf(q.blend.destination));
    g.glBlendEquation(equationOf(q.blend.equation));
    Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        // Each corner carries the same diffuse colour.
        v[i] = Vertex{q.corners[i].x, q.corners[i].y, 0.0f, 1.0f, {}, q.corners[i].u, q.corners[i].v};
        std::memcpy(v[i].colour, q.diffuse, 4);
    }
    g.glBindVertexArray(device.vertexArray);
    g.glBindBuffer(GL_ARRAY_BUFFER, device.vertexBuffer);
    // Replaces the four vertices in place; the strip order top-left, top-right, bottom-left,
    // bottom-right forms two triangles covering the quad.
    g.glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof v, v);
    g.glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    return glOk() ? 0 : -1;
}

int targetRead(uint8_t* dst, int32_t w, int32_t h, int64_t stride)
{
    // w and h must fit the current target and the read buffer, and stride must hold a packed row
    // of w x 4 bytes.
    if (!ensureCurrent() || !dst || w < 1 || h < 1 || w > device.targetWidth || h > device.targetHeight ||
        stride < int64_t(w) * 4 || int64_t(w) * h * 4 > int64_t(device.width) * device.height * 4)
        return -1;
    EntryPoints& g = device.gl;
    g.glBindBuffer(GL_PIXEL_PACK_BUFFER, device.readBuffer);
    g.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // With the pack buffer bound the last argument is an offset: the texels go into the buffer
    // from byte 0, starting at the target's row 0.
    g.glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    const size_t rowBytes = size_t(w) * 4;
    auto* mapped = static_cast<const uint8_t*>(
        g.glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(rowBytes * size_t(h)), GL_MAP_READ_BIT));
    int result = -1;
    if (mapped) {
        // Example with w 100, h 2 and stride 512: row 1 is copied from buffer byte 400 to dst byte
        // 512.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(dst + stride * y, mapped + rowBytes * size_t(y), rowBytes);
        g.glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        result = 0;
    }
    // Unbound on every path after the bind, so no pack buffer stays bound outside this call.
    g.glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    return result == 0 && glOk() ? 0 : -1;
}

}  // namespace

// Aggregate initialisation assigns by position, so this order must follow GpuDriver's member
// order.
const GpuDriver gpuEglDriver = {
    deviceStart, deviceStop, deviceRunning, deviceLost, textureCreate, textureFill, textureRelease,
    renderTextureA, renderTextureB, blackTexture, targetBegin, drawQuad, targetRead,
};
