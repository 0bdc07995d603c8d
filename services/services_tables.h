// The services' share of the product tables: the system command.
#pragma once
#include <span>

#include "script/command_table.h"

std::span<const CommandBinding> servicesCommandBindings();
