// The command catalogue as the title's mvc.mbn declares it: for each command slot its
// name and its arguments (name, value type, range check), indexed by argument id.
// Names point into the loaded file, which is kept for the life of the process.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/script_file_layout.h"

struct LoadedCommand {
    const char* name;             // "" for a slot the catalogue does not describe
    uint16_t argCount;            // declared arguments, ids 0 .. argCount-1
    const char* const* argNames;
    const uint8_t* valueTypes;    // ArgValueType
    const uint8_t* rangeCodes;
};

extern LoadedCommand loadedCommands[commandSlotCount];

// Loads mvbin\mvc.mbn and fills the command table (command_table.h). 0 or nonzero
// after a fatal report.
int loadCommandCatalogue();
// Parses a catalogue held in data (malloc'ed; the catalogue takes it over and frees
// it on failure). fileName names the file in messages. 0 or -1 after a fatal report.
int parseCommandCatalogue(uint8_t* data, size_t size, const char* fileName);
// Forgets the catalogue (tests, fuzzing).
void resetCommandCatalogue();

// The text for C run-time error number 0-36, "" for any other number or before the
// catalogue is loaded. File commands append it to their messages.
const char* runtimeErrorText(int errorNumber);
// The 256-byte table that ends the catalogue (kept, not consulted).
const uint8_t* catalogueTailTable();

// Name of a slot's command and of one of its arguments, for messages ("" when unknown).
const char* commandName(int slot);
const char* argumentName(int slot, int id);
