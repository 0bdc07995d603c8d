// The persistence subsystem's steps, in the order the shell calls them: the engine
// configuration before anything else, the save bookkeeping before the first frame,
// the pending save blocks at shutdown.
#pragma once
#include <string>

// Reads the engine configuration and the per-user settings and builds the save folder.
// 0, or -1 after a report.
int loadEngineConfiguration();
// The worker maximum of the engine configuration: 4, or 1 when it asks for one worker.
int configuredWorkerMaximum();
// The engine configuration's SSE and SSE2 options for the blend kernel choice.
bool configuredSseOption();
bool configuredSse2Option();
// Whether the configuration asks to switch desktop composition off while the title runs.
bool configuredCompositionOff();
// Whether save data is compressed (on by default): the block compressor is then required.
bool saveDataCompressionEnabled();
// The data-folder write test (system variable 9), once the data folder is fixed: a
// temporary file is created exclusively in it and removed again.
void testWorkingFolderWritable(const std::string& folder);
// Clears the save-data bookkeeping tables (before the first frame).
void clearSaveBookkeeping();
// Releases pending save blocks (shutdown).
void releaseSaveBlocks();
