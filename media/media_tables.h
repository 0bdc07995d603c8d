// The commands the movie and animation subsystem serves, for the product lists.
#pragma once
#include <span>

#include "script/command_table.h"

std::span<const CommandBinding> mediaCommandBindings();
