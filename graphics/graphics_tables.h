// The graphics subsystem's share of the product tables: the layer commands and the
// GPU renderer's variable (113: 1 while it draws).
#pragma once
#include <span>

#include "script/command_table.h"
#include "script/system_variables.h"

std::span<const CommandBinding> graphicsCommandBindings();
std::span<const SystemVariableRow> graphicsVariableRows();
