// The development support's steps: the slots it fills, the graphics probe and the
// device report. The compiler link and the source watch have files of their own.
#include "devsupport/devsupport_steps.h"

#include "devsupport/device_report.h"
#include "devsupport/error_dialog.h"
#include "engine/engine_state.h"
#include "engine/error_dialog.h"
#include "engine/trace.h"
#include "platform/device_facts.h"

void connectDevelopmentSupport() { errorDialogPresenter = presentErrorDialog; }

// The probe makes a GL context, which takes time and loads the GL drivers: it is made
// when the version is first asked for (a script reading it, the device report), and
// its answer kept from then on, as if start-up had made it.
void probeGraphicsDevice() { directXVersionProbe = [] { return probeGlesContext().available; }; }

void writeDeviceReport()
{
    if (writeDeviceReportFile(workingFolder) != 0)
        trace("device report: info.txt could not be written in %s", {workingFolder.c_str()});
}
