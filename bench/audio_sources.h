#pragma once
// What the audio benchmarks play: 48 sound-effect voices, either all at the
// output format ("native") or of several rates, widths and pitches ("mixed"),
// and the video's sound stream, a ring refilled a device block at a time.

#include "platform/audio_mixer.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace xebench
{

constexpr int kVoices = 48;

struct Source
{
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    uint32_t frequency; // playback rate (pitch)
    int32_t volume;
    int32_t pan;
};

// Noise-like but deterministic content, 1.3 s long so voices wrap at
// different times.
inline std::shared_ptr<platform::PcmData> MakePcm(const Source& s, uint32_t seed)
{
    auto pcm = std::make_shared<platform::PcmData>();
    pcm->format = platform::MakePcmFormat(s.channels, s.rate, s.bits);
    size_t frames = size_t(s.rate) * 13 / 10;
    pcm->bytes.resize(frames * pcm->format.blockAlign);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < pcm->bytes.size(); ++i)
    {
        x = x * 1664525u + 1013904223u;
        pcm->bytes[i] = uint8_t(x >> 24);
    }
    return pcm;
}

inline std::vector<Source> Sources(bool mixed, uint32_t outputRate = 44100)
{
    std::vector<Source> v;
    for (int i = 0; i < kVoices; ++i)
    {
        Source s{2, outputRate, 16, outputRate, -300 * (i % 8), (i % 5 - 2) * 1500};
        if (mixed)
        {
            static const Source kinds[] = {
                {1, 22050, 16, 22050, 0, 0}, {1, 44100, 8, 44100, 0, 0},
                {2, 22050, 16, 22050, 0, 0}, {1, 11025, 8, 11025, 0, 0},
                {2, 44100, 16, 47000, 0, 0}, {1, 22050, 16, 26217, 0, 0}, // pitched
            };
            const Source& k = kinds[i % 6];
            s.channels = k.channels;
            s.rate = k.rate;
            s.bits = k.bits;
            s.frequency = k.frequency;
        }
        v.push_back(s);
    }
    return v;
}

// The sources looping in the mixer at their volume, pan and pitch.
inline std::vector<std::unique_ptr<platform::SoundBuffer>> PlayVoices(platform::AudioMixer& mixer,
                                                                      bool mixed)
{
    std::vector<std::unique_ptr<platform::SoundBuffer>> voices;
    uint32_t seed = 1;
    for (const Source& s : Sources(mixed, mixer.OutputRate()))
    {
        std::unique_ptr<platform::SoundBuffer> b;
        mixer.CreateSoundBuffer(MakePcm(s, seed++), &b);
        b->SetFrequency(s.frequency);
        b->SetVolume(s.volume);
        b->SetPan(s.pan);
        b->Play(platform::DSBPLAY_LOOPING);
        voices.push_back(std::move(b));
    }
    return voices;
}

// The video's stream: a 3-second 16-bit stereo ring, 48 kHz for the mixed
// load (the output rate otherwise), refilled a block at a time.
struct VideoStream
{
    std::unique_ptr<platform::SoundBuffer> ring;
    uint32_t writeAt = 0;

    VideoStream(platform::AudioMixer& mixer, bool mixed)
    {
        platform::WaveFormat f = platform::MakePcmFormat(2, mixed ? 48000 : mixer.OutputRate(), 16);
        mixer.CreateStreamBuffer(f, f.avgBytesPerSec * 3, &ring);
        ring->Play(platform::DSBPLAY_LOOPING);
    }

    void Feed(int frames)
    {
        void *p1, *p2;
        uint32_t n1, n2;
        uint32_t bytes = uint32_t(frames) * 4;
        if (ring->Lock(writeAt, bytes, &p1, &n1, &p2, &n2) == platform::DS_OK)
        {
            std::memset(p1, 0x11, n1);
            if (p2)
                std::memset(p2, 0x11, n2);
            ring->Unlock(p1, n1, p2, n2);
            writeAt = (writeAt + bytes) % ring->SizeBytes();
        }
    }
};

} // namespace xebench
