// The resource subsystem's start-up steps that the shell calls by name. Pack
// registration itself is registerPacks (resource/pack_index.h).
#pragma once

// Builds the pack-name table and the script key from the title's settings. 0, or -1
// after a report.
int buildFormatKeys();
