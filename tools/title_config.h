// The title configuration source, title.cfg: "key = value" lines that set every
// field of mvcfg.mbn and the build settings of mvtool. Keys are listed in
// docs/toolkit.md with their defaults; an unknown key or a bad value is an error
// with its line. '#' and '//' start comments.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/diagnostics.h"

struct TitleConfig {
    // Fields of mvcfg.mbn.
    std::string title = "MOVANE";  // CP932
    int32_t width = 800;
    int32_t height = 600;
    bool showWindow = true;
    std::array<uint8_t, 8> pictureOrder = {1, 2, 3, 4, 5, 6, 0, 0};  // png bmp jpg gif psb webp
    std::array<uint8_t, 4> soundOrder = {1, 2, 0, 0};                // ogg wav
    int32_t scriptThread = 0;
    bool debug = false;
    uint8_t sound = 1;  // 0 off, 1 on when the device opens, 2 required
    bool resizable = false;
    bool framed = true;
    uint8_t spareFlag = 0;  // stored in the file, not read by the engine
    bool looseFirst = true;        // unpacked title: loose files before packs
    bool looseFirstPacked = false; // packed title: loose files before packs

    // Build settings.
    std::string scripts = ".";           // folder searched for *.mvs (recursively)
    std::vector<std::string> data;       // folders whose files go into the pack
    std::string pack = "data.mpf";       // name of the pack mvtool build writes
    std::string messages = "messages.txt";
    bool defaultMessages = true;         // start from the engine's message texts
};

// Parses title.cfg (UTF-8). Errors go to diag under file.
void parseTitleConfig(std::string_view text, std::string_view file, TitleConfig& config, Diagnostics& diag);

// mvcfg.mbn from the configuration, and back.
std::vector<uint8_t> writeConfiguration(const TitleConfig& config);
bool readConfiguration(const std::vector<uint8_t>& bytes, TitleConfig& config, std::string& error);

// title.cfg text for the mvcfg.mbn fields (build settings left at their defaults).
std::string printTitleConfig(const TitleConfig& config);
