// The script machine's share of the product tables: the handlers of the machine
// itself, control flow, tasks, the variable store and menus, and the system
// variables the machine owns.
#pragma once
#include <span>

#include "script/command_table.h"
#include "script/system_variables.h"

std::span<const CommandBinding> scriptCommandBindings();
std::span<const SystemVariableRow> scriptVariableRows();
