// Text rendering throughput, ours against SDL_ttf (when installed) with the
// same face, DejaVu Sans, on the same 2,000-character paragraph:
//   line16: the paragraph as one line of 8-bit coverage at 16 pixels (our
//           system font's RenderLine; SDL_ttf's Shaded, 8-bit, white on
//           black), kerning off on both sides as GDI measures;
//   page15: word-wrapped into 1000 pixels and blended in a light colour onto
//           a 1024x768 ARGB page: our body image font (a sheet of DejaVu Sans
//           at 15 pixels with its kerning pairs, one tinted glyph blit per
//           character) against SDL_ttf's Blended_Wrapped at 15 pixels with
//           kerning on and the result blitted onto the page;
//   page16: the same through our system font at 12 points (DejaVu Sans at
//           16 pixels, no kerning: each line rendered, turned into an image
//           with alpha and blitted) against SDL_ttf at 16 pixels, kerning off.
// Glyphs are loaded before timing on both sides. Debian's SDL_ttf shapes
// every text with HarfBuzz, which ours does not (cp1252 bytes map straight to
// glyphs); that is the library's own cost and cannot be switched off.

#include "bench_reporter.h"

#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_sys_font.h"
#include "platform/fonts.h"
#include "resources/xe_image_lib.h"

#include <benchmark/benchmark.h>

#if XE_BENCH_SDL_TTF
#include <SDL_ttf.h>
#endif

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// About 2,000 characters of running text with some cp1252 letters.
std::string Paragraph()
{
    const std::string sentence = "The caf\xE9 door creaks open and the lamp's glow spills over "
                                 "a table of \x93strange\x94 brass instruments. ";
    std::string text;
    while (text.size() < 2000)
        text += sentence;
    text.resize(2000);
    return text;
}

const FrameworkX::Color kInk(230, 226, 214);

