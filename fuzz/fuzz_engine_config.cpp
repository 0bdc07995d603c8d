// Arbitrary bytes as the engine configuration, the per-user file and user-dirs.dirs.
#include <cstdint>
#include <string>
#include <string_view>

#include "persist/engine_config.h"
#include "platform/folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint32_t entries[configEntryCount];
    readConfigEntries({data, size}, entries);
    EngineConfig config;
    applyConfigEntries(entries, config);
    // The save folder mode comes from the same kind of file.
    const int mode = entries[21] <= 3 ? int(entries[21]) : 0;
    std::string folder = saveFolderForMode(mode, "BRAMBLE", "tidewell", "/data", "/docs");
    std::string docs = userDirsDocuments(std::string_view(reinterpret_cast<const char*>(data), size), "/home/u");
    return int(folder.size() + docs.size()) & 0;
}
