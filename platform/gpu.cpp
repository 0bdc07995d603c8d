// The GPU wrappers over the driver table. The EGL driver is the only one with a
// device; "none" stands in when a build or a test wants no GPU at all.
#include "platform/gpu.h"

#include "platform/gpu_driver.h"

namespace {
constexpr const char* stepNames[gpuStepCount] = {
    "none", "library", "display", "initialise", "config", "context", "backbuffer", "readbuffer", "version",
    "rendertexture", "gettexture", "white", "black", "vertexarray", "programs", "uniforms", "programuse",
};

const GpuDriver* driver = &gpuEglDriver;
}  // namespace

const char* gpuStepName(GpuStartStep step) { return step < gpuStepCount ? stepNames[step] : "?"; }

int gpuDeviceStart(const GpuStartRequest& request, GpuStartReport& report)
{
    report = GpuStartReport{};
    return driver->start(request, report);
}
void gpuDeviceStop() { driver->stop(); }
bool gpuDeviceRunning() { return driver->running(); }
bool gpuDeviceLost() { return driver->lost(); }
uint32_t gpuTextureCreate(int32_t w, int32_t h, GpuTexelFormat format) { return driver->textureCreate(w, h, format); }
int gpuTextureFill(uint32_t texture, int32_t w, int32_t h, GpuTexelFormat format, const void* texels)
{
    return driver->textureFill(texture, w, h, format, texels);
}
void gpuTextureRelease(uint32_t texture) { driver->textureRelease(texture); }
uint32_t gpuRenderTextureA() { return driver->renderTextureA(); }
uint32_t gpuRenderTextureB() { return driver->renderTextureB(); }
uint32_t gpuBlackTexture() { return driver->blackTexture(); }
int gpuTargetBegin(uint32_t texture, const uint8_t clear[4]) { return driver->targetBegin(texture, clear); }
int gpuDrawQuad(const GpuQuad& quad) { return driver->drawQuad(quad); }
int gpuTargetRead(uint8_t* dst, int32_t w, int32_t h, int64_t stride) { return driver->targetRead(dst, w, h, stride); }
