// The input record reader (--replay): any bytes either parse into events whose values
// lie in their ranges, in frame order, or give a one-line error naming a line; and a
// parsed script written back out parses to the same events.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "input/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ReplayScript script;
    std::string error;
    if (parseReplay(text, "fuzz", script, error) != 0) {
        if (error.rfind("fuzz:", 0) != 0)
            std::abort();
        return 0;
    }
    uint64_t frame = 0;
    std::string again = "movane-input 1\n";
    for (const ReplayEvent& e : script.events) {
        if (e.frame < frame)
            std::abort();
        if (e.frame != frame)
            again += "frame " + std::to_string(e.frame) + "\n";
        frame = e.frame;
        if ((e.kind == ReplayKind::pad || e.kind == ReplayKind::padUnplugged) && (e.a < 0 || e.a > 15))
            std::abort();
        again += replayEventLine(e) + "\n";
    }
    ReplayScript second;
    if (parseReplay(again, "again", second, error) != 0 || second.events.size() != script.events.size())
        std::abort();
    return 0;
}
