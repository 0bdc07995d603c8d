#include "services/services_tables.h"

#include "services/system_command.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdSystem),
};
}  // namespace

std::span<const CommandBinding> servicesCommandBindings() { return bindings; }
