/*
 * Supplies the graphics subsystem's command bindings and system-variable rows as spans over
 * constant arrays.
 */
#include "graphics/graphics_tables.h"

#include "graphics/draw_commands.h"
#include "graphics/gpu_renderer.h"
#include "graphics/layer_commands.h"
#include "graphics/text_style.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdLayer),
    BIND(cmdLayerDraw),
    BIND(cmdLayerDelete),
    BIND(cmdLayerGet),
    BIND(cmdTextStyle),
    BIND(cmdTextGet),
};

// Both arguments are ignored; the value follows gpuRendererActive at every read.
int64_t gpuDrawingValue(uint32_t, int64_t) { return gpuRendererActive() ? 1 : 0; }

constexpr SystemVariableRow rows[] = {
    {113, 113, gpuDrawingValue, nullptr, nullptr, nullptr, nullptr, nullptr},
};
}  // namespace

std::span<const CommandBinding> graphicsCommandBindings() { return bindings; }
std::span<const SystemVariableRow> graphicsVariableRows() { return rows; }
