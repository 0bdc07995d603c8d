// The comma-separated field split of the read-array and count commands on any bytes:
// both must agree on the count, and no field may pass its 4095-byte limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/text_fields.h"

namespace {
int check(void*, const char*, size_t length, FieldEnd, bool)
{
    if (length >= textFieldCapacity)
        std::abort();
    return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    int64_t split = splitTextFields(text, size, check, nullptr);
    if (split != countTextFields(text, size))
        std::abort();
    return 0;
}
