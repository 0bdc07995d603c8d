// The product assembly: the one place that lists the subsystems whose commands and
// system variables make up the runtime.
#include "shell/product_tables.h"

#include "devsupport/devsupport_tables.h"
#include "graphics/graphics_tables.h"
#include "input/input_tables.h"
#include "media/media_tables.h"
#include "persist/persist_tables.h"
#include "present/present_tables.h"
#include "script/script_tables.h"
#include "services/services_tables.h"
#include "sound/sound_tables.h"

int installProductTables()
{
    // Function-local statics: the lists are built on the first call, and later calls reuse them.
    static const CommandBindingList commandLists[] = {
        scriptCommandBindings(),
        graphicsCommandBindings(),
        presentCommandBindings(),
        inputCommandBindings(),
        servicesCommandBindings(),
        soundCommandBindings(),
        persistCommandBindings(),
        mediaCommandBindings(),
    };
    // The subsystems differ from the command lists: devsupport adds only variable rows, and media
    // and services add only commands.
    static const SystemVariableRowSet variableRows[] = {
        scriptVariableRows(),
        graphicsVariableRows(),
        presentVariableRows(),
        soundVariableRows(),
        inputVariableRows(),
        persistVariableRows(),
        devsupportVariableRows(),
    };
    // Commands are installed first. If they clash, -1 is returned before any variable row is
    // installed; otherwise the variable rows' result is returned.
    if (installCommandBindings(commandLists) != 0)
        return -1;
    return installSystemVariableRows(variableRows);
}
