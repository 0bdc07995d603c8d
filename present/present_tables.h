// The presentation's share of the product tables: the window commands, and the
// system variables the window procedure and the file drop leave for the scripts.
#pragma once
#include <span>

#include "script/command_table.h"
#include "script/system_variables.h"

std::span<const CommandBinding> presentCommandBindings();
std::span<const SystemVariableRow> presentVariableRows();
