// Without E-mote libraries or a video window there is nothing of theirs to advance or
// release; the libraries count as absent, which switches E-mote off as on a system
// without them.
#include "media/media_steps.h"

#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "engine/message_box.h"
#include "engine/options.h"
#include "formats/ini_file.h"
#include "graphics/layer_record.h"
#include "media/frame_pack.h"
#include "media/movie_player.h"
#include "media/yuv_to_bgra.h"
#include "platform/hostfs.h"

namespace {
// The key setting of the title's movane.ini, or empty.
std::string iniFramePackKey()
{
    std::string path;
    std::vector<uint8_t> bytes;
    if (hostMapPath(applicationFolder, "movane.ini", path) != hostOk || hostReadFile(path, bytes, 1 << 20) != hostOk)
        return {};
    IniFile ini;
    parseIni(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), ini);
    const std::string* value = ini.find("format", "frame-pack-key");
    return value ? *value : std::string();
}
}  // namespace

int prepareMediaPlayers()
{
    yuvSelectKernel();
    std::string setting = engineOptions.framePackKey.empty() ? iniFramePackKey() : engineOptions.framePackKey;
    framePackKey = defaultFramePackKey;
    if (!setting.empty() && parseFramePackKey(setting, framePackKey) != 0) {
        showMessageBox("MOVANE", "frame-pack-key \"%s\" is not 32 hexadecimal digits.", {setting.c_str()});
        return -1;
    }
    return 0;
}

void advanceMovie() { movieAdvance(); }
int loadEmoteLibraries() { return -1; }
void checkEmoteRedraw() {}
bool videoWindowBlocksCompose() { return false; }
void releaseEmotePlayers() {}
void releaseMoviePlayers() { movieEnd(); }

void mediaLayerReleased(ObjectNode* node, LayerRecord& record, bool last)
{
    movieForgetLayer(node);
    if (last)
        framePackFree(record.framePack);
}
