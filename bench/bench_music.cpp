// The music module's cost for one second of audio with one tracker module and
// one Ogg stream playing, decoded into their rings and mixed by the audio
// layer's mixer. References: the decoders alone over the same content
// (vorbisfile's ov_read loop, libopenmpt's own stereo render), which is the
// least the module can cost.
//
// And the whole audio load of the game at once, as the share of one core it
// takes: 48 sound-effect voices, the video's sound stream, an Ogg music
// stream and a tracker module, all playing through one mixer. Goal: under 1%.

#include "platform/audio_mixer.h"
#include "platform/music_module.h"

#include "fixtures/music_fixtures.h"

#include "audio_sources.h"

#include <benchmark/benchmark.h>
#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>

#include <cstring>
#include <ctime>
#include <vector>

using namespace platform;

namespace
{

constexpr int kRate = 44100;

const std::string& OggBytes()
{
    static const std::string ogg =
        musictest::EncodeOgg(musictest::Sine(kRate * 3, 2, kRate, 440), 2, kRate);
    return ogg;
}

const std::string& ModBytes()
{
    static const std::string mod = musictest::MakeMod(4);
    return mod;
}

struct Module
{
    std::unique_ptr<SharedLibrary> lib;
    XM_InitFn init;
    XM_FreeFn free;
    XM_SetConfigFn setConfig;
    XM_UpdateFn update;
    XM_StreamCreateFileFn stream;
    XM_MusicLoadFn music;
    XM_ChannelPlayFn play;

    bool Load()
    {
        lib = SharedLibrary::Open(MusicModulePath(XE_MUSIC_DIR));
        if (!lib)
            return false;
        init = reinterpret_cast<XM_InitFn>(lib->Symbol("XM_Init"));
        free = reinterpret_cast<XM_FreeFn>(lib->Symbol("XM_Free"));
        setConfig = reinterpret_cast<XM_SetConfigFn>(lib->Symbol("XM_SetConfig"));
        update = reinterpret_cast<XM_UpdateFn>(lib->Symbol("XM_Update"));
        stream = reinterpret_cast<XM_StreamCreateFileFn>(lib->Symbol("XM_StreamCreateFile"));
        music = reinterpret_cast<XM_MusicLoadFn>(lib->Symbol("XM_MusicLoad"));
        play = reinterpret_cast<XM_ChannelPlayFn>(lib->Symbol("XM_ChannelPlay"));
        return init && free && setConfig && update && stream && music && play;
    }
};

// The module started on out, playing the test Ogg stream and tracker module in
// a loop; false, the run skipped and the module freed, when either does not
// load.
bool PlayOggAndTracker(Module& m, XmOutput& out, benchmark::State& state)
{
    m.init(kRate, &out);
    m.setConfig(XM_CONFIG_UPDATEPERIOD, 0);
    const std::string& ogg = OggBytes();
    const std::string& mod = ModBytes();
    XMHANDLE s = m.stream(1, ogg.data(), 0, ogg.size(), XM_SAMPLE_LOOP);
    XMHANDLE t = m.music(1, mod.data(), 0, uint32_t(mod.size()), XM_SAMPLE_LOOP | XM_MUSIC_RAMP, 0);
    if (!s || !t)
    {
        state.SkipWithError("the test music did not load");
        m.free();
        return false;
    }
    m.play(s, 1);
    m.play(t, 1);
    return true;
}

// One second of output in device-sized blocks, the module decoding before
// each block as its render thread would.
void BM_MusicModuleOggAndTracker(benchmark::State& state)
{
    Module m;
    if (!m.Load())
    {
        state.SkipWithError("the music module was not found");
        return;
    }
    AudioMixer mixer(kRate);
    XmOutput out = MakeMusicOutput(mixer);
    if (!PlayOggAndTracker(m, out, state))
        return;
    std::vector<int16_t> block(1024 * 2);
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += 1024)
        {
            m.update();
            mixer.Mix(block.data(), std::min(1024, kRate - done));
        }
        benchmark::DoNotOptimize(block.data());
    }
    m.free();
    state.SetLabel("per second of audio");
}
BENCHMARK(BM_MusicModuleOggAndTracker)->Unit(benchmark::kMillisecond);

