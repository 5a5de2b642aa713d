// Text rendering throughput. The system-font path is the reference that the
// image-font body text is compared against.

#include "graphics/xe_font_data.h"
#include "graphics/xe_graphics.h"
#include "graphics/xe_image_font.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_sys_font.h"
#include "platform/fonts.h"
#include "resources/xe_image_lib.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

// 12 points at 96 dpi, rendered into a line buffer per iteration, as a
// system font draws into a memory image.
void BM_SystemFontParagraph(benchmark::State& state)
{
    std::unique_ptr<platform::SystemFont> font = platform::CreateSystemFont({"Tahoma", 16});
    if (!font)
    {
        state.SkipWithError("no system font");
        return;
    }
    const std::string text = Paragraph();
    font->RenderLine(text); // glyphs loaded before timing
    for (auto _ : state)
    {
        platform::Coverage c = font->RenderLine(text);
        benchmark::DoNotOptimize(c.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SystemFontParagraph);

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
    g.SetColor(FrameworkX::Color(230, 226, 214));
    int height = 0;
    for (auto _ : state)
    {
        height = g.DrawStringWordWrapped(text, 12, 24, 1000, -1, -1, nullptr);
        benchmark::DoNotOptimize(page.mBits);
    }
    state.counters["height"] = height;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// The body image font: one tinted glyph blit per character.
void BM_ImageFontParagraph(benchmark::State& state)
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
BENCHMARK(BM_ImageFontParagraph);

// The system font at 12 points through the same context: each line is
// rendered, converted to an image with alpha and blitted.
void BM_SysFontParagraphThroughGraphics(benchmark::State& state)
{
    FrameworkX::SysFont font("Tahoma", 12);
    if (!font.mGdiFont)
    {
        state.SkipWithError("no system font");
        return;
    }
    DrawParagraphFrames(state, font);
}
BENCHMARK(BM_SysFontParagraphThroughGraphics);

} // namespace

BENCHMARK_MAIN();
