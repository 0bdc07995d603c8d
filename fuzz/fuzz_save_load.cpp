// Arbitrary bytes as save data, through the load path of the load command: once as a
// save file and once as a memory slot, for data numbers 1, 2 and 1024, into fixed
// variables (an integer array, a real, a text array, a kind 2 group) and a layer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/engine_state.h"
#include "engine/object_tree.h"
#include "engine/report.h"
#include "fuzz/scratch_folder.h"
#include "graphics/graphics_steps.h"
#include "graphics/layer_record.h"
#include "persist/engine_config.h"
#include "persist/save_commands.h"
#include "persist/save_state.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "resource/block_compression.h"
#include "script/compiled_config.h"
#include "script/variables.h"

namespace {
// The kind and the dimensions go into the table record before the create call, which gives the
// value 1, 1.5 or "x". Any type other than integer or real is made as text.
void makeVariable(uint32_t n, uint8_t type, uint8_t kind, std::initializer_list<uint32_t> dims)
{
    VariableRecord& r = variableTable[n];
    r.kind = kind;
    r.dimensionCount = uint8_t(dims.size());
    int d = 0;
    for (uint32_t size : dims)
        r.dimensions[d++] = size;
    if (type == valueTypeInteger)
        createIntegerVariable(n, 1);
    else if (type == valueTypeReal)
        createRealVariable(n, 1.5);
    else
        createStringVariable(n, "x");
}

bool setUp()
{
    // This runs once through the static in the entry point. The scratch folder and its save
    // subfolder exist before any load, and the table of 1010 records holds numbers 1000..1003.
    messageBoxSetHeadless(true);
    workingFolder = fuzzScratchFolder("save");
    hostMakeDir(workingFolder + "/save");
    blockCompressionBind(blockCompressionBuiltin());
    createVariableTable(1010);
    makeVariable(1000, valueTypeInteger, 2, {10, 5});
    makeVariable(1001, valueTypeReal, 2, {});
    makeVariable(1002, valueTypeText, 2, {4});
    makeVariable(1003, valueTypeInteger, 1, {3, 2, 2});
    compiledConfiguration.screenWidth = 64;
    compiledConfiguration.screenHeight = 48;
    layerRoot = createRootNode("");
    // The W0 group under the root becomes the layer target the loads write into.
    ObjectNode* w0 = createChild(layerRoot, "W0", 2, objectGroup, 1);
    attachLayerRootRecords(layerRoot, w0);
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = setUp();
    (void)ready;
    // The same bytes become both the file f.sd and memory slot 0, so the file load and the slot
    // load read identical data.
    const std::string path = saveFolderHostPath() + "f.sd";
    hostWriteFile(path, data, size);
    memorySlots[0].assign(data, data + size);
    const LoadTarget targets[] = {
        {1000, 0, true},  {1000, 7, false}, {1001, 0, true},  {1002, 0, true},
        {1003, 0, true},  {0, 0, false, true, "thumb"},
    };
    for (int64_t n : {1, 2, 1024}) {
        for (const LoadTarget& t : targets) {
            // Reports are cleared before each call, so one call's reports never carry into the
            // next.
            resetReports();
            loadSaveData("f", false, 0, n, t);
            resetReports();
            loadSaveData("", true, 0, n, t);
        }
    }
    // The slot copy is dropped each run, while the file is overwritten by the next run.
    clearMemorySlots();
    return 0;
}
