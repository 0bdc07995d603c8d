// Slot 78: reading a value of the key store that stands in for the registry.
#include <string>

#include "engine/engine_state.h"
#include "formats/command_slots.h"
#include "platform/textconv.h"
#include "script/arguments.h"
#include "script/system_variables.h"
#include "script/variables.h"
#include "services/key_store.h"
#include "services/services_commands.h"

namespace {
constexpr int argKey = argOf(slotRegistryRead, "key"), argValue = argOf(slotRegistryRead, "value"),
              argResult = argOf(slotRegistryRead, "result");
// A value that fills the reader's 1024-byte buffer has no room for its end: it reads
// as missing instead of as a cut or unterminated text.
constexpr size_t registryValueCapacity = 1024;

bool resultIsText()
{
    ElementReference r = argReference(argResult);
    if (r.variable < 1000)
        return systemVariableType(r.variable) == valueTypeText;
    VariableRecord* v = findUserVariable(r.variable);
    return v && v->valueType == valueTypeText;
}
}  // namespace

int cmdRegistryRead()
{
    if (evaluateArguments(slotRegistryRead) != 0)
        return -1;
    std::string keyUtf8, nameUtf8, keyPath;
    if (sjisToUtf8(argText(argKey), keyUtf8) != 0 || keyStoreNormalizePath(keyUtf8, keyPath) != 0)
        return 0;  // not one of the roots: nothing happens
    std::string store, value, valueSjis;
    bool found = sjisToUtf8(argText(argValue), nameUtf8) == 0 && keyStoreLoad(store) == 0 &&
                 keyStoreFind(store, keyPath, nameUtf8, value) == 0 && utf8ToSjis(value, valueSjis) == 0 &&
                 valueSjis.size() < registryValueCapacity;
    int r = 0;
    if (!found)
        r = storeTextOrZero(argResult, "");
    else if (resultIsText())
        r = storeResult(argResult, valueSjis.c_str());
    return r != 0 && stopFlag.load() ? -1 : 0;
}
