/*
 * Implements the option reader and codec setup declared in the header. parsePackToolArgs walks
 * argv once and sorts each word into the positional list, the two name-scrambling settings or the
 * general options list, where flags get an empty value. has and value search that list in order,
 * and packToolCodec turns the parsed scrambling settings into a PackNameCodec.
 */
#include "tools/pack_tool_options.h"

#include <cstdio>
#include <cstring>

bool PackToolArgs::has(const char* name) const { return value(name) != nullptr; }

const std::string* PackToolArgs::value(const char* name) const
{
    // Linear scan in command-line order: when an option was given twice, the first occurrence is
    // the one found.
    for (const auto& [key, v] : options)
        if (key == name)
            return &v;
    return nullptr;
}

void packToolError(const char* command, const std::string& message)
{
    std::fprintf(stderr, "mvtool %s: %s\n", command, message.c_str());
}

int parsePackToolArgs(int argc, char** argv, const std::vector<const char*>& valueOptions,
                      const std::vector<const char*>& flagOptions, PackToolArgs& args)
{
    const char* command = argv[0];
    // The two scrambling options are added to every command's value options, so each command
    // accepts them without listing them.
    std::vector<const char*> takesValue = valueOptions;
    takesValue.push_back("--pack-name-table");
    takesValue.push_back("--pack-name-key");
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Any word not starting with "--" is positional, including "-" and single-dash words such
        // as "-x".
        if (arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            args.positional.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        // The split is at the first '=': "--a=b=c" gives name "--a" and value "b=c".
        size_t eq = arg.find('=');
        if (eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        bool isFlag = false, isValue = false;
        for (const char* f : flagOptions)
            isFlag = isFlag || name == f;
        for (const char* v : takesValue)
            isValue = isValue || name == v;
        if (!isFlag && !isValue) {
            packToolError(command, "unknown option " + name + " (see mvtool " + command + " --help)");
            return -1;
        }
        // A value option without '=' takes the next word as its value, even one that starts with
        // "--". An option named in both lists is treated as taking a value.
        if (isValue && eq == std::string::npos) {
            if (i + 1 >= argc) {
                packToolError(command, name + " needs a value");
                return -1;
            }
            value = argv[++i];
        }
        // A repeated scrambling option overwrites the earlier one, unlike the general options,
        // which keep every occurrence.
        if (name == "--pack-name-table")
            args.nameTable = value;
        else if (name == "--pack-name-key")
            args.nameKey = value;
        else
            args.options.emplace_back(name, value);
    }
    return 0;
}

int packToolCodec(const PackToolArgs& args, PackNameCodec& codec)
{
    std::string error;
    // When both settings are empty, the codec is built from defaults, and any failure is printed
    // without a command name.
    if (packNameCodecFromSettings(args.nameTable, args.nameKey, codec, error) != 0) {
        std::fprintf(stderr, "mvtool: %s\n", error.c_str());
        return -1;
    }
    return 0;
}
