// --watch: a development run watches its sources (title.cfg, messages.txt, the
// scripts) and restarts when one changes; a run whose compile failed waits for the
// next change instead of ending.
#include "devsupport/devsupport_steps.h"

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/trace.h"
#include "formats/sjis.h"
#include "platform/event_pump.h"
#include "platform/file_watch.h"
#include "platform/hostfs.h"

namespace {

// The application folder counts as depth 0; folders at depth 8 are watched, but their subfolders
// are not listed.
constexpr int folderDepthLimit = 8;
// collectFolders checks the count before each descent, so at most 512 folders are collected.
constexpr size_t folderLimit = 512;
// Each wait lasts up to 100 ms, so a quit request is noticed within about that time.
constexpr int waitSliceMillis = 100;

// Changes to any other file name, such as compiled output, do not count as a source change.
bool isSource(const std::string& name)
{
    return name == "title.cfg" || name == "messages.txt" || endsWithNoCase(name, ".mvs");
}

void collectFolders(const std::string& folder, int depth, std::vector<std::string>& out)
{
    out.push_back(folder);
    if (depth >= folderDepthLimit)
        return;
    std::vector<HostDirEntry> entries;
    if (hostListDir(folder, entries) != hostOk)
        return;
    for (const HostDirEntry& e : entries) {
        // Hidden folders (a leading '.') and the mvbin folder are skipped, along with every entry
        // that is not a folder.
        if (!e.isDir || e.hostName.empty() || e.hostName[0] == '.' || e.hostName == "mvbin")
            continue;
        if (out.size() >= folderLimit)
            return;
        collectFolders(hostJoin(folder, e.hostName), depth + 1, out);
    }
}

// watching is true only after fileWatchStart accepted the folder list.
bool watching = false;

}  // namespace

void startWatchingSources()
{
    std::vector<std::string> folders;
    collectFolders(applicationFolder, 0, folders);
    watching = fileWatchStart(folders) == 0;
    if (watching)
        trace("watch: %d folders", {int(folders.size())});
}

// This never reports a change while nothing is watched.
bool developmentSourcesChanged() { return watching && fileWatchTakeChange(isSource); }

// Watching is started on demand if it is not running. Returns 0 when it cannot start or a quit
// arrives, and 1 on a source change.
int waitForSourceChange()
{
    if (!watching)
        startWatchingSources();
    if (!watching)
        return 0;
    for (;;) {
        if (fileWatchWait(isSource, waitSliceMillis))
            return 1;
        if (eventPumpTakeQuit())
            return 0;
    }
}
