// The product's tables: which subsystems serve commands and system variables.
#pragma once

// Installs every subsystem's command bindings and system-variable rows. Called once
// before the engine starts (and by tests that run commands). 0, or -1 when two
// subsystems claim the same slot or number.
int installProductTables();
