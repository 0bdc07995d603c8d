// The persistence subsystem's share of the product tables: the save-data commands and
// the system variables of the save folder and the engine configuration.
#pragma once
#include <span>

#include "script/command_table.h"
#include "script/system_variables.h"

std::span<const CommandBinding> persistCommandBindings();
std::span<const SystemVariableRow> persistVariableRows();
