#pragma once
// The sound-effects output (the DirectSound stand-in): one audio device at
// 44100 Hz, stereo, 16-bit, fed by the mixer of audio_mixer.h. When no device
// opens, Open says why and the caller runs without sound.

#include "platform/audio_mixer.h"

#include <memory>
#include <string>

namespace platform
{

class AudioDevice
{
public:
    static constexpr uint32_t kRate = 44100;

    // Opens the system's default output and starts pulling the mix. Null when
    // no device opens (no driver, no card, refused format); the reason goes
    // to *error when given.
    static std::unique_ptr<AudioDevice> Open(std::string* error = nullptr);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Buffers are made and played through the mixer; the device only pulls it.
    AudioMixer& Mixer() { return mMixer; }

    struct Impl;

private:
    AudioDevice();
    AudioMixer mMixer;
    std::unique_ptr<Impl> mImpl;
};

} // namespace platform
