// The sound-effects mixer's cost for one second of output with 48 voices and
// one stream playing, against SDL's own mixing of the same sources. Budget:
// under 2% of one core, and no slower than SDL.
//
// Two loads: "native" sources already at the output format (SDL mixes them
// directly), and "mixed" sources of several rates, widths and pitches. Our
// mixer resamples those by interpolating between two neighbouring samples;
// the like-for-like reference is a plain loop doing the same interpolation,
// written here. SDL's audio streams convert them with a windowed-sinc filter,
// which is better sound for much more work: that row is shown for scale, not
// as a ratio.

#include "platform/audio_mixer.h"

#include "audio_sources.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <vector>

using namespace platform;
using namespace xebench;

namespace
{

constexpr int kRate = 44100;
constexpr int kBlock = 1024; // the device's callback size

// Each iteration renders one second of audio, so the process's CPU time per
// iteration is the share of one core the mixing takes (CPU time, not wall
// time, so that a busy machine does not inflate it).
void ReportPerSecond(benchmark::State& state, std::clock_t start)
{
    double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["core_%"] = 100.0 * seconds / double(state.iterations());
}

void MixerOneSecond(benchmark::State& state, bool mixed)
{
    AudioMixer mixer(kRate);
    auto voices = PlayVoices(mixer, mixed);
    VideoStream stream(mixer, mixed);

    std::vector<int16_t> out(kBlock * 2);
    std::clock_t start = std::clock();
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += kBlock)
        {
            stream.Feed(kBlock);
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
    std::clock_t start = std::clock();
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

// The plain reference for resampled sources: per voice, a double position
// stepping through the sample data, each output frame linearly interpolated
// in float between the two samples around it (read straight when the step is
// a whole frame, as ours does), scaled by the voice's gains and added; then
// the sum clamped to 16 bits. Same sources, same stream, same job.
void PlainLinearOneSecond(benchmark::State& state, bool mixed)
{
    struct Voice
    {
        std::shared_ptr<PcmData> pcm;
        size_t frames;
        double pos = 0;
        double step;
        float gainL, gainR;
    };
    std::vector<Voice> voices;
    uint32_t seed = 1;
    std::vector<Source> sources = Sources(mixed);
    // The stream, refilled with the same bytes ours is given.
    const uint32_t streamRate = mixed ? 48000 : kRate;
    sources.push_back({2, streamRate, 16, streamRate, 0, 0});
    for (const Source& s : sources)
    {
        Voice v;
        v.pcm = MakePcm(s, seed++);
        if (&s == &sources.back())
            std::memset(v.pcm->bytes.data(), 0x11, v.pcm->bytes.size());
        v.frames = v.pcm->Frames();
        v.step = double(s.frequency) / kRate;
        double l, r;
        PanToGains(s.pan, &l, &r);
        const double vol = AttenuationToGain(s.volume);
        v.gainL = float(vol * l);
        v.gainR = float(vol * r);
        voices.push_back(std::move(v));
    }
    auto sample = [](const PcmData& p, size_t frame, int ch) -> float
    {
        const uint8_t* at = p.bytes.data() + frame * p.format.blockAlign;
        if (p.format.bitsPerSample == 8)
            return float((int(at[p.format.channels == 2 ? ch : 0]) - 128) * 256);
        int16_t v;
        std::memcpy(&v, at + (p.format.channels == 2 ? ch : 0) * 2, 2);
        return float(v);
    };

    std::vector<float> acc(kBlock * 2);
    std::vector<int16_t> out(kBlock * 2);
    std::clock_t start = std::clock();
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += kBlock)
        {
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (Voice& v : voices)
            {
                const PcmData& p = *v.pcm;
                for (int k = 0; k < kBlock; ++k)
                {
                    const size_t i = size_t(v.pos);
                    float l, r;
                    if (v.step == 1.0)
                    {
                        l = sample(p, i, 0);
                        r = sample(p, i, 1);
                    }
                    else
                    {
                        const size_t next = i + 1 < v.frames ? i + 1 : 0;
                        const float t = float(v.pos - double(i));
                        const float l0 = sample(p, i, 0), r0 = sample(p, i, 1);
                        l = l0 + (sample(p, next, 0) - l0) * t;
                        r = r0 + (sample(p, next, 1) - r0) * t;
                    }
                    acc[2 * size_t(k)] += l * v.gainL;
                    acc[2 * size_t(k) + 1] += r * v.gainR;
                    v.pos += v.step;
                    if (v.pos >= double(v.frames))
                        v.pos -= double(v.frames);
                }
            }
            for (size_t k = 0; k < acc.size(); ++k)
                out[k] = int16_t(std::clamp(acc[k], -32768.0f, 32767.0f));
            benchmark::DoNotOptimize(out.data());
        }
    }
    ReportPerSecond(state, start);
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
    state.SetLabel("ours: two-sample interpolation");
}
void BM_PlainLinearMix_MixedFormats(benchmark::State& state)
{
    PlainLinearOneSecond(state, true);
    state.SetLabel("reference: plain two-sample interpolation loop, same quality");
}
void BM_SdlConvertAndMix_MixedFormats(benchmark::State& state)
{
    SdlOneSecond(state, true);
    state.SetLabel("SDL_AudioStream windowed-sinc: better sound, more work; scale only, no ratio");
}

BENCHMARK(BM_Mixer_Native)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlMix_Native)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mixer_MixedFormats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLinearMix_MixedFormats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SdlConvertAndMix_MixedFormats)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
