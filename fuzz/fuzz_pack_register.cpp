// Arbitrary bytes as the one pack of a title: registration must refuse or accept
// them without reading past a buffer or allocating from an unchecked length, and
// every member it accepts must load or fail cleanly.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine_state.h"
#include "fuzz/scratch_folder.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "resource/file_request.h"
#include "resource/pack_index.h"
#include "resource/pack_member.h"

namespace {
const std::string& titleFolder() { return fuzzScratchFolder("pack-register"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        messageBoxSetHeadless(true);
        return true;
    }();
    (void)ready;
    applicationFolder = titleFolder();
    appendedPackMode = 0;
    if (hostWriteFile(hostJoin(applicationFolder, "data.mpf"), data, size) != hostOk)
        return 0;
    if (registerPacks() != 0)
        return 0;
    // Load the first members by their own names, and look up one that is absent.
    size_t tried = 0;
    for (const PackIndexEntry& e : packIndex.entries) {
        if (++tried > 8)
            break;
        std::string name(packIndex.names.data() + e.nameOffset, e.nameLength);
        FileRequest request;
        if (findPackMember(request, name.c_str()) == 2 && loadPackMember(request, name.c_str()) == 0)
            std::free(request.data);
    }
    FileRequest request;
    findPackMember(request, "mvbin\\mvcfg.mbn");
    return 0;
}
