// The catalogue's texts for mvc.mbn and the lookups by name at run time.
#include "formats/command_catalogue.h"

#include "formats/sjis.h"


// Texts for the C run-time error numbers 0-36, as this platform numbers them.
const std::array<const char*, commandCatalogueErrorTextCount> runtimeErrorTexts = {{
    "No error", "Operation not permitted", "No such file or directory", "No such process",
    "Interrupted function call", "Input/output error", "No such device or address",
    "Arg list too long", "Exec format error", "Bad file descriptor", "No child processes",
    "Resource temporarily unavailable", "Not enough space", "Permission denied", "Bad address",
    "Block device required", "Resource busy", "File exists", "Improper link", "No such device",
    "Not a directory", "Is a directory", "Invalid argument", "Too many open files in system",
    "Too many open files", "Inappropriate I/O control operation", "Text file busy",
    "File too large", "No space left on device", "Invalid seek", "Read-only file system",
    "Too many links", "Broken pipe", "Domain error", "Result too large",
    "Resource deadlock avoided", "File name too long",
}};

namespace {
// Identity table built at compile time: entry i holds i.
constexpr std::array<uint8_t, commandCatalogueTailTableSize> makeTailTable()
{
    std::array<uint8_t, commandCatalogueTailTableSize> table{};
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i);
    return table;
}
}  // namespace

// The runtime never consults this table; the toolkit writes the identity.
const std::array<uint8_t, commandCatalogueTailTableSize> commandCatalogueTailTable = makeTailTable();

namespace {
// ASCII-only case folding, one byte at a time, stopping when either string ends.
bool sameNameNoCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (asciiLower(*a) != asciiLower(*b))
            return false;
    // Equal only if both strings ended together: "Layer" matches "layer", but "lay" does not.
    return *a == *b;
}
}  // namespace

// Linear scan over every slot, and the first match wins; reserved rows have names too, so
// "Reserved16" gives 16.
int commandSlotByName(const char* name)
{
    for (size_t slot = 0; slot < commandCatalogue.size(); ++slot)
        if (sameNameNoCase(commandCatalogue[slot].name, name))
            return int(slot);
    return -1;
}

int commandArgumentByName(int slot, const char* name)
{
    // The range is checked first so that the index below stays in bounds; an empty name is refused
    // because unused ids are named "" and the first of them would otherwise match.
    if (slot < 0 || slot >= commandSlotCount || !name[0])
        return -1;
    const auto& args = commandCatalogue[size_t(slot)].arguments;
    // Returns the position in the declared list, which is the argument's id: for slot 13, quit,
    // "restart" gives 1.
    for (size_t id = 0; id < args.size(); ++id)
        if (sameNameNoCase(args[id].name, name))
            return int(id);
    return -1;
}