void OursCoverageLine(benchmark::State& state)
{
    std::unique_ptr<platform::SystemFont> font = platform::CreateSystemFont({"Tahoma", 16});
    if (!font)
    {
        state.SkipWithError("no system font");
        return;
    }
    const std::string text = Paragraph();
    font->RenderLine(text);
    for (auto _ : state)
    {
        platform::Coverage c = font->RenderLine(text);
        benchmark::DoNotOptimize(c.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The game's fonts, in the sources.
std::string GameFontPath(const std::string& name)
{
    return std::string(XE_SOURCE_DIR) + "/game/fonts/" + name;
}

// One frame's paragraph, word-wrapped into 1000 pixels of a 1024x768 page
// through the drawing context.
void DrawParagraphFrames(benchmark::State& state, FrameworkX::Font& font)
{
    FrameworkX::MemoryImage page;
    page.Allocate(1024, 768);
    const std::string text = Paragraph();
    FrameworkX::Graphics g(&page);
    g.SetFont(&font);
    g.SetColor(kInk);
    int height = g.DrawStringWordWrapped(text, 12, 24, 1000, -1, -1, nullptr);
    for (auto _ : state)
    {
        height = g.DrawStringWordWrapped(text, 12, 24, 1000, -1, -1, nullptr);
        benchmark::DoNotOptimize(page.mBits);
    }
    state.counters["height"] = height;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void OursImageFontPage(benchmark::State& state)
{
    using namespace FrameworkX;
    InstallImageFileLoader(GetDefaultImageRegistryHost().GetSharedImages(), nullptr);
    InstallDescriptorFileLoader();
    ImageFont font(static_cast<ImageRegistryHost*>(nullptr), GameFontPath("body.txt"));
    if (!font.mSharedData->mLoaded)
    {
        state.SkipWithError("body font did not load");
        return;
    }
    DrawParagraphFrames(state, font);
}

void OursSysFontPage(benchmark::State& state)
{
    FrameworkX::SysFont font("Tahoma", 12);
    if (!font.mGdiFont)
    {
        state.SkipWithError("no system font");
        return;
    }
    DrawParagraphFrames(state, font);
}

#if XE_BENCH_SDL_TTF

const char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string Utf8(const std::string& cp1252)
{
    std::string out;
    for (unsigned char c : cp1252)
    {
        const uint32_t u = platform::Cp1252ToUnicode(c);
        if (u < 0x80)
            out += char(u);
        else if (u < 0x800)
        {
            out += char(0xC0 | u >> 6);
            out += char(0x80 | (u & 0x3F));
        }
        else
        {
            out += char(0xE0 | u >> 12);
            out += char(0x80 | (u >> 6 & 0x3F));
            out += char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

// DejaVu Sans at `pixels` (72 dpi: points are pixels), closed at the end.
struct TtfFont
{
    TTF_Font* font = nullptr;
    TtfFont(int pixels, bool kerning)
    {
        if (!TTF_WasInit() && TTF_Init() != 0)
            return;
        font = TTF_OpenFont(kDejaVuSans, pixels);
        if (font)
            TTF_SetFontKerning(font, kerning ? 1 : 0);
    }
    ~TtfFont()
    {
        if (font)
            TTF_CloseFont(font);
    }
};

void TtfShadedLine(benchmark::State& state)
{
    TtfFont f(16, false);
    if (!f.font)
    {
        state.SkipWithError(TTF_GetError());
        return;
    }
    const std::string text = Utf8(Paragraph());
    const SDL_Color white{255, 255, 255, 255}, black{0, 0, 0, 255};
    SDL_FreeSurface(TTF_RenderUTF8_Shaded(f.font, text.c_str(), white, black));
    for (auto _ : state)
    {
        SDL_Surface* s = TTF_RenderUTF8_Shaded(f.font, text.c_str(), white, black);
        benchmark::DoNotOptimize(s->pixels);
        SDL_FreeSurface(s);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}

void TtfWrappedPage(benchmark::State& state, int pixels, bool kerning)
{
    TtfFont f(pixels, kerning);
    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, 1024, 768, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!f.font || !page)
    {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const std::string text = Utf8(Paragraph());
    const SDL_Color ink{Uint8(kInk.mRed), Uint8(kInk.mGreen), Uint8(kInk.mBlue), 255};
    int height = 0;
    auto frame = [&]
    {
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f.font, text.c_str(), ink, 1000);
        SDL_Rect at{12, 24, 0, 0};
        SDL_BlitSurface(s, nullptr, page, &at);
        height = s->h;
        SDL_FreeSurface(s);
    };
    frame();
    for (auto _ : state)
    {
        frame();
        benchmark::DoNotOptimize(page->pixels);
    }
    SDL_FreeSurface(page);
    state.counters["height"] = height;
    state.SetItemsProcessed(state.iterations() * 2000);
}

#endif

// Prints the usual table and keeps each row's fastest repetition for the
// closing ratios.
class SummaryReporter : public xebench::FastestRunReporter
{
public:
    void PrintSummary() const
    {
        std::printf("\nPer paragraph (us, fastest repetition); SDL_ttf's time over ours:\n");
        const char* pairs[][2] = {{"line16/ours_sysfont_coverage", "line16/sdl_ttf_shaded"},
                                  {"page15/ours_image_font", "page15/sdl_ttf_blended_wrapped"},
                                  {"page16/ours_sysfont", "page16/sdl_ttf_blended_wrapped"}};
        for (const auto& p : pairs)
        {
            auto a = mTimes.find(p[0]), b = mTimes.find(p[1]);
            if (a == mTimes.end() || b == mTimes.end())
                continue;
            std::printf("  %-30s %9.1f   %-32s %9.1f   %5.2fx\n", p[0], a->second, p[1], b->second,
                        b->second / a->second);
        }
    }

};

} // namespace

int main(int argc, char** argv)
{
    using benchmark::RegisterBenchmark;
    auto us = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMicrosecond); };
    us(RegisterBenchmark("line16/ours_sysfont_coverage", OursCoverageLine));
    us(RegisterBenchmark("page15/ours_image_font", OursImageFontPage));
    us(RegisterBenchmark("page16/ours_sysfont", OursSysFontPage));
#if XE_BENCH_SDL_TTF
    us(RegisterBenchmark("line16/sdl_ttf_shaded", TtfShadedLine));
    us(RegisterBenchmark("page15/sdl_ttf_blended_wrapped", TtfWrappedPage, 15, true));
    us(RegisterBenchmark("page16/sdl_ttf_blended_wrapped", TtfWrappedPage, 16, false));
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
#if XE_BENCH_SDL_TTF
    if (TTF_WasInit())
        TTF_Quit();
#endif
    return 0;
}
