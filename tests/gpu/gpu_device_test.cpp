// The GPU device alone: a textured quad drawn and read back.
#include <gtest/gtest.h>

#include <vector>

#include "platform/gpu.h"

TEST(GpuDevice, DrawsATexturedQuad)
{
    GpuStartRequest request;
    request.width = 64;
    request.height = 32;
    GpuStartReport report;
    ASSERT_EQ(gpuDeviceStart(request, report), 0) << gpuStepName(report.failed);
    uint32_t t = gpuTextureCreate(16, 16, gpuTexelRgba8);
    ASSERT_NE(t, 0u);
    std::vector<uint8_t> texels(16 * 16 * 4);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = 10; texels[i + 1] = 20; texels[i + 2] = 30; texels[i + 3] = 255;
    }
    ASSERT_EQ(gpuTextureFill(t, 16, 16, gpuTexelRgba8, texels.data()), 0);
    const uint8_t clear[4] = {0, 0, 0, 0};
    ASSERT_EQ(gpuTargetBegin(0, clear), 0);
    GpuQuad q;
    // Each corner is x, y in target pixels followed by u, v in the texture, so the quad spans x 4
    // to 20 and y 2 to 18 and maps the whole texture once.
    q.corners[0] = {4, 2, 0, 0};
    q.corners[1] = {20, 2, 1, 0};
    q.corners[2] = {4, 18, 0, 1};
    q.corners[3] = {20, 18, 1, 1};
    std::fill(q.diffuse, q.diffuse + 4, uint8_t(255));
    q.texture = t;
    // One times source plus zero times destination: the quad replaces the cleared pixels instead
    // of mixing with them.
    q.blend = {gpuOne, gpuZero, gpuAdd};
    q.stage = gpuStageModulate;
    std::fill(q.diffuse, q.diffuse + 4, uint8_t(128));
    ASSERT_EQ(gpuDrawQuad(q), 0);
    std::vector<uint8_t> frame(64 * 32 * 4);
    ASSERT_EQ(gpuTargetRead(frame.data(), 64, 32, 64 * 4), 0);
    // Pixel (6, 5) lies inside the quad: 10 x 128 / 255 = 5.02 gives 5, likewise 10 and 15, and
    // alpha 255 gives 128.
    const uint8_t* inside = &frame[(5 * 64 + 6) * 4];
    // D x T with D = 128 / 255, in every channel alike; rows come back top-down.
    EXPECT_EQ(inside[0], 5);
    EXPECT_EQ(inside[1], 10);
    EXPECT_EQ(inside[2], 15);
    EXPECT_EQ(inside[3], 128);
    // Row 1 is above the quad's top edge at y 2, so its alpha keeps the cleared 0.
    EXPECT_EQ(frame[(1 * 64 + 6) * 4 + 3], 0);
    gpuDeviceStop();
}
