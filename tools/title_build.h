// mvtool build: a title's source folder to its compiled files. The folder holds
// title.cfg, the scripts (*.mvs), optionally messages.txt and data folders. The
// output is a pack holding mvbin\*.mbn and the data files (a packed title the
// runtime starts on its own), or with loose output the files themselves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "formats/script_key.h"
#include "tools/compiled_files.h"
#include "tools/diagnostics.h"
#include "tools/disassembler.h"
#include "tools/script_compiler.h"
#include "tools/title_config.h"

struct TitleSources {
    std::string root;                // shown before source paths in diagnostics ("demo/")
    TitleConfig config;              // parsed title.cfg
    std::string messagesPath;        // relative path of the message file; empty when none
    std::string messagesText;
    struct Script {
        std::string path;  // relative to the source folder, UTF-8, '/' separators
        std::string text;
    };
    std::vector<Script> scripts;     // compiled in this order: script n is scripts[n]
};

struct OutputFile {
    std::string name;  // CP932, '\' separators ("mvbin\\mvc.mbn")
    std::vector<uint8_t> bytes;
};

struct TitleOutput {
    std::vector<OutputFile> files;
    CompiledTitle compiled;
};

// Reads title.cfg, the message file and every *.mvs below the configured script
// folder (sorted by path). False after reporting.
bool loadTitleSources(const std::string& sourceDir, TitleSources& sources, Diagnostics& diag);

// The sources the disassembler gave back (disassembleToSources), ready to compile
// again: title.cfg is parsed (its errors go to diag), messages.txt becomes the
// message file and every other file a script, in the order given.
void titleSourcesFromFiles(const std::vector<SourceFile>& files, TitleSources& sources, Diagnostics& diag);

// Compiles sources into every mvbin file (with withNames also mvsym.mbn, the
// variable names for the disassembler). False after reporting all errors found.
bool compileTitle(TitleSources& sources, const ScriptKey& key, TitleOutput& out, Diagnostics& diag,
                  bool withNames = true);

// Writes the output: a pack OUT/<pack> with the mvbin files and the data folders, or
// with loose set OUT/mvbin/*.mbn and copies of the data folders. 0, or -1 with a
// reason in error.
int writeTitle(const TitleOutput& out, const TitleSources& sources, const std::string& sourceDir,
               const std::string& outDir, bool loose, std::string& error);
