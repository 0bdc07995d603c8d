// The pad wrappers, the null driver and the axis conversion.
#include "platform/pads.h"

namespace {
int nullStart(int) { return 0; }
int nullCount() { return 0; }
int nullRead(int, HostPadPosition&) { return -1; }
void nullStop() {}

// Starts as the null driver, so every wrapper works before any driver is chosen.
const PadDriver* driver = &padDriverNull;
}  // namespace

const PadDriver padDriverNull = {nullStart, nullCount, nullRead, nullptr, nullStop};

void hostPadsUseDriver(const PadDriver* d) { driver = d ? d : &padDriverNull; }
int hostPadsStart(int deadZone) { return driver->start(deadZone); }
int hostPadCount() { return driver->count(); }
int hostPadRead(int index, HostPadPosition& out)
{
    // The range check lives here, so a driver's read may index a table of hostPadLimit entries
    // without checking it again.
    if (index < 0 || index >= hostPadLimit)
        return -1;
    return driver->read(index, out);
}
void hostPadsEvent(const void* sdlEvent)
{
    if (driver->event)
        driver->event(sdlEvent);
}
void hostPadsStop() { driver->stop(); }

uint32_t hostPadAxisPosition(int32_t value, int32_t deadZone)
{
    if (value < -32768)
        value = -32768;
    if (value > 32767)
        value = 32767;
    // Clamped first; with deadZone 8000, values from -8000 to 8000 read as 32767.
    if (deadZone > 0 && value >= -deadZone && value <= deadZone)
        return 32767;
    // -32768 -> 0, 0 -> 32767, 32767 -> 65535.
    if (value < 0)
        return uint32_t(32767 + (int64_t(value) * 32767) / 32768);
    return uint32_t(32767 + (int64_t(value) * 32768) / 32767);
}
