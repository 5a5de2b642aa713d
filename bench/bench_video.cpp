// The video widget's costs against their fair references, in one run:
//
// - Y'CbCr to ARGB of one 640 x 480 4:2:0 frame: ours (AVX2 where the
//   processor has it, and SSE2 only) against SDL's own conversion
//   (SDL_ConvertPixels, IYUV to ARGB8888). Goal: at least as fast.
// - The widget's whole work per frame of a 640 x 480 clip (reading and
//   demultiplexing the file, decoding, converting into the image not shown,
//   and the hand-over to the main thread, which acknowledges at once) against
//   th_decode_packetin plus th_decode_ycbcr_out alone over the same packets
//   held in memory, at the same post-processing level. Goal: within 1.2x.
//
// The widget runs on a clock that has already passed every frame's time, so
// it works flat out; the main thread's side is a loop of its update.

#include "platform/clock.h"
#include "widgets/xe_ogg_video_reader.h"
#include "widgets/xe_video_widget.h"

#include "../tools/common/ogg_encode.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace FrameworkX;

namespace
{

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kFrames = 40;

uint8_t Noise(uint32_t x)
{
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    return uint8_t(x);
}

struct Frame420
{
    std::vector<uint8_t> bytes; // Y, then Cb, then Cr, packed (IYUV)
    Frame420() : bytes(size_t(kW) * kH * 3 / 2)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = Noise(uint32_t(i));
    }
    const uint8_t* Y() const { return bytes.data(); }
    const uint8_t* Cb() const { return bytes.data() + size_t(kW) * kH; }
    const uint8_t* Cr() const { return Cb() + size_t(kW / 2) * (kH / 2); }
};

