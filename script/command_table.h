// The command table: one handler per command slot (0-120), filled once when the
// command catalogue is loaded and never changed afterwards. Scripts are bound to it
// when they load, so the table must be complete before the first script loads.
#pragma once
#include <cstdint>
#include <span>

#include "engine/scheduler.h"
#include "formats/script_file_layout.h"

extern CommandHandler commandTable[commandSlotCount];

// Per-command option bytes: entry k belongs to slot k (entries 1-121, all 1 at
// start-up), set by the command-options command. A command that consults its byte
// says so.
extern uint8_t commandOptions[commandSlotCount + 1];

// Sets every slot to cmdUnassigned, then binds the handlers of commandBindingList()
// (command_bindings.cpp), and sets every option byte to 1.
void bindCommandTable();

// Handlers of the machine itself.
int cmdUnassigned();          // a slot without a handler: 900050, fatal, no location frame
int cmdNothing();             // returns 0 without evaluating anything
int cmdPass();                // the same, bound to its own slot
int cmdEvaluateOnly();        // evaluates the arguments (so range errors show), returns 0
int cmdSetCommandOptions();   // id k + 2 present: option byte k = its low byte

// One slot binding; the table of bindings lives in command_bindings.cpp.
struct CommandBinding {
    uint8_t slot;
    CommandHandler handler;
};
std::span<const CommandBinding> commandBindingList();
