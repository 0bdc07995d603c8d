// Shared by the compiled-file and expression fuzz targets: quiet stderr (broken files
// report on every run), inputs copied into heap buffers of exactly their size (so
// AddressSanitizer sees any read past them), and the tables a script needs.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/bytes.h"
#include "formats/command_catalogue.h"
#include "formats/script_file_layout.h"
#include "platform/message_box.h"
#include "script/command_catalogue_file.h"
#include "script/command_table.h"
#include "shell/product_tables.h"
#include "script/script_file_parsers.h"
#include "script/script_files.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static std::vector<char*> args(*argv, *argv + *argc);
    static char quiet[] = "-close_fd_mask=2";
    args.insert(args.begin() + 1, quiet);
    args.push_back(nullptr);
    *argc = int(args.size()) - 1;
    *argv = args.data();
    messageBoxSetHeadless(true);
    return 0;
}

// A malloc'ed copy of exactly size bytes (the parsers take such buffers over).
inline uint8_t* fuzzCopy(const uint8_t* data, size_t size)
{
    auto* p = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(p, data, size);
    return p;
}

// The catalogue of the shared command table, the command table bound to it, a
// variable table of numbers 0..1199 and a script list of four scripts.
inline void fuzzLoadScriptTables()
{
    std::vector<uint8_t> mvc(8, 0);
    appendLe32(mvc, uint32_t(commandCatalogue.size()));
    appendLe32(mvc, 0);
    for (const CommandDeclaration& c : commandCatalogue) {
        mvc.insert(mvc.end(), c.name, c.name + std::strlen(c.name) + 1);
        mvc.push_back(uint8_t(c.arguments.size()));
        for (const CommandArgument& a : c.arguments) {
            mvc.insert(mvc.end(), a.name, a.name + std::strlen(a.name) + 1);
            mvc.push_back(a.valueType);
            mvc.push_back(a.rangeCode);
        }
    }
    for (const char* t : runtimeErrorTexts)
        mvc.insert(mvc.end(), t, t + std::strlen(t) + 1);
    mvc.insert(mvc.end(), commandCatalogueTailTable.begin(), commandCatalogueTailTable.end());
    installProductTables();
    parseCommandCatalogue(fuzzCopy(mvc.data(), mvc.size()), mvc.size(), "mvc");
    bindCommandTable();

    std::vector<uint8_t> mvt(4, 0);
    appendLe32(mvt, compiledFormatVersion);
    appendLe32(mvt, 1199);
    appendLe32(mvt, 0);
    parseVariableTableSize(fuzzCopy(mvt.data(), mvt.size()), mvt.size(), "mvt");

    std::vector<uint8_t> list(8, 0);
    appendLe32(list, 4);
    for (uint32_t n = 0; n < 4; ++n) {
        appendLe32(list, n);
        appendLe32(list, 1);
        list.push_back(uint8_t('a' + n));
        list.insert(list.end(), 16, 0);
        appendLe32(list, 0);
    }
    parseScriptList(fuzzCopy(list.data(), list.size()), list.size(), "mvt_list");
}
