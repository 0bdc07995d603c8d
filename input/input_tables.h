// What input hands to the product lists: its commands and its system-variable rows.
#pragma once
#include <span>

#include "script/command_table.h"
#include "script/system_variables.h"

std::span<const CommandBinding> inputCommandBindings();
std::span<const SystemVariableRow> inputVariableRows();
