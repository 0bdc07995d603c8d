// Until the compiler link is built, a development folder ends start-up: with the
// library notice when the compiler program is missing (as the link itself does),
// otherwise with a plain statement.
#include "devsupport/devsupport_steps.h"

#include <cstdio>
#include <string>

#include "engine/engine_state.h"
#include "engine/error_dialog.h"
#include "engine/report.h"
#include "engine/trace.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"

int compilerLink()
{
    std::string compiler;
    bool present = hostMapPath(applicationFolder, "system\\ROVov\\ROVov.exe", compiler) == hostOk;
    if (messageBoxIsHeadless()) {
        std::fprintf(stderr,
                     "movane: %s is a development folder (no pack holds mvbin\\mvcfg.mbn); it runs only "
                     "linked to the script compiler system\\ROVov\\ROVov.exe, %s\n",
                     applicationFolder.c_str(),
                     present ? "and this runtime has no compiler link yet" : "which it does not have");
        std::fflush(stderr);
    }
    if (!present) {
        setErrorDialogTitle("License Information");
        reportPlain(100000, 1);
        return 1;
    }
    trace("compiler link: not built in this runtime; start-up ends");
    return 1;
}
void probeGraphicsDevice() {}
void writeDeviceReport() {}
