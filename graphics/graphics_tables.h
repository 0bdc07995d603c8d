// The graphics subsystem's share of the product tables: the layer commands.
#pragma once
#include <span>

#include "script/command_table.h"

std::span<const CommandBinding> graphicsCommandBindings();
