/*
 * Parses the command line into an EngineOptions record. parseEngineOptions walks argv once and
 * matches each argument against two tables. The flag table sets a bool member through a member
 * pointer. The value table's apply function parses and stores a value, taken after '=' or from the
 * next argument. Arguments after "--" become script arguments, and at most one other argument
 * becomes the title folder. The input options (--key, --click, --mouse, --wheel) share small
 * parsers for "FRAME:REST", a ":HOLD" suffix and an "X,Y" point, and virtualKeyOfName turns key
 * names into virtual-key codes.
 */
#include "engine/options.h"

#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <string>

// The process-wide options; parseEngineOptions fills whichever record it is given, so tests can
// parse into their own.
EngineOptions engineOptions;

namespace {

// Base-10 integer that must use the whole text: "12" passes, "12x" and "" fail. value is written
// only on success.
bool parseInteger(const char* text, int64_t& value)
{
    if (!text || !*text)
        return false;
    char* end = nullptr;
    // strtoll leaves end at the first unparsed character, so a nonzero *end means trailing text.
    long long v = std::strtoll(text, &end, 10);
    if (*end != 0)
        return false;
    value = v;
    return true;
}

struct KeyName {
    const char* name;
    int32_t virtualKey;
};

// Names are lowercase because sameKeyName lowers only its first argument; a table entry with a
// capital letter would never match.
constexpr KeyName keyNames[] = {
    {"enter", 0x0D},  {"escape", 0x1B}, {"space", 0x20},    {"tab", 0x09},      {"backspace", 0x08},
    {"left", 0x25},   {"up", 0x26},     {"right", 0x27},    {"down", 0x28},     {"home", 0x24},
    {"end", 0x23},    {"pageup", 0x21}, {"pagedown", 0x22}, {"insert", 0x2D},   {"delete", 0x2E},
};

// Compares a case-insensitively against b, which must already be lowercase: ("Enter", "enter")
// matches, ("enter", "Enter") does not. Both strings must end together, so "end" does not match
// "enter".
bool sameKeyName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != *b)
            return false;
    return *a == 0 && *b == 0;
}

// One row per option that takes a value.
struct ValueOption {
    const char* name;
    int (*apply)(EngineOptions&, const char* value, std::string& error);
};

// A negative count is refused, but zero is accepted.
int applyFrames(EngineOptions& o, const char* v, std::string& error)
{
    if (!parseInteger(v, o.frames) || o.frames < 0) {
        error = "--frames needs a count of frames";
        return -1;
    }
    return 0;
}

int applyScale(EngineOptions& o, const char* v, std::string& error)
{
    int64_t mode = 0;
    if (!parseInteger(v, mode) || mode < 0 || mode > 3) {
        error = "--scale needs a mode 0 to 3";
        return -1;
    }
    o.scaleMode = int(mode);
    return 0;
}

// Stores the index of the matching name (auto 0, gpu 1, cpu 2); the match is case-sensitive.
int applyRenderer(EngineOptions& o, const char* v, std::string& error)
{
    static constexpr const char* names[] = {"auto", "gpu", "cpu"};
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(v, names[i]) == 0) {
            o.renderer = i;
            return 0;
        }
    }
    error = "--renderer needs auto, gpu or cpu";
    return -1;
}

// Only the first colon splits, so the file may contain colons: "120:C:/out.png" gives frame 120
// and file "C:/out.png". Frame 0 is accepted here, unlike the input options, and the file part
// must not be empty.
int applyScreenshot(EngineOptions& o, const char* v, std::string& error)
{
    const char* colon = std::strchr(v, ':');
    int64_t frame = 0;
    if (!colon || colon[1] == 0 || !parseInteger(std::string(v, colon).c_str(), frame) || frame < 0) {
        error = "--screenshot needs FRAME:FILE.png";
        return -1;
    }
    o.screenshots.push_back({uint64_t(frame), std::string(colon + 1)});
    return 0;
}

// "N:REST" -> frame N (from 1) and the text after the colon.
bool frameAndRest(const char* v, int64_t& frame, const char*& rest)
{
    // rest may be empty ("5:"); each caller's own parser then refuses it.
    const char* colon = std::strchr(v, ':');
    if (!colon || !parseInteger(std::string(v, colon).c_str(), frame) || frame < 1)
        return false;
    rest = colon + 1;
    return true;
}

