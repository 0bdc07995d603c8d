/*
 * Parses the command line and checks the title folder before anything else runs. Bad options print
 * the error and return 2, and --help prints the help text and returns 0. With neither DISPLAY nor
 * WAYLAND_DISPLAY set, the run is forced headless, and the headless choice is passed to the
 * message-box layer. The title folder must exist and hold an mvbin folder, otherwise the function
 * returns 2.
 */
#include "engine/engine_main.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/options.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"

int engineMain(int argc, char** argv)
{
    std::string error;
    if (parseEngineOptions(argc, argv, engineOptions, error) != 0) {
        std::fprintf(stderr, "movane: %s\n", error.c_str());
        return 2;
    }
    if (engineOptions.help) {
        std::fputs(engineOptionsHelp(), stdout);
        return 0;
    }
    // Without a display there is no window to open: run headless.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        engineOptions.headless = true;
    // This must come before any box is shown, so that headless messages go to stderr.
    messageBoxSetHeadless(engineOptions.headless);

    // An empty title folder option means the current folder, which is made absolute.
    std::string title = absolutePath(engineOptions.titleDir.empty() ? std::string(".") : engineOptions.titleDir);
    std::string mvbin;
    if (!hostIsDir(title)) {
        std::fprintf(stderr, "movane: the title folder %s does not exist\n", title.c_str());
        return 2;
    }
    // mvbin is located through hostMapPath, the same name mapping used for every title file, then
    // checked to be a folder.
    if (hostMapPath(title, "mvbin", mvbin) != hostOk || !hostIsDir(mvbin)) {
        std::fprintf(stderr, "movane: %s is not a title folder: it has no mvbin folder\n", title.c_str());
        return 2;
    }
    return 0;
}
