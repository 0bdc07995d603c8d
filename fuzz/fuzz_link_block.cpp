// The compiler link's blocks from a hostile writer: the first 8 bytes are a record
// count and a size, the rest is walked as block 2 by the runtime; the same bytes,
// padded to 512, are read as block 1 by mvtool mv. Neither may crash or read past
// the bytes, and a refused block keeps no file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/bytes.h"
#include "formats/compiler_link_layout.h"
#include "resource/compiler_link_files.h"
#include "tools/link_handover.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8)
        return 0;
    uint32_t count = readLe32(data);
    uint32_t announced = readLe32(data + 4);
    // The walk gets exactly the bytes present, cut to the announced size.
    std::vector<uint8_t> block(data + 8, data + size);
    if (announced < block.size())
        block.resize(announced);
    std::vector<CompilerLinkFile> files;
    int r = readCompilerLinkBlock(block.data(), block.size(), count, files);
    if (r != 0 && !files.empty())
        std::abort();
    if (r == 0 && files.size() != count)
        std::abort();

    std::vector<uint8_t> block1(compilerlink::block1Size, 0);
    for (size_t i = 0; i < size && i < block1.size(); ++i)
        block1[i] = data[i];
    std::string folder, error;
    if (readLinkRequest(block1.data(), block1.size(), folder, error) == 0 && folder.empty())
        std::abort();
    return 0;
}
