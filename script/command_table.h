// The command table: one handler per command slot (0-120), filled once when the
// command catalogue is loaded and never changed afterwards. Scripts are bound to it
// when they load, so the table must be complete before the first script loads.
// Each subsystem that serves commands hands over a list of bindings; the product
// installs the lists once at start (installCommandBindings) and every binding of the
// table comes from them.
#pragma once
#include <cstdint>
#include <span>

#include "engine/scheduler.h"
#include "formats/command_slots.h"
#include "formats/script_file_layout.h"

extern CommandHandler commandTable[commandSlotCount];

// Per-command option bytes: entry k belongs to slot k (entries 1-121, all 1 at
// start-up), set by the command-options command. A command that consults its byte
// says so.
extern uint8_t commandOptions[commandSlotCount + 1];

// One slot binding.
struct CommandBinding {
    uint8_t slot;
    CommandHandler handler;
};

// A binding whose slot is the one the catalogue gives the handler's name: a handler
// the catalogue does not name, or names for several slots, does not compile.
#define BIND(handler) CommandBinding{uint8_t(slotOfHandler(#handler)), handler}
// The same for a handler serving several slots: the command's row must name it.
#define BIND_AT(command, handler) CommandBinding{uint8_t(slotOfHandlerAt(command, #handler)), handler}

using CommandBindingList = std::span<const CommandBinding>;

// Keeps the lists bindCommandTable binds (the caller's storage, which must outlive
// the run). 0, or -1 when a binding names a slot outside the table or a slot that an
// earlier binding took (nothing is kept then).
int installCommandBindings(std::span<const CommandBindingList> lists);

// Sets every slot to cmdUnassigned, then binds the handlers of the installed lists,
// and sets every option byte to 1.
void bindCommandTable();

// Handlers of the machine itself (cmd_machine.cpp).
int cmdUnassigned();          // a slot without a handler: 900050, fatal, no location frame
int cmdNothing();             // returns 0 without evaluating anything
int cmdPass();                // the same, bound to its own slot
int cmdEvaluateOnly();        // evaluates the arguments (so range errors show), returns 0
int cmdSetCommandOptions();   // id k + 2 present: option byte k = its low byte
