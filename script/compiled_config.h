// The compiled configuration mvbin\mvcfg.mbn: screen size, window style, extension
// orders for pictures and sounds, loose-file priority, the window title. Read once at
// start-up into compiledConfiguration; the file itself is freed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "formats/script_file_layout.h"

struct CompiledConfiguration {
    int32_t screenWidth;    // the desktop size when the file says 0 x 0
    int32_t screenHeight;
    uint8_t showAtFirstFrame;
    uint8_t pictureExtensionOrder[mvcfg::pictureExtensionOrderSize];  // 7 used
    uint8_t soundExtensionOrder[mvcfg::soundExtensionOrderSize];      // 2 used
    uint8_t scriptThreadMode;
    uint8_t debugMode;
    uint8_t soundEnabled;
    uint8_t resizableWindow;
    uint8_t windowFrameStyle;
    uint8_t storedFlag;     // kept, not consulted
    uint8_t looseFirstUnpacked;
    uint8_t looseFirstPacked;
    char title[mvcfg::titleMaxLength + 1];  // zero-terminated; an empty title is " "
    // Texture size of the GPU path: the smallest of 256, 512, 1024, 2048 that holds
    // the screen size, else 4096.
    int32_t textureWidth;
    int32_t textureHeight;
};

extern CompiledConfiguration compiledConfiguration;

// loadCompiledConfiguration (script_steps.h) loads mvbin\mvcfg.mbn into
// compiledConfiguration, taking the desktop size from the system facts, and hands the
// settings of the lower layers to their owners: screenWidth, screenHeight,
// scriptThreadMode, debugMode, the file lookup's loose-first bytes and extension
// orders. The subsystems above read theirs from compiledConfiguration in their own
// start steps (the main window's resizable and framed flags). 0 or nonzero after a fatal report (901020 screen size or thread mode,
// 901000 title too long, 104010 a file too short for its fields).
// The checks and decoding alone, into config.
int parseCompiledConfiguration(const uint8_t* data, size_t size, const char* fileName, int32_t desktopWidth,
                             int32_t desktopHeight, CompiledConfiguration& config);
