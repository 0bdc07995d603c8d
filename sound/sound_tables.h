// The commands and system variables the sound subsystem serves, for the product lists.
#pragma once
#include <span>

#include "script/command_table.h"
#include "script/system_variables.h"

std::span<const CommandBinding> soundCommandBindings();
std::span<const SystemVariableRow> soundVariableRows();
