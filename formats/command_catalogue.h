// The one table of the 121 command slots: for each slot the command's name, the name
// of its handler, and its declared arguments. The toolkit writes mvc.mbn from it (and
// compiles named arguments against it), the disassembler prints its names, and the
// runtime binds its handlers by slot. An argument's id is its position in the
// declared list, so ids run 0, 1, 2, ... without gaps; a command whose handler reads
// argument 5 declares six arguments.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "formats/script_file_layout.h"

struct CommandArgument {
    const char* name;   // named argument in the script language
    uint8_t valueType;  // ArgValueType: 0 integer, 1 text, 2 raw expression
    uint8_t rangeCode;  // 0-28, checked by the argument routine
};

struct CommandDeclaration {
    const char* name;                         // command name in scripts and messages
    const char* handler;                      // handler name in the runtime ("" = default handler)
    std::span<const CommandArgument> arguments;  // index = argument id
};

// Index = command slot.
extern const std::array<CommandDeclaration, commandSlotCount> commandCatalogue;

// The texts mvc.mbn carries for the C run-time error numbers 0-36.
extern const std::array<const char*, commandCatalogueErrorTextCount> runtimeErrorTexts;

// The 256-byte table at the end of mvc.mbn (the runtime keeps it, never consults it).
extern const std::array<uint8_t, commandCatalogueTailTableSize> commandCatalogueTailTable;

// Slot of the command with this name (ASCII case ignored), or -1.
int commandSlotByName(const char* name);
// Id of the named argument of a slot (ASCII case ignored), or -1.
int commandArgumentByName(int slot, const char* name);
