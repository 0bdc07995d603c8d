// mvc.mbn: header 16 bytes (u32 command count at 8), the command records, 37 error
// texts, the 256-byte table. The file is walked twice: once to check every record
// and count the arguments of the first 121 commands, once to fill the tables. The
// tables point into the kept file.
#include "script/command_catalogue_file.h"

#include <cstdlib>
#include <cstring>

#include "engine/report.h"
#include "script/command_table.h"
#include "script/compiled_file.h"

LoadedCommand loadedCommands[commandSlotCount];

namespace {

constexpr const char* catalogueFileName = "mvbin\\mvc.mbn";

uint8_t* catalogueData = nullptr;
void* argumentTables = nullptr;  // names, value types and range codes of every slot
const char* errorTexts[commandCatalogueErrorTextCount];
const uint8_t* tailTable = nullptr;

// Walks the command records; with fill set, stores the first 121 into the tables.
// Returns the number of arguments of those commands, or -1 when the bytes run out.
int64_t walkCommands(ByteReader& r, bool fill, const char** names, uint8_t* types, uint8_t* codes)
{
    uint32_t count = readLe32(r.data + commandCatalogueCountOffset);
    r.pos = commandCatalogueRecordsOffset;
    int64_t stored = 0;
    for (uint32_t slot = 0; slot < count; ++slot) {
        const char* name = r.text();
        uint8_t argCount = r.u8();
        if (r.failed)
            return -1;
        bool keep = slot < uint32_t(commandSlotCount);
        if (fill && keep)
            loadedCommands[slot] = {name, argCount, names + stored, types + stored, codes + stored};
        for (uint8_t a = 0; a < argCount; ++a) {
            const char* argName = r.text();
            uint8_t type = r.u8();
            uint8_t code = r.u8();
            if (r.failed)
                return -1;
            if (keep) {
                if (fill) {
                    names[stored] = argName;
                    types[stored] = type;
                    codes[stored] = code;
                }
                ++stored;
            }
        }
    }
    return stored;
}

void clearTables()
{
    for (LoadedCommand& c : loadedCommands)
        c = {"", 0, nullptr, nullptr, nullptr};
    for (const char*& t : errorTexts)
        t = "";
    tailTable = nullptr;
}

}  // namespace

int parseCommandCatalogue(uint8_t* data, size_t size, const char* fileName)
{
    resetCommandCatalogue();
    if (size < commandCatalogueRecordsOffset) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }
    ByteReader r{data, size};
    int64_t argumentTotal = walkCommands(r, false, nullptr, nullptr, nullptr);
    for (size_t k = 0; argumentTotal >= 0 && k < commandCatalogueErrorTextCount; ++k)
        r.text();
    r.take(commandCatalogueTailTableSize);
    if (argumentTotal < 0 || r.failed) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }

    size_t n = size_t(argumentTotal);
    argumentTables = std::malloc(n * (sizeof(const char*) + 2) + 1);
    if (!argumentTables) {
        std::free(data);
        reportPlain(100010, 1);
        return -1;
    }
    auto* names = static_cast<const char**>(argumentTables);
    auto* types = reinterpret_cast<uint8_t*>(names + n);
    uint8_t* codes = types + n;
    r = ByteReader{data, size};
    walkCommands(r, true, names, types, codes);
    for (const char*& t : errorTexts)
        t = r.text();
    tailTable = r.take(commandCatalogueTailTableSize);
    catalogueData = data;
    return 0;
}

int loadCommandCatalogue()
{
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(catalogueFileName, &data, &size))
        return -1;
    if (parseCommandCatalogue(data, size, catalogueFileName))
        return -1;
    bindCommandTable();
    return 0;
}

void resetCommandCatalogue()
{
    std::free(catalogueData);
    std::free(argumentTables);
    catalogueData = nullptr;
    argumentTables = nullptr;
    clearTables();
}

const char* runtimeErrorText(int errorNumber)
{
    if (errorNumber < 0 || size_t(errorNumber) >= commandCatalogueErrorTextCount || !errorTexts[errorNumber])
        return "";
    return errorTexts[errorNumber];
}

const uint8_t* catalogueTailTable() { return tailTable; }

const char* commandName(int slot)
{
    if (slot < 0 || slot >= commandSlotCount || !loadedCommands[slot].name)
        return "";
    return loadedCommands[slot].name;
}

const char* argumentName(int slot, int id)
{
    if (slot < 0 || slot >= commandSlotCount || id < 0 || id >= loadedCommands[slot].argCount)
        return "";
    return loadedCommands[slot].argNames[id];
}
