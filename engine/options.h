// The runtime's command line: engine options (with "--"), the title folder, and the
// script arguments after "--" (which reach the scripts, so "/mvcfg" and "/info"
// still arrive as script argument 1).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScreenshotRequest {
    uint64_t frame = 0;
    std::string path;  // host path (UTF-8)
};

// A key press fed to window 0 at the start of a frame, as if the player pressed it.
// The key goes down before frame N's input step and up `hold` frames later (0: up
// again before that step).
struct KeyPressRequest {
    uint64_t frame = 0;
    int32_t virtualKey = 0;
    uint32_t hold = 1;
};

// Scripted pointer input in window 0 (picture coordinates): a move, a button click
// (button as a virtual-key code 1, 2, 4, 5, 6; optionally at a position), wheel notches
// (positive away from the player).
struct PointerRequest {
    enum Kind : uint8_t { move, click, wheel } kind = move;
    uint64_t frame = 0;
    int32_t x = 0, y = 0;
    bool positioned = false;
    int32_t button = 0;
    uint32_t hold = 1;
    int32_t steps = 0;
};

struct EngineOptions {
    bool help = false;
    bool headless = false;
    bool fixedClock = false;
    bool trace = false;
    bool fullscreen = false;
    bool watch = false;         // --watch: a development folder restarts when its sources change
    bool deviceReport = false;  // --device-report: write info.txt at start-up
    int64_t frames = -1;  // end after this many frames; -1 = run until closed
    int scaleMode = -1;   // -1 = the title's setting
    int renderer = 0;     // --renderer: 0 auto, 1 gpu, 2 cpu
    std::vector<ScreenshotRequest> screenshots;
    std::vector<KeyPressRequest> keyPresses;
    std::vector<PointerRequest> pointerInput;
    std::string recordFile;  // --record: the input of every frame is written there
    std::string replayFile;  // --replay: input comes from there instead of the host
    std::string audioOut;
    std::string compiler;  // --compiler: the script compiler of a development folder
    std::vector<std::string> answers;  // --answer: the dialogs' answers, in order
    std::string scriptKey;      // hex, overrides the title's setting
    std::string framePackKey;   // 32 hex digits, overrides the title's setting
    std::string packNameTable;  // fourteen pairs "a-b,...", overrides the title's setting
    std::string packNameKey;    // two hex digits, overrides the title's setting
    std::string titleDir;       // empty = an appended pack, else the current folder
    std::vector<std::string> scriptArgs;
};

extern EngineOptions engineOptions;

// Parses argv into options. Returns 0, or -1 with a one-line message in error.
int parseEngineOptions(int argc, char** argv, EngineOptions& options, std::string& error);

// The virtual-key code of a key name: a letter or digit, F1-F12, Enter, Escape,
// Space, Tab, Backspace, Left, Up, Right, Down, Home, End, PageUp, PageDown, Insert,
// Delete (any case), or a decimal code 1-255. 0 when the name is unknown.
int32_t virtualKeyOfName(const char* name);

// The text of --help.
const char* engineOptionsHelp();
