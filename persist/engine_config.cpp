/*
 * Loads the two fixed-size configuration files and the movane.ini save names into the globals
 * engineConfig and saveFolderConfig, and derives the save-folder path and text from them.
 * readSaveFolderConfig has to run before readEngineConfig, because readConfigFile builds the
 * player's folder from saveFolderConfig.maker and title. Each file is read as raw u32 entries by
 * readConfigEntries. applyConfigEntries then keeps only values inside each entry's accepted range,
 * so other values leave the EngineConfig default in place.
 */
#include "persist/engine_config.h"

#include <string_view>
#include <vector>

#include "engine/engine_state.h"
#include "engine/trace.h"
#include "formats/bytes.h"
#include "formats/ini_file.h"
#include "platform/folders.h"
#include "platform/hostfs.h"
#include "platform/textconv.h"
#include "present/present_settings.h"

EngineConfig engineConfig;
SaveFolderConfig saveFolderConfig;

namespace {
// 65536 bytes caps the read, though only the first 128 bytes (32 entries of 4) are used.
constexpr uint64_t configFileLimit = 1 << 16;

// The player's copy of a configuration file wins over the title folder's.
bool readConfigFile(const char* name, uint32_t entries[configEntryCount])
{
    // Zeroed first so that a missing file still hands back defined entries: readSaveFolderConfig
    // ignores the result and reads entry 21 as 0, which is save mode 0.
    for (int i = 0; i < configEntryCount; ++i)
        entries[i] = 0;
    const std::string userFolder =
        configFolder() + "/movane/" + saveFolderConfig.maker + "/" + saveFolderConfig.title;
    std::string path;
    std::vector<uint8_t> bytes;
    bool found = hostMapPath(userFolder, name, path) == hostOk && hostReadFile(path, bytes, configFileLimit) == hostOk;
    // The title folder is tried only when the player's copy cannot be mapped or read.
    if (!found && !applicationFolder.empty())
        found = hostMapPath(applicationFolder, name, path) == hostOk && hostReadFile(path, bytes, configFileLimit) == hostOk;
    if (!found)
        return false;
    trace("engine configuration: %s", {path.c_str()});
    readConfigEntries(bytes, entries);
    return true;
}

// movane.ini [save] maker = , title = : the names of the save folder's template.
void readSaveNames()
{
    std::string path;
    std::vector<uint8_t> bytes;
    // A missing or unreadable movane.ini leaves the names from SaveFolderConfig untouched.
    if (applicationFolder.empty() || hostMapPath(applicationFolder, "movane.ini", path) != hostOk ||
        hostReadFile(path, bytes, 1 << 20) != hostOk)
        return;
    IniFile ini;
    parseIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ini);
    // A name is one folder level: no separators, no "." or "..".
    auto usable = [](const std::string& v) {
        return !v.empty() && v != "." && v != ".." && v.find('/') == std::string::npos &&
               v.find('\\') == std::string::npos;
    };
    // A rejected value such as "a/b" or ".." keeps the name already there rather than clearing it.
    if (const std::string* v = ini.find("save", "maker"); v && usable(*v))
        saveFolderConfig.maker = *v;
    if (const std::string* v = ini.find("save", "title"); v && usable(*v))
        saveFolderConfig.title = *v;
}
}  // namespace

void readConfigEntries(std::span<const uint8_t> bytes, uint32_t entries[configEntryCount])
{
    for (int i = 0; i < configEntryCount; ++i)
        entries[i] = size_t(i + 1) * 4 <= bytes.size() ? readLe32(bytes.data() + 4 * i) : 0;
}

