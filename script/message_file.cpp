// mve.mbn: header 16 bytes (u32 message count M at 8, M <= 256), then M records of
// u32 message number and zero-terminated text. The texts go to the report routines,
// which copy them.
#include <cstdlib>

#include "engine/report.h"
#include "formats/script_file_layout.h"
#include "script/compiled_file.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"

int parseMessageCatalogue(uint8_t* data, size_t size, const char* fileName)
{
    CatalogueEntry entries[messageCatalogueMaxCount];
    ByteReader r{data, size};
    bool ok = r.skip(messageCatalogueCountOffset);
    uint32_t count = r.u32();
    ok = ok && r.skip(messageCatalogueRecordsOffset - messageCatalogueCountOffset - 4);
    ok = ok && !r.failed && count <= messageCatalogueMaxCount;
    for (uint32_t k = 0; ok && k < count; ++k) {
        entries[k].number = int32_t(r.u32());
        entries[k].text = r.text();
        ok = !r.failed;
    }
    if (!ok) {
        std::free(data);
        return rejectCompiledFile(fileName);
    }
    int result = setMessageCatalogue(entries, int(count));
    std::free(data);
    return result ? rejectCompiledFile(fileName) : 0;
}

int loadMessageCatalogue()
{
    constexpr const char* name = "mvbin\\mve.mbn";
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(name, &data, &size))
        return -1;
    return parseMessageCatalogue(data, size, name);
}