// An optional ":HOLD" suffix (frames, 0 or more) cut from text.
bool holdSuffix(std::string& text, uint32_t& hold)
{
    // Without a colon the hold is one frame. With one, text is cut there: "F2:5" leaves "F2" with
    // hold 5. An empty or negative hold, or one above a million frames, fails.
    hold = 1;
    size_t colon = text.find(':');
    if (colon == std::string::npos)
        return true;
    int64_t n = 0;
    if (!parseInteger(text.substr(colon + 1).c_str(), n) || n < 0 || n > 1000000)
        return false;
    hold = uint32_t(n);
    text.resize(colon);
    return true;
}

// Splits at the first comma; each side must be a whole integer within int32_t, so "10,20,30" fails
// on "20,30".
bool parsePoint(const std::string& text, int32_t& x, int32_t& y)
{
    size_t comma = text.find(',');
    int64_t a = 0, b = 0;
    if (comma == std::string::npos || !parseInteger(text.substr(0, comma).c_str(), a) ||
        !parseInteger(text.substr(comma + 1).c_str(), b) || a < INT32_MIN || a > INT32_MAX || b < INT32_MIN ||
        b > INT32_MAX)
        return false;
    x = int32_t(a);
    y = int32_t(b);
    return true;
}

// key stays 0 when any step fails, so a bad frame, a bad hold and an unknown name all end in the
// single error below. Example "120:F2:5": frame 120, name "F2", hold 5, key 0x71.
int applyKey(EngineOptions& o, const char* v, std::string& error)
{
    int64_t frame = 0;
    const char* rest = nullptr;
    std::string name;
    uint32_t hold = 1;
    int32_t key = 0;
    if (frameAndRest(v, frame, rest)) {
        name = rest;
        if (holdSuffix(name, hold))
            key = virtualKeyOfName(name.c_str());
    }
    if (key == 0) {
        error = "--key needs FRAME:KEY[:HOLD] (a frame from 1, a key such as F, 5, F2, Enter or Space)";
        return -1;
    }
    o.keyPresses.push_back({uint64_t(frame), key, hold});
    return 0;
}

// Every --answer is appended in order; no value is checked here.
int applyAnswer(EngineOptions& o, const char* v, std::string&) { o.answers.push_back(v); return 0; }

// The point text is everything after the first colon, so "40:100,50" moves the pointer to 100,50
// at frame 40.
int applyMouse(EngineOptions& o, const char* v, std::string& error)
{
    int64_t frame = 0;
    const char* rest = nullptr;
    PointerRequest r;
    if (!frameAndRest(v, frame, rest) || !parsePoint(rest, r.x, r.y)) {
        error = "--mouse needs FRAME:X,Y (a frame from 1, a point in the picture)";
        return -1;
    }
    r.frame = uint64_t(frame);
    o.pointerInput.push_back(r);
    return 0;
}

// Names compare case-insensitively. Numbers are accepted only as the codes 1, 2, 4, 5 and 6, so
// "3" gives 0 (refused).
int32_t buttonOfName(const std::string& name)
{
    static constexpr KeyName buttons[] = {{"left", 1}, {"right", 2}, {"middle", 4}, {"x1", 5}, {"x2", 6}};
    for (const KeyName& b : buttons)
        if (sameKeyName(name.c_str(), b.name))
            return b.virtualKey;
    int64_t code = 0;
    if (parseInteger(name.c_str(), code) && (code == 1 || code == 2 || code == 4 || code == 5 || code == 6))
        return int32_t(code);
    return 0;
}

// The hold is cut at the first colon before '@' is looked for. "30:left@100,50:2" becomes frame
// 30, hold 2, "left@100,50", then the point 100,50 and button 1.
int applyClick(EngineOptions& o, const char* v, std::string& error)
{
    int64_t frame = 0;
    const char* rest = nullptr;
    PointerRequest r;
    r.kind = PointerRequest::click;
    std::string text;
    bool ok = frameAndRest(v, frame, rest);
    if (ok) {
        text = rest;
        ok = holdSuffix(text, r.hold);
    }
    if (ok) {
        size_t at = text.find('@');
        if (at != std::string::npos) {
            ok = parsePoint(text.substr(at + 1), r.x, r.y);
            r.positioned = true;
            text.resize(at);
        }
        r.button = buttonOfName(text);
    }
    if (!ok || r.button == 0) {
        error = "--click needs FRAME:BUTTON[@X,Y][:HOLD] (BUTTON left, right, middle, x1, x2 or 1, 2, 4, 5, 6)";
        return -1;
    }
    r.frame = uint64_t(frame);
    o.pointerInput.push_back(r);
    return 0;
}

