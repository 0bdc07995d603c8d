// The host's sound device through SDL: 48 kHz stereo 16-bit (SDL converts for the
// card), its callback pulling from the mixer and, with --audio-out, teeing into the file.
#include <SDL.h>

#include "platform/audio_driver.h"

namespace {
SDL_AudioDeviceID device = 0;
AudioPullFn devicePull = nullptr;
bool subsystemStarted = false;

void SDLCALL deviceCallback(void*, Uint8* stream, int len)
{
    int frames = len / (audioOutputChannels * 2);
    devicePull(reinterpret_cast<int16_t*>(stream), frames);
    waveSinkWrite(reinterpret_cast<const int16_t*>(stream), frames);
}

// SDL reports its failures as text only; the words of its drivers' messages say which.
int classify(const char* error)
{
    if (SDL_strcasestr(error, "memory"))
        return audioOutOfMemory;
    if (SDL_strcasestr(error, "busy") || SDL_strcasestr(error, "in use"))
        return audioDeviceBusy;
    return audioOtherFailure;
}

int sdlOpen(const AudioOutputRequest&, AudioPullFn pull)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return audioNoDriver;
    subsystemStarted = true;
    SDL_AudioSpec want{};
    want.freq = audioOutputRate;
    want.format = AUDIO_S16LSB;
    want.channels = audioOutputChannels;
    want.samples = 1024;
    want.callback = deviceCallback;
    devicePull = pull;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        int r = classify(SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
        return SDL_GetNumAudioDevices(0) <= 0 && r == audioOtherFailure ? audioNoDriver : r;
    }
    SDL_PauseAudioDevice(device, 0);
    return audioOpened;
}

void sdlClose()
{
    if (device)
        SDL_CloseAudioDevice(device);
    device = 0;
    if (subsystemStarted)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemStarted = false;
}

int sdlStep(int) { return -1; }
}  // namespace

const AudioDriver audioSdlDriver = {"sdl", sdlOpen, sdlClose, sdlStep};