void applyConfigEntries(const uint32_t e[configEntryCount], EngineConfig& c)
{
    c.fileRead = true;
    if (e[0] <= 1)
        c.movieMethod = uint8_t(e[0]);
    if (e[2] <= 1)
        c.sseOption = e[2] == 1;
    if (e[3] <= 1)
        c.sse2Option = e[3] == 1;
    // Without SSE there is no SSE2 either.
    if (!c.sseOption)
        c.sse2Option = false;
    if (e[4] == 0)
        c.workerMaximum = 1;
    // Inverted: an entry 6 of 0 sets changeDisplayMode to 1.
    if (e[6] <= 1)
        c.changeDisplayMode = e[6] == 0;
    static constexpr int8_t scaleModes[4] = {1, 2, 3, 0};
    // Entry 7 values 0, 1, 2 and 3 give scale modes 1, 2, 3 and 0.
    if (e[7] <= 3)
        c.scaleMode = scaleModes[e[7]];
    static constexpr uint8_t methods[4] = {3, 2, 1, 0};
    // Entry 8 runs backwards. 0 gives drawing method 3, and 3 gives method 0 with smoothing off.
    // Values 2 and 3 also clear direct3d.
    if (e[8] <= 3) {
        c.drawingMethod = methods[e[8]];
        c.smoothing = e[8] != 3;
        if (e[8] >= 2)
            c.direct3d = 0;
    }
    if (e[9] <= 1)
        c.titleBarDoubleClick = uint8_t(e[9]);
    if (e[10] <= 1)
        c.scriptFlag = uint8_t(e[10]);
    if (e[12] <= 1)
        c.skipIdealDevice = uint8_t(e[12]);
    if (e[13] <= 1)
        c.sixteenBitTextures = uint8_t(e[13]);
    if (e[14] <= 1)
        c.dithering = uint8_t(e[14]);
    if (e[22] <= 1)
        c.compositionOff = uint8_t(e[22]);
    // Set whenever a file was applied, whatever its entries say.
    c.tileMaxWidth = 512;
    c.tileMaxHeight = 256;
}

std::string saveFolderForMode(int mode, const std::string& maker, const std::string& title,
                              const std::string& appData, const std::string& documents)
{
    // Example: mode 3, maker "M", title "T" and documents "/d" give "/d/My
    // Games/M_SaveData/T/save/".
    const std::string tail = "/" + maker + "_SaveData/" + title + "/save/";
    switch (mode) {
    case 1: return appData + tail;
    case 2: return documents + tail;
    case 3: return documents + "/My Games" + tail;
    default: return std::string();
    }
}

int readEngineConfig()
{
    // Reset first, so a second call without a file does not keep values from the first.
    engineConfig = EngineConfig{};
    uint32_t entries[configEntryCount];
    if (readConfigFile("mvcfg.dat", entries))
        applyConfigEntries(entries, engineConfig);
    presentSettings.changeDisplayMode = engineConfig.changeDisplayMode;
    presentSettings.scaleMode = engineConfig.scaleMode;
    presentSettings.smoothing = engineConfig.smoothing;
    presentSettings.titleBarDoubleClick = engineConfig.titleBarDoubleClick;
    return 0;
}

int readSaveFolderConfig()
{
    saveFolderConfig = SaveFolderConfig{};
    // The names come first, because readConfigFile below looks for mvsfs.dat in the folder they
    // name.
    readSaveNames();
    uint32_t entries[configEntryCount];
    readConfigFile("mvsfs.dat", entries);
    saveFolderConfig.mode = entries[21] <= 3 ? int(entries[21]) : 0;
    // The special folders are taken once, now, and not created until the first save.
    saveFolderConfig.hostFolder = saveFolderForMode(saveFolderConfig.mode, saveFolderConfig.maker,
                                                    saveFolderConfig.title, dataFolder(), documentsFolder());
    return 0;
}

std::string saveFolderHostPath()
{
    if (saveFolderConfig.mode != 0)
        return saveFolderConfig.hostFolder;
    std::string existing;
    // Mode 0 prefers an existing save entry that hostMapPath finds and that is a folder. Otherwise
    // the path is joined for a folder that may not exist yet.
    if (hostMapPath(workingFolder, "save", existing) == hostOk && hostIsDir(existing))
        return existing + "/";
    return hostJoin(workingFolder, "save/");
}

std::string saveFolderText()
{
    if (saveFolderConfig.mode == 0)
        return "save\\";
    std::string sjis;
    // A folder that cannot be converted gives an empty string, not a partial one.
    return utf8ToSjis(saveFolderConfig.hostFolder, sjis) == 0 ? sjis : std::string();
}

void testDataFolderWritable(const std::string& folder)
{
    std::string probe;
    // Cleared first. A failure either to create the probe or to delete it marks the folder not
    // writable.
    workingFolderNotWritable = 0;
    if (hostCreateUniqueFile(folder, "ini", probe) != hostOk || hostDeleteFile(probe) != hostOk)
        workingFolderNotWritable = 1;
}