// Zero steps pass; the range is clamped to plus or minus 1000 notches.
int applyWheel(EngineOptions& o, const char* v, std::string& error)
{
    int64_t frame = 0, steps = 0;
    const char* rest = nullptr;
    if (!frameAndRest(v, frame, rest) || !parseInteger(rest, steps) || steps < -1000 || steps > 1000) {
        error = "--wheel needs FRAME:STEPS (notches, positive away from the player)";
        return -1;
    }
    PointerRequest r;
    r.kind = PointerRequest::wheel;
    r.frame = uint64_t(frame);
    r.steps = int32_t(steps);
    o.pointerInput.push_back(r);
    return 0;
}

// Repeating one of these options keeps only the last value.
int applyRecord(EngineOptions& o, const char* v, std::string&) { o.recordFile = v; return 0; }
int applyReplay(EngineOptions& o, const char* v, std::string&) { o.replayFile = v; return 0; }
int applyAudioOut(EngineOptions& o, const char* v, std::string&) { o.audioOut = v; return 0; }
int applyScriptKey(EngineOptions& o, const char* v, std::string&) { o.scriptKey = v; return 0; }
int applyCompiler(EngineOptions& o, const char* v, std::string&) { o.compiler = v; return 0; }
int applyFramePackKey(EngineOptions& o, const char* v, std::string&) { o.framePackKey = v; return 0; }
int applyPackNameTable(EngineOptions& o, const char* v, std::string&) { o.packNameTable = v; return 0; }
int applyPackNameKey(EngineOptions& o, const char* v, std::string&) { o.packNameKey = v; return 0; }

// Matched by exact name or name followed by '='. No name here is a flag name, so one argument
// never matches both tables.
constexpr ValueOption valueOptions[] = {
    {"--frames", applyFrames},
    {"--scale", applyScale},
    {"--renderer", applyRenderer},
    {"--screenshot", applyScreenshot},
    {"--key", applyKey},
    {"--mouse", applyMouse},
    {"--click", applyClick},
    {"--wheel", applyWheel},
    {"--record", applyRecord},
    {"--replay", applyReplay},
    {"--audio-out", applyAudioOut},
    {"--answer", applyAnswer},
    {"--script-key", applyScriptKey},
    {"--compiler", applyCompiler},
    {"--frame-pack-key", applyFramePackKey},
    {"--pack-name-table", applyPackNameTable},
    {"--pack-name-key", applyPackNameKey},
};

// flag is a pointer to a bool member, so one loop can set any flag through o.*flag.
struct FlagOption {
    const char* name;
    bool EngineOptions::*flag;
};

constexpr FlagOption flagOptions[] = {
    {"--help", &EngineOptions::help},
    {"-h", &EngineOptions::help},
    {"--headless", &EngineOptions::headless},
    {"--fixed-clock", &EngineOptions::fixedClock},
    {"--trace", &EngineOptions::trace},
    {"--fullscreen", &EngineOptions::fullscreen},
    {"--watch", &EngineOptions::watch},
    {"--device-report", &EngineOptions::deviceReport},
};

}  // namespace

// Checks run in order. A single letter or digit gives its uppercase character code ("f" gives
// 'F'). F1 to F12 give 0x70 to 0x7B. Then come the table names, and last a number from 1 to 255.
// So "5" gives '5' (0x35), but "13" gives code 13. 0 means unknown.
int32_t virtualKeyOfName(const char* name)
{
    if (!name || !*name)
        return 0;
    char c = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (name[1] == 0 && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
        return c;  // letters and digits are their own codes
    // "F13" and "F0" fail here, and also fail the later steps because they are not whole integers,
    // so they yield 0.
    if (c == 'F' && name[1] >= '1' && name[1] <= '9') {
        int64_t n = 0;
        if (parseInteger(name + 1, n) && n >= 1 && n <= 12)
            return int32_t(0x70 + n - 1);
    }
    for (const KeyName& k : keyNames)
        if (sameKeyName(name, k.name))
            return k.virtualKey;
    int64_t code = 0;
    if (parseInteger(name, code) && code >= 1 && code <= 255)
        return int32_t(code);
    return 0;
}

int parseEngineOptions(int argc, char** argv, EngineOptions& o, std::string& error)
{
    // Every call starts from defaults, so a failed parse leaves only what came before the bad
    // argument.
    o = EngineOptions{};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Everything after "--", including arguments that look like options, is passed to the
        // script unparsed.
        if (std::strcmp(arg, "--") == 0) {
            for (++i; i < argc; ++i)
                o.scriptArgs.push_back(argv[i]);
            break;
        }
        bool matched = false;
        // The loop does not stop at a match; flags only set true, so a repeated flag does nothing
        // more.
        for (const FlagOption& f : flagOptions) {
            if (std::strcmp(arg, f.name) == 0) {
                o.*(f.flag) = true;
                matched = true;
            }
        }
        for (const ValueOption& v : valueOptions) {
            size_t n = std::strlen(v.name);
            // Rejects longer options that share a prefix: "--framesX" is not "--frames", but
            // "--frames=10" is.
            if (std::strncmp(arg, v.name, n) != 0 || (arg[n] != 0 && arg[n] != '='))
                continue;
            const char* value = nullptr;
            // Without '=', the next argument is consumed whatever it looks like, so "--answer --"
            // stores "--". A value is missing only when the option is the last argument.
            if (arg[n] == '=')
                value = arg + n + 1;
            else if (i + 1 < argc)
                value = argv[++i];
            if (!value) {
                error = std::string(v.name) + " needs a value";
                return -1;
            }
            if (v.apply(o, value, error) != 0)
                return -1;
            matched = true;
        }
        if (matched)
            continue;
        // Only a double dash marks an option. A single-dash argument other than "-h" falls through
        // and is taken as the title folder.
        if (arg[0] == '-' && arg[1] == '-') {
            error = std::string("unknown option ") + arg + " (see --help)";
            return -1;
        }
        // A second bare argument is refused instead of replacing the first.
        if (!o.titleDir.empty()) {
            error = std::string("only one title folder may be given; extra argument: ") + arg;
            return -1;
        }
        o.titleDir = arg;
    }
    return 0;
}

