// The persistence steps the shell calls: the configuration files first, the save
// bookkeeping before the first frame, the pending blocks at shutdown.
#include "persist/persist_steps.h"

#include "persist/engine_config.h"
#include "persist/save_state.h"
#include "persist/save_temporaries.h"

int loadEngineConfiguration()
{
    // The save names of movane.ini also name the player's configuration folder.
    readSaveFolderConfig();
    return readEngineConfig();
}
int configuredWorkerMaximum() { return engineConfig.workerMaximum; }
bool configuredSseOption() { return engineConfig.sseOption; }
bool configuredSse2Option() { return engineConfig.sse2Option; }
bool configuredCompositionOff() { return engineConfig.compositionOff != 0; }
int configuredDrawingMethod() { return engineConfig.drawingMethod; }
bool configuredDirect3dAllowed() { return engineConfig.direct3d != 0; }
bool saveDataCompressionEnabled() { return true; }
void testWorkingFolderWritable(const std::string& folder) { testDataFolderWritable(folder); }
void clearSaveBookkeeping()
{
    releasePendingSaveBlocks();
    clearMemorySlots();
}
void removeUnfinishedSaves() { removeSaveTemporaries(saveFolderHostPath()); }
void releaseSaveBlocks()
{
    releasePendingSaveBlocks();
    clearMemorySlots();
}
