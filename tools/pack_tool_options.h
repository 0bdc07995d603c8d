// Options shared by mvtool's pack commands: the name scrambling (the same settings
// the runtime takes from movane.ini or its command line) and a small option reader.
#pragma once
#include <string>
#include <vector>

#include "formats/pack_names.h"

struct PackToolArgs {
    std::vector<std::string> positional;
    std::string nameTable;  // --pack-name-table
    std::string nameKey;    // --pack-name-key
    // Other options as (name, value); flags have an empty value.
    std::vector<std::pair<std::string, std::string>> options;

    bool has(const char* name) const;
    const std::string* value(const char* name) const;
};

// Reads argv (argv[0] = the command). valueOptions name the options that take a
// value, flagOptions those that do not. 0, or -1 after printing the problem.
int parsePackToolArgs(int argc, char** argv, const std::vector<const char*>& valueOptions,
                      const std::vector<const char*>& flagOptions, PackToolArgs& args);

// The codec from --pack-name-table / --pack-name-key (defaults otherwise). 0, or -1
// after printing the problem.
int packToolCodec(const PackToolArgs& args, PackNameCodec& codec);

// Prints "mvtool COMMAND: message" on stderr.
void packToolError(const char* command, const std::string& message);
