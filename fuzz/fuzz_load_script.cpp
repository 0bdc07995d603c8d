// Arbitrary bytes as compiled script 1 (descrambled with the default key). A script
// that loads has passed every check the machine relies on; its argument records are
// then walked the way the argument routine walks them, and its constant labels were
// already evaluated during the load.
#include "fuzz/script_fuzz_common.h"
#include "formats/command_slots.h"
#include "formats/expression_code.h"
#include "script/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        fuzzLoadScriptTables();
        return true;
    }();
    (void)ready;
    resetLoadedScripts();
    if (parseScript(1, fuzzCopy(data, size), size, "fuzz") != 0)
        return 0;
    const LoadedScript* s = loadedScript(1);
    if (!s)
        return 0;
    static char text[exprTextCapacity];
    for (uint32_t i = 0; i < s->instructionCount; ++i) {
        for (uint32_t k = 0; k < s->argCounts[i]; ++k) {
            const ArgumentRecord& r = s->argRecords[i][k];
            if (argumentRecordHoldsTarget(s->slots[i], k + 1))
                continue;
            if (s->slots[i] == slotJump && r.length >= scriptfile::resolvedLabelBase)
                continue;
            evaluateString(exprKindIntegerText, text, s->expressions + r.offset, r.length);
        }
    }
    return 0;
}
