// The output device at start-up: the host's device in a windowed run, the clock
// driver (no device) in headless runs and under the virtual clock.
#include "sound/sound_device.h"

#include "engine/message_box.h"
#include "engine/options.h"
#include "engine/trace.h"
#include "platform/audio.h"
#include "platform/clock.h"
#include "sound/mixer.h"
#include "sound/sound_thread.h"

namespace {
// Caption shared by every start-up message box that showOpenFailure shows.
constexpr const char* startupCaption = "サウンド初期化エラー";

// Only the three results handled here show a message box; every other failure result, a file
// failure among them, shows nothing, and for that one the trace in openSoundOutput is the only
// report.
void showOpenFailure(int result)
{
    switch (result) {
    case audioNoDriver:
        showMessageBox(startupCaption,
                       "利用可能なサウンドドライバが存在しませんでした。起動にはサウンド機能が正常に動作している必要があります。");
        break;
    case audioDeviceBusy:
        showMessageBox(startupCaption,
                       "サウンドリソースが使用中でした。他の音楽プレーヤー等、起動、常駐しているソフトがあれば終了させてください。");
        break;
    case audioOutOfMemory:
        showMessageBox(startupCaption, "メモリ不足です。");
        break;
    default:
        break;  // other failures are silent
    }
}
}  // namespace

int openSoundOutput(uint8_t setting)
{
    // soundOn stays false unless audioOpen reports audioOpened, so every failure path leaves sound
    // off.
    soundOn = false;
    AudioOutputRequest request;
    // Under the virtual clock the output is stepped and never uses the host device; a headless run
    // also skips the device, while a non-empty audioOut path is passed in either case (null when
    // empty).
    request.stepped = clockIsVirtual();
    request.device = !engineOptions.headless && !request.stepped;
    request.filePath = engineOptions.audioOut.empty() ? nullptr : engineOptions.audioOut.c_str();
    int result = audioOpen(request, mixerRender);
    if (result == audioOpened) {
        soundOn = true;
        trace("sound: on (%s)", {audioDriverName()});
        return 0;
    }
    if (result == audioFileFailure)
        trace("sound: cannot write %s", {request.filePath});
    showOpenFailure(result);
    // Setting 2 means sound is required, so a failure returns -1 and start-up ends; setting 1
    // returns 1 and the run goes on with sound off.
    return setting == 2 ? -1 : 1;
}

void closeSoundOutput()
{
    // The output is closed first, then every mixer voice and stream is destroyed.
    audioClose();
    mixerReset();
    soundOn = false;
}
