// Until save data and the engine configuration are read, the defaults of a title
// without them apply; nothing here pretends to have read or written a file.
#include "persist/persist_steps.h"

#include "engine/trace.h"

int loadEngineConfiguration()
{
    trace("engine configuration: not read (persistence not built); defaults apply");
    return 0;
}
int configuredWorkerMaximum() { return 4; }
bool saveDataCompressionEnabled() { return true; }
void clearSaveBookkeeping() {}
void releaseSaveBlocks() {}
