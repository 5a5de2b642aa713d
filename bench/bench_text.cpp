// Text rendering throughput. The system-font path is the reference that the
// image-font body text is later compared against.

#include "platform/fonts.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK_MAIN();
