// The token scanner of the system command on any line, starting inside or outside a
// comment: tokens stay within the text and their limit, and the state comes back 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "services/script_tokens.h"

namespace {
struct Bounds {
    const char* begin;
    const char* end;
};
void check(void* context, const char* text, size_t length, int)
{
    auto* b = static_cast<Bounds*>(context);
    bool constant = length == 1 && text[0] == '\r';  // the line-end token's own text
    if (length >= tokenTextCapacity || (!constant && (text < b->begin || text + length > b->end)))
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    Bounds b{text, text + size - 1};
    int64_t state = data[0] & 1;
    scanScriptTokens(text, size - 1, state, check, &b);
    if (state != 0 && state != 1)
        std::abort();
    return 0;
}
