/*
 * A process-wide atomic switch gates trace; when it is on, each call formats into a fixed buffer,
 * converts the text to UTF-8 and writes one line to stderr.
 */
#include "engine/trace.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/textconv.h"

namespace {
std::atomic<bool> traceOn{false};
}

void traceSetEnabled(bool on) { traceOn.store(on); }
bool traceEnabled() { return traceOn.load(std::memory_order_relaxed); }

void trace(const char* format, std::initializer_list<FormatArg> args)
{
    if (!traceEnabled())
        return;
    char text[1024];
    formatText(text, sizeof text, format, args);
    std::string line = sjisToUtf8Lossy(text);
    std::fprintf(stderr, "movane: %s\n", line.c_str());
}
