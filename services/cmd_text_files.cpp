// Slots 7 and 8: comma-separated data files read into a string array, and their
// fields counted.
#include <cstdlib>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "formats/command_slots.h"
#include "script/arguments.h"
#include "script/variables.h"
#include "services/script_paths.h"
#include "services/services_commands.h"
#include "services/text_fields.h"

namespace {

constexpr int argReadFile = argOf(slotReadTextArray, "file"), argReadArray = argOf(slotReadTextArray, "array");
constexpr int argCountFile = argOf(slotCountTextFields, "file"), argCountSwitch = argOf(slotCountTextFields, "count"),
              argCountResult = argOf(slotCountTextFields, "result");

// Where a split stores its fields: the array variable, and whether a fatal error ended the split.
struct ArrayTarget {
    uint32_t variable;
    int failed;  // a fatal store error ends the split
};

// Split callback for one field: stores its bytes into element index of the array. A store failure
// counts only when the stop flag is set; then failed is marked and 1 is returned, which ends the
// split.
int storeField(void* context, const char* field, size_t length, FieldEnd end, bool emptyLine, int64_t index)
{
    auto* t = static_cast<ArrayTarget*>(context);
    if (setStringElementBytes(t->variable, index, field, length) != 0 && stopFlag.load()) {
        t->failed = 1;
        return 1;
    }
    if (end == FieldEnd::loneBreak) {
        // A line ended by a lone CR or LF: the box names the element and its text.
        char text[textFieldCapacity];
        for (size_t i = 0; i < length; ++i)
            text[i] = field[i];
        text[length] = 0;
        showMessageBox(nullptr, emptyLine ? "(改行のみ2) mDATA_STR[%d] = %s" : "(データのち改行2) mDATA_STR[%d] = %s",
                       {index, static_cast<const char*>(text)});
    }
    return 0;
}

// Gives each field the next element index, starting at 0, so fields fill the array in file order:
// the third field goes to element 2.
struct Counter {
    ArrayTarget target;
    int64_t next = 0;
};

// Adapts the splitter's callback, which carries no index, to storeField.
int storeNext(void* context, const char* field, size_t length, FieldEnd end, bool emptyLine)
{
    auto* c = static_cast<Counter*>(context);
    return storeField(&c->target, field, length, end, emptyLine, c->next++);
}

}  // namespace

int cmdReadTextArray()
{
    if (evaluateArguments(slotReadTextArray) != 0)
        return -1;
    FileRequest request;
    if (loadScriptDataFile(argText(argReadFile), request) != 0)
        return -1;
    Counter c{{argReference(argReadArray).variable, 0}};
    splitTextFields(reinterpret_cast<const char*>(request.data), request.size, storeNext, &c);
    // The file's bytes are released with std::free once the split is done, also when it was ended
    // early.
    std::free(request.data);
    return c.target.failed ? -1 : 0;
}

int cmdCountTextFields()
{
    if (evaluateArguments(slotCountTextFields) != 0)
        return -1;
    // Without the count argument the file is not even loaded.
    if (!argGiven(argCountSwitch))
        return 0;
    FileRequest request;
    if (loadScriptDataFile(argText(argCountFile), request) != 0)
        return -1;
    int64_t n = countTextFields(reinterpret_cast<const char*>(request.data), request.size);
    std::free(request.data);
    // Here only a negative store result, together with the stop flag, stops the script.
    return storeResult(argCountResult, n) < 0 && stopFlag.load() ? -1 : 0;
}
