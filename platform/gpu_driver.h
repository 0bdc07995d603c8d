// The GPU driver table behind platform/gpu.h (private to platform/). The EGL driver
// (gpu_device.cpp) and the none driver (gpu.cpp) fill it.
#pragma once
#include "platform/gpu.h"

struct GpuDriver {
    int (*start)(const GpuStartRequest& request, GpuStartReport& report);
    void (*stop)();
    bool (*running)();
    bool (*lost)();
    uint32_t (*textureCreate)(int32_t w, int32_t h, GpuTexelFormat format);
    int (*textureFill)(uint32_t texture, int32_t w, int32_t h, GpuTexelFormat format, const void* texels);
    void (*textureRelease)(uint32_t texture);
    uint32_t (*renderTextureA)();
    uint32_t (*renderTextureB)();
    uint32_t (*blackTexture)();
    int (*targetBegin)(uint32_t texture, const uint8_t clear[4]);
    int (*drawQuad)(const GpuQuad& quad);
    int (*targetRead)(uint8_t* dst, int32_t w, int32_t h, int64_t stride);
};

extern const GpuDriver gpuEglDriver;
