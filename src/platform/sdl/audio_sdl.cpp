#include "platform/audio.h"

#include <SDL.h>

namespace platform
{

struct AudioDevice::Impl
{
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
};

namespace
{

void SDLCALL FillAudio(void* user, Uint8* stream, int len)
{
    // The device format is fixed at open (stereo 16-bit), so a frame is 4 bytes.
    static_cast<AudioMixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), len / 4);
}

} // namespace

AudioDevice::AudioDevice() : mMixer(kRate), mImpl(new Impl) {}

std::unique_ptr<AudioDevice> AudioDevice::Open(std::string* error)
{
    std::unique_ptr<AudioDevice> dev(new AudioDevice);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        if (error)
            *error = std::string("audio system unavailable: ") + SDL_GetError();
        return nullptr;
    }
    dev->mImpl->subsystem = true;

    SDL_AudioSpec want{};
    want.freq = int(kRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = FillAudio;
    want.userdata = &dev->mMixer;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    dev->mImpl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev->mImpl->device == 0)
    {
        if (error)
            *error = std::string("no audio device: ") + SDL_GetError();
        return nullptr; // the destructor releases the subsystem
    }
    SDL_PauseAudioDevice(dev->mImpl->device, 0);
    return dev;
}

AudioDevice::~AudioDevice()
{
    // Closing waits for a callback in progress, so the mixer outlives it.
    if (mImpl->device)
        SDL_CloseAudioDevice(mImpl->device);
    if (mImpl->subsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform
