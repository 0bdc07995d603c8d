/*
 * Lists the services' command handlers as bindings for the product's command table.
 * servicesCommandBindings exposes this fixed array as a span, so a new handler is added here.
 */
#include "services/services_tables.h"

#include "services/services_commands.h"
#include "services/system_command.h"

namespace {
constexpr CommandBinding bindings[] = {
    BIND(cmdClipboardSetText), BIND(cmdClipboardGetText), BIND(cmdReadTextArray), BIND(cmdCountTextFields),
    BIND(cmdMessageBox),       BIND(cmdQuit),             BIND(cmdFileOperation), BIND(cmdFileQuery),
    BIND(cmdRegistryRead),     BIND(cmdEngineSettings),   BIND(cmdCommandLineArg), BIND(cmdSystem),
};
}  // namespace

std::span<const CommandBinding> servicesCommandBindings() { return bindings; }
