/*
 * Decodes mvcfg.mbn and hands its settings to the engine. parseCompiledConfiguration checks the
 * screen size, title length and thread mode. It builds the result in a local copy and writes
 * config only on success. loadCompiledConfiguration fetches the file, parses it and frees the
 * bytes. It then copies the sizes, modes, loose-first bytes and extension orders into the engine's
 * globals.
 */
#include "script/compiled_config.h"

#include <cstdlib>
#include <cstring>

#include "engine/engine_state.h"
#include "engine/report.h"
#include "engine/scheduler.h"
#include "resource/file_request.h"
#include "script/compiled_file.h"
#include "script/script_steps.h"

CompiledConfiguration compiledConfiguration = {};

namespace {

constexpr const char* configFileName = "mvbin\\mvcfg.mbn";
constexpr int msgOutOfRange = 901020;
constexpr int msgTitleTooLong = 901000;

int32_t textureSizeFor(int32_t screenSize)
{
    // For example, a screen of 800 gives 1024, a screen of exactly 2048 gives 2048, and 2560 falls
    // through to 4096.
    for (int32_t size : {256, 512, 1024, 2048})
        if (size >= screenSize)
            return size;
    return 4096;
}

uint8_t lowByte(const uint8_t* data, size_t offset) { return data[offset]; }

}  // namespace

int parseCompiledConfiguration(const uint8_t* data, size_t size, const char* fileName, int32_t desktopWidth,
                             int32_t desktopHeight, CompiledConfiguration& config)
{
    // Files shorter than the title offset are rejected before any field is read.
    if (size < mvcfg::title)
        return rejectCompiledFile(fileName);
    // Decoding goes into a local, so config stays untouched on every failure return.
    CompiledConfiguration c = {};
    int32_t width = readLeI32(data + mvcfg::screenWidth);
    int32_t height = readLeI32(data + mvcfg::screenHeight);
    if (width != 0 || height != 0) {
        // Once either is given both are checked, so 0 x 600 is out of range.
        bool widthOk = width >= mvcfg::minScreenWidth && width <= mvcfg::maxScreenWidth;
        bool heightOk = height >= mvcfg::minScreenHeight && height <= mvcfg::maxScreenHeight;
        if (!widthOk || !heightOk) {
            reportPlain(msgOutOfRange, 1);
            return -1;
        }
    } else {
        // 0 x 0 means "use the desktop". The desktop size is taken as given, without the range
        // check.
        width = desktopWidth;
        height = desktopHeight;
    }
    size_t titleLength = readLe16(data + mvcfg::titleLength);
    if (titleLength > mvcfg::titleMaxLength) {
        reportPlain(msgTitleTooLong, 1);
        return -1;
    }
    // size is at least mvcfg::title here, so the subtraction cannot wrap. A title running past the
    // end of the file is rejected.
    if (size - mvcfg::title < titleLength)
        return rejectCompiledFile(fileName);
    int32_t threadMode = readLeI32(data + mvcfg::scriptThreadMode);
    if (threadMode != 0 && threadMode != 1) {
        reportPlain(msgOutOfRange, 1);
        return -1;
    }
    c.screenWidth = width;
    c.screenHeight = height;
    c.showAtFirstFrame = lowByte(data, mvcfg::showAtFirstFrame);
    std::memcpy(c.pictureExtensionOrder, data + mvcfg::pictureExtensionOrder, sizeof c.pictureExtensionOrder);
    std::memcpy(c.soundExtensionOrder, data + mvcfg::soundExtensionOrder, sizeof c.soundExtensionOrder);
    c.scriptThreadMode = uint8_t(threadMode);
    c.debugMode = lowByte(data, mvcfg::debugMode);
    c.soundEnabled = lowByte(data, mvcfg::soundEnabled);
    c.resizableWindow = lowByte(data, mvcfg::resizableWindow);
    c.windowFrameStyle = lowByte(data, mvcfg::windowFrameStyle);
    c.storedFlag = lowByte(data, mvcfg::storedFlag);
    c.looseFirstUnpacked = lowByte(data, mvcfg::looseFirstUnpacked);
    c.looseFirstPacked = lowByte(data, mvcfg::looseFirstPacked);
    if (titleLength == 0) {
        c.title[0] = ' ';
        c.title[1] = 0;
    } else {
        std::memcpy(c.title, data + mvcfg::title, titleLength);
        // titleLength is at most titleMaxLength and title holds titleMaxLength + 1 chars, so the
        // terminator always fits.
        c.title[titleLength] = 0;
    }
    c.textureWidth = textureSizeFor(width);
    c.textureHeight = textureSizeFor(height);
    config = c;
    return 0;
}

int loadCompiledConfiguration()
{
    uint8_t* data = nullptr;
    size_t size = 0;
    if (fetchCompiledFile(configFileName, &data, &size))
        return -1;
    CompiledConfiguration& c = compiledConfiguration;
    int result = parseCompiledConfiguration(data, size, configFileName, systemFacts.desktopWidth,
                                          systemFacts.desktopHeight, c);
    // The bytes are freed on success and failure alike. The configuration holds copies, so nothing
    // points into the file afterwards.
    std::free(data);
    if (result)
        return result;
    screenWidth = c.screenWidth;
    screenHeight = c.screenHeight;
    scriptThreadMode = c.scriptThreadMode;
    debugMode = c.debugMode;
    looseFirstUnpacked = c.looseFirstUnpacked;
    looseFirstPacked = c.looseFirstPacked;
    // The asserts keep these copies in bounds: each global is no larger than the array it is read
    // from.
    static_assert(sizeof pictureExtensionOrder <= sizeof c.pictureExtensionOrder);
    static_assert(sizeof soundExtensionOrder <= sizeof c.soundExtensionOrder);
    std::memcpy(pictureExtensionOrder, c.pictureExtensionOrder, sizeof pictureExtensionOrder);
    std::memcpy(soundExtensionOrder, c.soundExtensionOrder, sizeof soundExtensionOrder);
    return 0;
}