// Ours with the widest vectors the processor has, then with SSE2 only.
void ConvertOurs(benchmark::State& state, bool baseline)
{
    Frame420 f;
    std::vector<uint32_t> out(size_t(kW) * kH);
    const YCbCrPlane planes[3] = {{kW, kH, kW, f.Y()},
                                  {kW / 2, kH / 2, kW / 2, f.Cb()},
                                  {kW / 2, kH / 2, kW / 2, f.Cr()}};
    UseBaselineYCbCrVectors(baseline);
    for (auto _ : state)
    {
        ConvertYCbCrToRGB(planes, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    UseBaselineYCbCrVectors(false);
    state.SetLabel(baseline ? "SSE2 kernel, exact integer formula"
                            : "AVX2 if present, exact integer formula");
    state.SetItemsProcessed(state.iterations());
}
void BM_ConvertOurs(benchmark::State& state)
{
    ConvertOurs(state, false);
}
BENCHMARK(BM_ConvertOurs)->Name("convert 640x480/ours");
void BM_ConvertOursSse2(benchmark::State& state)
{
    ConvertOurs(state, true);
}
BENCHMARK(BM_ConvertOursSse2)->Name("convert 640x480/ours SSE2 only");

void BM_ConvertSdl(benchmark::State& state)
{
    Frame420 f;
    std::vector<uint32_t> out(size_t(kW) * kH);
    for (auto _ : state)
    {
        if (SDL_ConvertPixels(kW, kH, SDL_PIXELFORMAT_IYUV, f.Y(), kW, SDL_PIXELFORMAT_ARGB8888,
                              out.data(), kW * 4) != 0)
        {
            state.SkipWithError(SDL_GetError());
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // How far SDL's faster arithmetic strays from the exact formula ours keeps:
    // most pixels by a level or two of rounding, and "far" ones (more than 2
    // levels) where its blue overflows instead of clamping (a bright Y with a
    // high Cb gives blue 0 instead of 255).
    std::vector<uint32_t> exact(out.size());
    const YCbCrPlane planes[3] = {{kW, kH, kW, f.Y()},
                                  {kW / 2, kH / 2, kW / 2, f.Cb()},
                                  {kW / 2, kH / 2, kW / 2, f.Cr()}};
    ConvertYCbCrToRGB(planes, exact.data());
    int differ = 0, worst = 0, far = 0;
    for (size_t i = 0; i < out.size(); ++i)
    {
        int pixelWorst = 0;
        for (int shift = 0; shift < 24; shift += 8)
            pixelWorst = std::max(pixelWorst, std::abs(int((out[i] >> shift) & 0xFF) -
                                                       int((exact[i] >> shift) & 0xFF)));
        worst = std::max(worst, pixelWorst);
        differ += pixelWorst != 0;
        far += pixelWorst > 2;
    }
    state.counters["far"] = far;
    state.counters["differ_pct"] = 100.0 * differ / double(out.size());
    state.counters["max_diff"] = worst;
    state.SetLabel("SSE2 in SDL, its own rounding, blue not clamped (see differ_pct, far)");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertSdl)->Name("convert 640x480/SDL_ConvertPixels");

// A clip with moving detail in every frame, so the decoder has real work.
const std::string& ClipPath()
{
    static std::string path;
    if (path.empty())
    {
        xetool::OggMovieSpec s;
        s.mWidth = kW;
        s.mHeight = kH;
        s.mFps = 25;
        s.mFrames = kFrames;
        s.mQuality = 40;
        s.mPixel = [](int f, int plane, int x, int y) -> uint8_t
        {
            if (plane)
                return uint8_t(128 + ((x + f) & 31) - 16);
            return uint8_t(((x + 3 * f) ^ (y - 2 * f)) + (Noise(uint32_t(x * 7 + y * 131)) >> 4));
        };
        path = (std::filesystem::temp_directory_path() / "xe_bench_video.ogv").string();
        const std::string bytes = xetool::EncodeOggMovie(s);
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return path;
}

void BM_WidgetPerFrame(benchmark::State& state)
{
    const std::string& path = ClipPath();
    platform::ManualClock clock;
    platform::SetClockSource(&clock);
    uint32_t frames = 0;
    for (auto _ : state)
    {
        VideoWidget w;
        w.OpenVideo(path);
        // Every frame is due at once, wherever the thread took its start.
        while (!w.mFinished.load())
        {
            clock.AdvanceMs(1000);
            w.UpdateF(1.0f);
        }
        frames += w.GetShownFrameCount();
    }
    platform::SetClockSource(nullptr);
    state.SetItemsProcessed(frames);
    state.counters["per frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WidgetPerFrame)->Name("frame 640x480/widget")->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DecodeOnly(benchmark::State& state)
{
    const std::string& path = ClipPath();
    // The clip's video packets and headers, read once.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    OggVideoReader reader;
    reader.ReadHeaders(file);
    OggStreamRecord& video = *reader.mVideoStream;
    std::vector<std::vector<unsigned char>> packets;
    std::vector<ogg_packet> headers;
    {
        // Headers again, for a fresh decoder per pass.
        ogg_packet p;
        while (ogg_stream_packetout(&video.mStream, &p) > 0)
            packets.emplace_back(p.packet, p.packet + p.bytes);
        ogg_page page;
        ogg_sync_state& sync = reader.mSync;
        for (;;)
        {
            int r = ogg_sync_pageout(&sync, &page);
            if (r == 0)
            {
                char* buf = ogg_sync_buffer(&sync, 4096);
                size_t got = std::fread(buf, 1, 4096, file);
                if (!got)
                    break;
                ogg_sync_wrote(&sync, long(got));
                continue;
            }
            if (r < 0 || ogg_page_serialno(&page) != video.mSerial)
                continue;
            ogg_stream_pagein(&video.mStream, &page);
            while (ogg_stream_packetout(&video.mStream, &p) > 0)
                packets.emplace_back(p.packet, p.packet + p.bytes);
        }
    }
    std::fclose(file);
    int maxLevel = 0;
    th_decode_ctl(video.mTheoraDecoder, TH_DECCTL_GET_PPLEVEL_MAX, &maxLevel, sizeof maxLevel);
    int level = maxLevel / 2;
    uint32_t frames = 0;
    for (auto _ : state)
    {
        th_dec_ctx* dec = th_decode_alloc(&video.mTheoraInfo, video.mTheoraSetup);
        th_decode_ctl(dec, TH_DECCTL_SET_PPLEVEL, &level, sizeof level);
        for (size_t i = 0; i < packets.size(); ++i)
        {
            ogg_packet p{};
            p.packet = packets[i].data();
            p.bytes = long(packets[i].size());
            p.packetno = int64_t(i) + 3;
            p.granulepos = -1;
            ogg_int64_t granule = 0;
            if (th_decode_packetin(dec, &p, &granule) >= 0)
            {
                th_ycbcr_buffer ycbcr;
                th_decode_ycbcr_out(dec, ycbcr);
                benchmark::DoNotOptimize(ycbcr[0].data);
                ++frames;
            }
        }
        th_decode_free(dec);
    }
    state.SetItemsProcessed(frames);
    state.counters["per frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeOnly)
    ->Name("frame 640x480/th_decode_packetin+ycbcr_out")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