// Everything at once, one second of output a device block at a time: the
// module renders, the video's stream is refilled, the mixer mixes. The share
// of a core is the process's CPU time (every thread) per second of audio.
void BM_AllAudioAtOnce(benchmark::State& state)
{
    const bool mixed = state.range(0) != 0;
    Module m;
    if (!m.Load())
    {
        state.SkipWithError("the music module was not found");
        return;
    }
    AudioMixer mixer(kRate);
    auto voices = xebench::PlayVoices(mixer, mixed);
    xebench::VideoStream video(mixer, mixed);
    XmOutput out = MakeMusicOutput(mixer);
    if (!PlayOggAndTracker(m, out, state))
        return;
    const int playing = mixer.PlayingCount();
    std::vector<int16_t> block(1024 * 2);
    const std::clock_t start = std::clock();
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += 1024)
        {
            const int n = std::min(1024, kRate - done);
            m.update();
            video.Feed(n);
            mixer.Mix(block.data(), n);
        }
        benchmark::DoNotOptimize(block.data());
    }
    const double cpu = double(std::clock() - start) / CLOCKS_PER_SEC;
    state.counters["core_%"] = 100.0 * cpu / double(state.iterations());
    state.counters["buffers"] = playing;
    m.free();
    state.SetLabel(std::string("per second of audio: 48 voices (") +
                   (mixed ? "mixed rates, widths, pitches" : "at the output format") +
                   ") + video stream + Ogg music + tracker module, one mixer; goal core_% < 1");
}
BENCHMARK(BM_AllAudioAtOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- references ----------------------------------------------------------------

struct Memory
{
    const std::string* bytes;
    size_t pos;
};

size_t MemRead(void* p, size_t size, size_t n, void* src)
{
    auto* m = static_cast<Memory*>(src);
    size_t want = std::min(size * n, m->bytes->size() - m->pos);
    std::memcpy(p, m->bytes->data() + m->pos, want);
    m->pos += want;
    return size ? want / size : 0;
}

int MemSeek(void* src, ogg_int64_t off, int whence)
{
    auto* m = static_cast<Memory*>(src);
    int64_t base = whence == SEEK_CUR   ? int64_t(m->pos)
                   : whence == SEEK_END ? int64_t(m->bytes->size())
                                        : 0;
    if (base + off < 0 || size_t(base + off) > m->bytes->size())
        return -1;
    m->pos = size_t(base + off);
    return 0;
}

long MemTell(void* src)
{
    return long(static_cast<Memory*>(src)->pos);
}

void BM_ReferenceOggDecode(benchmark::State& state)
{
    Memory mem{&OggBytes(), 0};
    OggVorbis_File vf;
    if (ov_open_callbacks(&mem, &vf, nullptr, 0, {MemRead, MemSeek, nullptr, MemTell}) < 0)
    {
        state.SkipWithError("no Ogg");
        return;
    }
    std::vector<char> buf(4096);
    for (auto _ : state)
    {
        size_t bytes = 0;
        while (bytes < size_t(kRate) * 4)
        {
            int section = 0;
            long n = ov_read(&vf, buf.data(), int(buf.size()), 0, 2, 1, &section);
            if (n <= 0)
            {
                ov_pcm_seek(&vf, 0);
                continue;
            }
            bytes += size_t(n);
        }
        benchmark::DoNotOptimize(buf.data());
    }
    ov_clear(&vf);
}
BENCHMARK(BM_ReferenceOggDecode)->Unit(benchmark::kMillisecond);

void BM_ReferenceTrackerRender(benchmark::State& state)
{
    const std::string& mod = ModBytes();
    openmpt_module* m = openmpt_module_create_from_memory2(
        mod.data(), mod.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, nullptr, nullptr, nullptr);
    if (!m)
    {
        state.SkipWithError("no module");
        return;
    }
    openmpt_module_set_repeat_count(m, -1);
    std::vector<int16_t> buf(1024 * 2);
    for (auto _ : state)
    {
        for (int done = 0; done < kRate; done += 1024)
            openmpt_module_read_interleaved_stereo(m, kRate, size_t(std::min(1024, kRate - done)),
                                                   buf.data());
        benchmark::DoNotOptimize(buf.data());
    }
    openmpt_module_destroy(m);
}
BENCHMARK(BM_ReferenceTrackerRender)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
