#include "graphics/graphics_tables.h"

#include "graphics/layer_commands.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdLayer),
    BIND(cmdLayerDelete),
    BIND(cmdLayerGet),
};
}  // namespace

std::span<const CommandBinding> graphicsCommandBindings() { return bindings; }
