// The engine configuration (mvcfg.dat) and the per-user file (mvsfs.dat): each 32
// little-endian u32 entries, written by the title's settings program and only read
// here, once at start-up. A player's copy in $XDG_CONFIG_HOME/movane/MAKER/TITLE/ wins
// over the title folder's, since an installed title folder is read-only to players.
// mvsfs.dat chooses the save folder.
#pragma once
#include <cstdint>
#include <span>
#include <string>

constexpr int configEntryCount = 32;

// The settings mvcfg.dat decides, with the values in force without the file.
struct EngineConfig {
    bool fileRead = false;
    uint8_t movieMethod = 1;        // entry 0: 0 media control, 1 direct show
    bool sseOption = true;          // entry 2
    bool sse2Option = true;         // entry 3
    int workerMaximum = 4;          // entry 4: 0 gives one worker
    uint8_t changeDisplayMode = 1;  // entry 6
    int8_t scaleMode = 1;           // entry 7
    uint8_t drawingMethod = 0;      // entry 8 (with smoothing)
    uint8_t smoothing = 1;
    uint8_t direct3d = 1;           // cleared by entry 8 values 2 and 3
    uint8_t titleBarDoubleClick = 0;  // entry 9
    uint8_t scriptFlag = 0;         // entry 10: system variable 121
    uint8_t skipIdealDevice = 0;    // entry 12
    uint8_t sixteenBitTextures = 0; // entry 13
    uint8_t dithering = 1;          // entry 14
    uint8_t compositionOff = 0;     // entry 22
    int32_t tileMaxWidth = 0;       // 512 x 256 when the file exists; 0 = no limit
    int32_t tileMaxHeight = 0;
};

extern EngineConfig engineConfig;

// The save folder: mode 0-3 (mvsfs.dat entry 21) and the host folder it names.
struct SaveFolderConfig {
    int mode = 0;
    std::string hostFolder;  // modes 1-3: absolute, ends in '/'; mode 0: "" (save/ in the data folder)
    std::string maker = "BRAMBLE";
    std::string title = "tidewell";
};

extern SaveFolderConfig saveFolderConfig;

// Reads the entries of a configuration file's bytes: whole entries only, the rest 0.
void readConfigEntries(std::span<const uint8_t> bytes, uint32_t entries[configEntryCount]);
// Applies mvcfg.dat entries to a configuration (values outside the listed ones keep
// the default).
void applyConfigEntries(const uint32_t entries[configEntryCount], EngineConfig& config);
// The save folder of a mode (0-3; others mean 0) for maker and title, from the data
// and documents folders given.
std::string saveFolderForMode(int mode, const std::string& maker, const std::string& title,
                              const std::string& appData, const std::string& documents);

// Reads mvcfg.dat (the player's copy, else the title's) into engineConfig and hands
// the display settings to the presentation. 0 (a missing file is no error).
int readEngineConfig();
// Reads mvsfs.dat and movane.ini [save] and computes the save folder. Always 0.
int readSaveFolderConfig();

// The host folder saves go to now (mode 0: save/ in the data folder), ending in '/'.
std::string saveFolderHostPath();
// System variable 105: "save\" in mode 0, else the host folder in CP932.
std::string saveFolderText();

// The data-folder write test: an exclusively created temporary file (prefix "ini")
// in the folder, then removed. Sets workingFolderNotWritable.
void testDataFolderWritable(const std::string& folder);
