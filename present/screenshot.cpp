// The --screenshot requests.
#include "present/screenshot.h"

#include <cstdio>
#include <vector>

#include "engine/options.h"
#include "engine/scheduler.h"
#include "present/png_writer.h"
#include "present/window_record.h"

namespace {
std::vector<bool> written;  // per request in engineOptions.screenshots
}

void writeDueScreenshots()
{
    const auto& requests = engineOptions.screenshots;
    // resize keeps the earlier flags and adds false for new requests, so each request is written
    // at most once.
    written.resize(requests.size(), false);
    const WindowRecord& main = windowRecords[0];
    for (size_t i = 0; i < requests.size(); ++i) {
        // A request is due once frameCount reaches its frame; it waits while window 0 has no
        // screen image.
        if (written[i] || requests[i].frame > frameCount || !main.screen.bytes)
            continue;
        // Marked before writing, so a failed write is reported once and never retried.
        written[i] = true;
        if (writePngFile(requests[i].path, main.screen, false) != 0) {
            std::fprintf(stderr, "movane: cannot write the screenshot %s\n", requests[i].path.c_str());
            std::fflush(stderr);
        }
    }
}

// Clearing the flags lets every request be written again.
void resetScreenshots() { written.clear(); }
