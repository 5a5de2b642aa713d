// Level widgets on their hot paths, each beside a reference:
// - one 2D tunnel frame at 1024 x 768 (run on every drawn frame at 100 a
//   second) against a memcpy of the same frame, the bound any per-pixel pass
//   over it has;
// - the typewriter's wrap of a 2,000-character text into 400 pixels in the
//   body font against a greedy wrap over glyph advances cached beforehand.

#include "graphics/xe_dd_image.h"
#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "level/mv_teleport_tunnel.h"
#include "level/mv_text_reveal.h"
#include "resources/xe_image_lib.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

// Frame size of the tunnel benchmark. Each timed frame counts 1024 × 768 × 4 = 3,145,728 bytes,
// and the memcpy row counts the same, so their byte rates compare directly.
constexpr int kW = 1024;
constexpr int kH = 768;

// A level whose walls are a 256 x 256 texture of noise.
class BenchLevel : public MvTunnelHost
{
public:
    FrameworkX::MemoryImage mWalls;
    FrameworkX::MemoryImage mEnd;

    // The fixed seed 7 gives the same wall texture on every run. The OR with 0xFF000000 makes
    // every texel opaque, leaving 24 random colour bits.
    BenchLevel()
    {
        std::mt19937 random(7);
        std::vector<uint32_t> texels(256 * 256);
        for (uint32_t& t : texels)
            t = 0xFF000000u | (random() & 0xFFFFFFu);
        mWalls.SetBits(texels.data(), 256, 256, true);
        std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
        mEnd.SetBits(white.data(), 64, 64, true);
    }
    int TunnelWidth() override { return kW; }
    int TunnelHeight() override { return kH; }
    void DrawTunnelSnapshot(FrameworkX::Graphics*) override {}
    // Only the id "MV_IMG_CMN_TunnelEnd" gets the white end image. Every other id gets the noise
    // walls, including the empty ids passed to SetImages.
    FrameworkX::SharedImageHandle TunnelImage(const std::string& id) override
    {
        FrameworkX::SharedImageHandle handle;
        handle = id == "MV_IMG_CMN_TunnelEnd" ? &mEnd : &mWalls;
        return handle;
    }
};

void BM_TunnelFrame2D(benchmark::State& state)
{
    BenchLevel level;
    MvTeleportTunnel tunnel;
    tunnel.SetImages(&level, "MV_IMG_CMN_TunnelWalls2D", "", ""); // tables built here
    tunnel.StartLong();
    for (auto _ : state)
    {
        // Moving the tunnel's time on by one before each frame keeps the timed frames from all
        // rendering the same moment.
        tunnel.mTime += 1.0f;
        tunnel.RenderFrame();
        // Observing the rendered bits keeps the frame's work from being optimised away.
        benchmark::DoNotOptimize(tunnel.mTunnelImage->mBits);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kW) * kH * 4);
}
BENCHMARK(BM_TunnelFrame2D);

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<uint32_t> from(size_t(kW) * kH, 0xFF204060u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state)
    {
        // Copies the whole frame each iteration: the fewest bytes any pass over the frame must
        // touch.
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
        // Makes the compiler treat the copy as written to memory, so no iteration is dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kW) * kH * 4);
}
BENCHMARK(BM_MemcpyFrame);

// The game's fonts, in the sources.
std::string GameFontPath(const std::string& name)
{
    // Fonts are read from the source tree named by XE_SOURCE_DIR, so the benchmark depends on
    // where it was built, not on the working folder.
    return std::string(XE_SOURCE_DIR) + "/game/fonts/" + name;
}

// Repeats the sentence until there are at least 2,000 characters, then cuts to exactly 2,000. The
// text carries a line feed in every sentence, and its end may fall mid-word.
std::string Text()
{
    const std::string sentence = "The brass dials turn slowly as the old mechanism wakes, and "
                                 "a thin line of light crosses the panel.\nThen silence. ";
    std::string text;
    while (text.size() < 2000)
        text += sentence;
    text.resize(2000);
    return text;
}

// Loading happens before the timed loop. On failure the run is marked skipped and null comes back,
// so the callers return without timing anything.
std::unique_ptr<FrameworkX::ImageFont> BodyFont(benchmark::State& state)
{
    using namespace FrameworkX;
    InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), nullptr);
    InstallDescriptorFileLoader();
    auto font = std::make_unique<ImageFont>(static_cast<ImageRegistryHost*>(nullptr),
                                            GameFontPath("body.txt"));
    if (!font->mSharedData->mLoaded)
    {
        state.SkipWithError("body font did not load");
        return nullptr;
    }
    return font;
}

void BM_TextRevealSetText(benchmark::State& state)
{
    auto font = BodyFont(state);
    if (!font)
        return;
    const std::string text = Text();
    size_t lines = 0;
    for (auto _ : state)
    {
        // Built inside the loop, so the typewriter's construction is timed along with its wrap.
        MvTextReveal reveal;
        reveal.SetText(text, font.get(), 400);
        lines = reveal.mLines.size();
        benchmark::DoNotOptimize(reveal.mLines.data());
    }
    // Records the last iteration's line count, so this wrap can be checked against the greedy
    // wrap's count.
    state.counters["lines"] = double(lines);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_TextRevealSetText);

// Break at the last blank before the overflowing letter, or at a line feed,
// adding up advances read from a table filled before the timing.
void BM_GreedyWrapCachedAdvances(benchmark::State& state)
{
    auto font = BodyFont(state);
    if (!font)
        return;
    const std::string text = Text();
    // Holds one advance per byte value and is indexed through unsigned char, so bytes above 127
    // never index negatively.
    int advance[256];
    for (int c = 0; c < 256; ++c)
        advance[c] = font->CharWidth(static_cast<char>(c));
    size_t count = 0;
    for (auto _ : state)
    {
        std::vector<std::string> lines;
        size_t start = 0;
        size_t lastBlank = std::string::npos;
        int width = 0;
        for (size_t i = 0; i < text.size(); ++i)
        {
            const char c = text[i];
            if (c == '\n')
            {
                lines.push_back(text.substr(start, i - start));
                start = i + 1;
                lastBlank = std::string::npos;
                width = 0;
                continue;
            }
            if (c == ' ')
                lastBlank = i;
            width += advance[static_cast<unsigned char>(c)];
            // A break needs a blank after the line's start. A word wider than 400 pixels with no
            // earlier blank stays on one overlong line, and a blank at the start itself would only
            // give an empty line.
            if (width > 400 && lastBlank != std::string::npos && lastBlank > start)
            {
                lines.push_back(text.substr(start, lastBlank - start));
                start = lastBlank + 1;
                lastBlank = std::string::npos;
                width = 0;
                // Recounts the width of the word carried over. With a blank at index 10 and i =
                // 14, the new width is the sum of the advances of characters 11 to 14.
                for (size_t k = start; k <= i; ++k)
                    width += advance[static_cast<unsigned char>(text[k])];
            }
        }
        // The remainder is always kept, so text ending in a line feed yields an empty last line.
        lines.push_back(text.substr(start));
        count = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["lines"] = double(count);
    state.SetItemsProcessed(state.iterations() * int64_t(text.size()));
}
BENCHMARK(BM_GreedyWrapCachedAdvances);

} // namespace

BENCHMARK_MAIN();