// Returns a string literal, so the pointer stays valid for the whole run. The option list here
// must be kept in step with flagOptions and valueOptions, because nothing checks it against them.
const char* engineOptionsHelp()
{
    return "usage: movane [options] [TITLE_DIR] [-- script arguments]\n"
           "\n"
           "Plays the title in TITLE_DIR (its packs, or its mvbin folder). Without TITLE_DIR\n"
           "it plays the title appended to the program, or else the current folder.\n"
           "\n"
           "options:\n"
           "  --headless              no window and no audio device\n"
           "  --frames N              end after N frames\n"
           "  --fixed-clock           virtual time: each frame advances the clock by one\n"
           "                          frame period, so runs are repeatable\n"
           "  --screenshot N:FILE.png write window 0's picture at frame N (repeatable)\n"
           "  --key N:KEY             press KEY in window 0 at frame N (repeatable), e.g.\n"
           "                          --key 120:F; keys: letters, digits, F1-F12, Enter,\n"
           "                          Escape, Space, arrows, or a virtual-key code;\n"
           "                          N:KEY:HOLD keeps it down HOLD frames (0: released\n"
           "                          within the frame)\n"
           "  --mouse N:X,Y           move the pointer to X,Y of window 0's picture at frame N\n"
           "  --click N:BUTTON[@X,Y][:HOLD]  press a button (left, right, middle, x1, x2)\n"
           "  --wheel N:STEPS         turn the wheel STEPS notches (positive: away)\n"
           "  --record FILE           write the input of every frame to FILE\n"
           "  --replay FILE           take the input from FILE (written by --record, or by hand)\n"
           "  --audio-out FILE.wav    write the mixed sound to a WAVE file\n"
           "  --answer WORD           answer the next dialog (repeatable): ok, cancel,\n"
           "                          yes, no, text:TEXT, path:PATH (empty: cancel);\n"
           "                          the error dialog's Edit button: edit, quit\n"
           "  --trace                 print the engine's trace output on stderr\n"
           "  --fullscreen            start in full screen\n"
           "  --scale MODE            0 none, 1 fit width, 2 fit height, 3 stretch\n"
           "  --renderer WHICH        auto (GPU with the E-mote plugin), gpu, or cpu\n"
           "  --script-key HEX        the title's script key (eight hex digits)\n"
           "  --frame-pack-key HEX    the title's frame-pack key (32 hex digits)\n"
           "  --pack-name-table LIST  the title's pack name table (fourteen pairs a-b)\n"
           "  --pack-name-key HEX     the title's pack name key (two hex digits)\n"
           "  --compiler PROGRAM      the script compiler of a development folder (a folder\n"
           "                          without packs): default mvtool beside movane, else on PATH\n"
           "  --watch                 in a development folder, restart when title.cfg,\n"
           "                          messages.txt or a script changes\n"
           "  --device-report         write the device report info.txt at start-up\n"
           "  --help                  this text\n"
           "\n"
           "Script arguments follow \"--\"; \"/mvcfg\" starts the title's settings program,\n"
           "\"/info\" shows the library notice.\n";
}
