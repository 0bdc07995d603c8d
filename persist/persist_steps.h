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
// The drawing method the configuration chooses (0-3; 0 draws on the CPU) and whether
// it lets the GPU renderer use its Direct3D-class device.
int configuredDrawingMethod();
bool configuredDirect3dAllowed();
// Whether save data is compressed (on by default): the block compressor is then required.
bool saveDataCompressionEnabled();
// The data-folder write test (system variable 9), once the data folder is fixed: a
// temporary file is created exclusively in it and removed again.
void testWorkingFolderWritable(const std::string& folder);
// Clears the save-data bookkeeping tables (before the first frame).
void clearSaveBookkeeping();
// Removes the temporary files of saves that never finished (the engine was killed
// between writing and renaming): "NAME.sd.tmpXXXXXX" in the save folder. Called once
// the instance lock is held, so no other copy of the title is saving there.
void removeUnfinishedSaves();
// Releases pending save blocks (shutdown).
void releaseSaveBlocks();
