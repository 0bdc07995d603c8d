// The development support's share of the product tables: system variable 3, the
// DirectX version the engine reports.
#pragma once
#include <span>

#include "script/system_variables.h"

std::span<const SystemVariableRow> devsupportVariableRows();
