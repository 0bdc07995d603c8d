#include "graphics/graphics_tables.h"

#include "graphics/draw_commands.h"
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
}  // namespace

std::span<const CommandBinding> graphicsCommandBindings() { return bindings; }
