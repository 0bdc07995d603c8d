// The text file reader's line split on any bytes, with any first dimension: the pieces
// come in element order, lie inside the file, cover it without overlapping, and cut
// into a text value they never end inside a double-byte character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "formats/sjis.h"
#include "script/message_text.h"

namespace {
struct Walk {
    const char* data;
    size_t size;
    int64_t next = 0;
    const char* covered;  // where the previous piece ended
};

int check(void* context, int64_t element, const char* bytes, size_t length, bool withReturn)
{
    auto* w = static_cast<Walk*>(context);
    if (element != w->next++ || bytes < w->covered || bytes + length > w->data + w->size)
        std::abort();
    w->covered = bytes + length;
    char value[4096];
    size_t n = sjisCopyCut(value, withReturn ? sizeof value - 1 : sizeof value, bytes, length);
    if (n >= sizeof value || value[n] != 0)
        std::abort();
    for (size_t i = 0; i < n;) {
        size_t len = sjisCharLength(value, i, n);
        if (len == 1 && sjisIsLeadByte(uint8_t(value[i])) && i + 1 == n)
            std::abort();  // half a character at the end
        i += len;
    }
    return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int64_t lines = int64_t(data[0]) - 8;  // a few negative dimensions too
    const char* text = reinterpret_cast<const char*>(data + 1);
    Walk w{text, size - 1, 0, text};
    if (splitTextFileLines(text, size - 1, lines, check, &w) != 0)
        std::abort();
    if (w.covered != text + size - 1 || w.next > (lines > 0 ? lines : 0) + 2)
        std::abort();
    return 0;
}
