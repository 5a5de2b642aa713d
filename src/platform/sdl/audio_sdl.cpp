#include "platform/audio.h"

#include "platform/posix/dl_symbol.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace platform
{

namespace
{

// The sound library under SDL's ALSA driver prints its own error lines to
// standard error (eight of them when there is no sound card) before SDL
// reports the failure that we turn into one line of our own. Its error
// handler is swapped for one that keeps the last message for that line. The
// library is reached through the copy already loaded, so the program neither
// links it nor loads it when another driver is in use.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

std::mutex gAlsaLock;
std::string gAlsaLastError;

void KeepAlsaError(const char*, int, const char*, int err, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::string message = text;
    if (err > 0)
        message += std::string(": ") + std::strerror(err);
    std::lock_guard<std::mutex> lock(gAlsaLock);
    gAlsaLastError = message;
}

} // namespace

struct AudioDevice::Impl
{
    SDL_AudioDeviceID device = 0;
    bool subsystem = false;
    void* alsa = nullptr; // our reference to the loaded sound library
    AlsaSetErrorHandler setAlsaHandler = nullptr;

    void QuietAlsa()
    {
        if (setAlsaHandler)
            return;
        alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!alsa)
            return;
        if (!ResolveSymbol(alsa, "snd_lib_error_set_handler", setAlsaHandler))
        {
            dlclose(alsa);
            alsa = nullptr;
            return;
        }
        {
            std::lock_guard<std::mutex> lock(gAlsaLock);
            gAlsaLastError.clear();
        }
        setAlsaHandler(&KeepAlsaError);
    }

    // Its last message, for our own line ("" when it said nothing).
    static std::string AlsaReason()
    {
        std::lock_guard<std::mutex> lock(gAlsaLock);
        return gAlsaLastError;
    }

    void RestoreAlsa()
    {
        if (!setAlsaHandler)
            return;
        setAlsaHandler(nullptr); // back to the library's own
        dlclose(alsa);
        setAlsaHandler = nullptr;
        alsa = nullptr;
    }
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
    // Before the driver starts when the library is linked in already, after
    // it when the driver loads it.
    dev->mImpl->QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        if (error)
            *error = std::string("audio system unavailable: ") + SDL_GetError();
        return nullptr;
    }
    dev->mImpl->subsystem = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "alsa") == 0)
        dev->mImpl->QuietAlsa();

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
        {
            *error = std::string("no audio device: ") + SDL_GetError();
            const std::string reason = Impl::AlsaReason();
            if (!reason.empty() && driver && std::strcmp(driver, "alsa") == 0)
                *error += " (" + reason + ")";
        }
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
    // After the driver, whose last calls may still report.
    mImpl->RestoreAlsa();
}

} // namespace platform
