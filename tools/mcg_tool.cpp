// mvtool mcg: makes an .mcg picture from any picture the runtime reads (PNG, JPEG,
// BMP, GIF, WebP or another .mcg), decoded by the runtime's own loader so the .mcg
// shows exactly what the source file showed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/report.h"
#include "graphics/mcg_encoder.h"
#include "graphics/picture.h"
#include "platform/hostfs.h"
#include "platform/message_box.h"
#include "resource/block_compression.h"
#include "resource/file_request.h"
#include "tools/commands.h"

namespace {

// Printed to stdout for --help and to stderr after every usage error.
constexpr const char* mcgUsage =
    "usage: mvtool mcg IN OUT.mcg [--method stored|zlib|block|webp] [--level N] [--quality Q]\n"
    "\n"
    "Makes an .mcg picture from IN (.png, .jpg, .bmp, .gif, .webp or .mcg, chosen by its\n"
    "extension). The picture is kept with its alpha channel.\n"
    "\n"
    "  --method M   payload of both halves: stored (no compression), zlib, block (the\n"
    "               block compressor; the default, fastest to load) or webp\n"
    "  --level N    zlib level 0-9 (default 6)\n"
    "  --quality Q  webp only: lossy quality 0-100 (default: lossless)\n";

struct MethodName {
    const char* name;
    int32_t method;
};
// The --method value is matched against these names exactly and case-sensitively.
constexpr MethodName methodNames[] = {
    {"stored", mcgStored}, {"zlib", mcgZlib}, {"block", mcgBlock}, {"webp", mcgWebp},
};

// Status 2 marks a usage error, apart from the 1 that toolMcg returns for failures; detail is
// appended straight after message.
int usageError(const char* message, const char* detail = "")
{
    std::fprintf(stderr, "mvtool mcg: %s%s\n\n%s", message, detail, mcgUsage);
    return 2;
}

// A whole number in [low, high]; false when the text is not one.
bool parseNumber(const char* text, int low, int high, int& value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    // Rejects empty text, trailing characters such as "5x", and values out of range, e.g. "10" for
    // --level.
    if (!*text || *end || v < low || v > high)
        return false;
    value = int(v);
    return true;
}

struct McgToolArgs {
    const char* input = nullptr;
    const char* output = nullptr;
    McgEncodeOptions options;
};

// 0, or the exit status of a usage error (already printed).
int parseArgs(int argc, char** argv, McgToolArgs& args)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // Only a leading "--" makes an option; a single-dash argument is taken as a file name.
        bool option = std::strncmp(a, "--", 2) == 0;
        if (!option) {
            // The first plain argument is the input and the second the output, wherever the
            // options stand between them.
            if (!args.input)
                args.input = a;
            else if (!args.output)
                args.output = a;
            else
                return usageError("too many arguments: ", a);
            continue;
        }
        // Each option takes the following argument as its value, even when that argument begins
        // with "--".
        if (i + 1 >= argc)
            return usageError(a, " needs a value");
        const char* value = argv[++i];
        if (std::strcmp(a, "--method") == 0) {
            bool known = false;
            // There is no break, but the names are distinct, so at most one entry matches.
            for (const MethodName& m : methodNames)
                if (std::strcmp(value, m.name) == 0) {
                    args.options.method = m.method;
                    known = true;
                }
            if (!known)
                return usageError("unknown method: ", value);
        } else if (std::strcmp(a, "--level") == 0) {
            if (!parseNumber(value, 0, 9, args.options.zlibLevel))
                return usageError("--level wants 0-9, not ", value);
        } else if (std::strcmp(a, "--quality") == 0) {
            if (!parseNumber(value, 0, 100, args.options.webpQuality))
                return usageError("--quality wants 0-100, not ", value);
        } else {
            return usageError("unknown option ", a);
        }
    }
    if (!args.input || !args.output)
        return usageError("IN and OUT are required");
    return 0;
}

}  // namespace

int toolMcg(int argc, char** argv)
{
    // --help and -h are recognised only as the first argument.
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(mcgUsage, stdout);
        return 0;
    }
    McgToolArgs args;
    if (int status = parseArgs(argc, argv, args); status != 0)
        return status;
    messageBoxSetHeadless(true);
    // Bound before any decode or encode call below.
    blockCompressionBind(blockCompressionBuiltin());
    // Checked before the input is read, so a build without WebP fails before any work.
    if (args.options.method == mcgWebp && !webpLibraryPresent) {
        std::fprintf(stderr, "mvtool mcg: this build has no WebP library\n");
        return 1;
    }

    std::vector<uint8_t> bytes;
    if (hostReadFile(args.input, bytes) != 0) {
        std::fprintf(stderr, "mvtool mcg: cannot read %s\n", args.input);
        return 1;
    }
    // The type comes from the name's extension only; sound, PSD and unknown types are refused.
    uint8_t type = fileTypeOfName(args.input);
    if (type == fileTypeOther || type == fileTypeWave || type == fileTypeOgg || type == fileTypePsd ||
        type == fileTypePsb) {
        std::fprintf(stderr, "mvtool mcg: %s is not a picture the runtime reads\n", args.input);
        return 1;
    }
    DecodedPicture picture;
    if (pictureDecode(bytes.data(), bytes.size(), type, args.input, picture) != 0) {
        // The loader has printed its report or box.
        std::fprintf(stderr, "mvtool mcg: cannot decode %s\n", args.input);
        // The frame table is freed on both paths, since decoding may have filled it before
        // failing.
        gifFrameTableFree(picture.gifFrames);
        return 1;
    }
    gifFrameTableFree(picture.gifFrames);

    uint8_t* mcg = nullptr;
    size_t mcgSize = 0;
    int encoded = mcgEncode(picture.pixels, args.options, &mcg, &mcgSize);
    // Freed before the result is checked, so the failure path releases the picture as well.
    decodedPictureFree(picture);
    if (encoded != 0) {
        std::fprintf(stderr, "mvtool mcg: cannot compress the picture\n");
        return 1;
    }
    int written = hostWriteFile(args.output, mcg, mcgSize);
    // The encoded buffer is freed whether or not the write succeeded.
    std::free(mcg);
    if (written != 0) {
        std::fprintf(stderr, "mvtool mcg: cannot write %s\n", args.output);
        return 1;
    }
    return 0;
}
