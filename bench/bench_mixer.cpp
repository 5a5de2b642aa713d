// The sound-effects mixer's cost for one second of output with 48 voices and
// one stream playing, against SDL's own mixing of the same sources. Budget:
// under 2% of one core, and no slower than SDL.
//
// Two loads: "native" sources already at the output format (SDL mixes them
// directly), and "mixed" sources of several rates, widths and pitches (SDL
// needs an audio stream per source to convert them before mixing).

#include "platform/audio_mixer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

using namespace platform;

namespace
{

constexpr int kRate = 44100;
constexpr int kBlock = 1024; // the device's callback size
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
std::shared_ptr<PcmData> MakePcm(const Source& s, uint32_t seed)
{
    auto pcm = std::make_shared<PcmData>();
    pcm->format = MakePcmFormat(s.channels, s.rate, s.bits);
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

std::vector<Source> Sources(bool mixed)
{
    std::vector<Source> v;
    for (int i = 0; i < kVoices; ++i)
    {
        Source s{2, kRate, 16, kRate, -300 * (i % 8), (i % 5 - 2) * 1500};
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

// Each iteration renders one second of audio, so its time is the share of one
// core the mixing takes.
void ReportPerSecond(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["core_%"] = 100.0 * seconds / double(state.iterations());
}

void MixerOneSecond(benchmark::State& state, bool mixed)
{
    AudioMixer mixer(kRate);
    std::vector<std::unique_ptr<SoundBuffer>> voices;
    uint32_t seed = 1;
    for (const Source& s : Sources(mixed))
    {
        std::unique_ptr<SoundBuffer> b;
        mixer.CreateSoundBuffer(MakePcm(s, seed++), &b);
        b->SetFrequency(s.frequency);
        b->SetVolume(s.volume);
        b->SetPan(s.pan);
        b->Play(DSBPLAY_LOOPING);
        voices.push_back(std::move(b));
    }
    // The video's stream: a 3-second ring, refilled a block at a time.
    WaveFormat sf = MakePcmFormat(2, mixed ? 48000 : kRate, 16);
    std::unique_ptr<SoundBuffer> stream;
    mixer.CreateStreamBuffer(sf, sf.avgBytesPerSec * 3, &stream);
    stream->Play(DSBPLAY_LOOPING);
    uint32_t writeAt = 0;

    std::vector<int16_t> out(kBlock * 2);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += kBlock)
        {
            void *p1, *p2;
            uint32_t n1, n2;
            uint32_t bytes = uint32_t(kBlock) * 4;
            if (stream->Lock(writeAt, bytes, &p1, &n1, &p2, &n2) == DS_OK)
            {
                std::memset(p1, 0x11, n1);
                if (p2)
                    std::memset(p2, 0x11, n2);
                stream->Unlock(p1, n1, p2, n2);
                writeAt = (writeAt + bytes) % stream->SizeBytes();
            }
            mixer.Mix(out.data(), kBlock);
            benchmark::DoNotOptimize(out.data());
        }
    }
    ReportPerSecond(state, start);
}

// SDL's reference: each source converted to the output format beforehand (or
// through an SDL audio stream per block when it is not already in it) and
// added with SDL_MixAudioFormat at a volume of its own.
void SdlOneSecond(benchmark::State& state, bool mixed)
{
    struct Voice
    {
        std::shared_ptr<PcmData> pcm;
        SDL_AudioStream* stream = nullptr;
        size_t readAt = 0;
        int volume = 0;
    };
    std::vector<Voice> voices;
    uint32_t seed = 1;
    std::vector<Source> sources = Sources(mixed);
    sources.push_back(
        {2, uint32_t(mixed ? 48000 : kRate), 16, uint32_t(mixed ? 48000 : kRate), 0, 0});
    for (const Source& s : sources)
    {
        Voice v;
        v.pcm = MakePcm(s, seed++);
        v.volume = int(std::lround(SDL_MIX_MAXVOLUME * std::pow(10.0, s.volume / 2000.0)));
        bool native = s.channels == 2 && s.bits == 16 && s.frequency == kRate;
        if (!native)
            v.stream = SDL_NewAudioStream(s.bits == 8 ? AUDIO_U8 : AUDIO_S16SYS, Uint8(s.channels),
                                          int(s.frequency), AUDIO_S16SYS, 2, kRate);
        voices.push_back(std::move(v));
    }

    std::vector<int16_t> out(kBlock * 2);
    std::vector<int16_t> conv(kBlock * 2);
    const int blockBytes = kBlock * 4;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += kBlock)
        {
            std::memset(out.data(), 0, size_t(blockBytes));
            for (Voice& v : voices)
            {
                const std::vector<uint8_t>& src = v.pcm->bytes;
                const Uint8* data;
                if (!v.stream)
                {
                    if (v.readAt + size_t(blockBytes) > src.size())
                        v.readAt = 0;
                    data = src.data() + v.readAt;
                    v.readAt += size_t(blockBytes);
                }
                else
                {
                    while (SDL_AudioStreamAvailable(v.stream) < blockBytes)
                    {
                        size_t chunk = 4096;
                        if (v.readAt + chunk > src.size())
                            v.readAt = 0;
                        SDL_AudioStreamPut(v.stream, src.data() + v.readAt, int(chunk));
                        v.readAt += chunk;
                    }
                    SDL_AudioStreamGet(v.stream, conv.data(), blockBytes);
                    data = reinterpret_cast<const Uint8*>(conv.data());
                }
                SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()), data, AUDIO_S16SYS,
                                   Uint32(blockBytes), v.volume);
            }
            benchmark::DoNotOptimize(out.data());
        }
    }
    ReportPerSecond(state, start);
    for (Voice& v : voices)
        if (v.stream)
            SDL_FreeAudioStream(v.stream);
}

void BM_Mixer_Native(benchmark::State& state)
{
    MixerOneSecond(state, false);
}
void BM_SdlMix_Native(benchmark::State& state)
{
    SdlOneSecond(state, false);
}
void BM_Mixer_MixedFormats(benchmark::State& state)
{
    MixerOneSecond(state, true);
}
void BM_SdlConvertAndMix_MixedFormats(benchmark::State& state)
{
    SdlOneSecond(state, true);
}

BENCHMARK(BM_Mixer_Native)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlMix_Native)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_MixedFormats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlConvertAndMix_MixedFormats)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
