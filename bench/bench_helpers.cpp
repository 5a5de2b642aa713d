// Costs of the small helpers that run per resource, per text or per particle.

#include "app/core/xe_common.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

using namespace FrameworkX;

namespace
{

// "XeCoordinator :: Update(): 42" is 29 characters, well inside the 160-character first attempt,
// so no retry is timed here.
void BM_FormatStringShort(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatString("%s :: %s(): %d", "XeCoordinator", "Update", 42));
}
BENCHMARK(BM_FormatStringShort);

// Output past the 160-character first attempt: the retries double the buffer.
void BM_FormatStringLong(benchmark::State& state)
{
    // The output is the text plus one digit: 161 gives 162 characters, just past the first
    // attempt, and 5000 gives 5001.
    std::string text(size_t(state.range(0)), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatString("%s%d", text.c_str(), 7));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_FormatStringLong)->Arg(161)->Arg(5000);

void BM_NextRandom(benchmark::State& state)
{
    // A fixed seed gives every run the same sequence.
    SeedRandom(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(NextRandom());
}
BENCHMARK(BM_NextRandom);

void BM_StdMt19937(benchmark::State& state)
{
    // The reference takes the same seed; the mask to the low 31 bits is timed with it.
    std::mt19937 generator(1234);
    for (auto _ : state)
        benchmark::DoNotOptimize(generator() & 0x7FFFFFFFu);
}
BENCHMARK(BM_StdMt19937);

void BM_DecodeXmlEntities(benchmark::State& state)
{
    std::string text;
    // Each sentence holds five entities, so one call decodes 100 of them.
    for (int i = 0; i < 20; ++i)
        text += "The door &lt;north&gt; is &quot;locked&quot; &amp; cold. ";
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeXmlEntities(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DecodeXmlEntities);

void BM_ParseIntText(benchmark::State& state)
{
    // Decimal, negative, hex-prefixed, the largest int and trailing junk, so each call meets every
    // case.
    const std::string texts[] = {"42", "-1024", "0x1F", "2147483647", "12a"};
    int value = 0;
    for (auto _ : state)
    {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(ParseIntText(t, value));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 5);
}
BENCHMARK(BM_ParseIntText);

void BM_DecodeUtf8Text(benchmark::State& state)
{
    std::string text;
    // Each repeat is 10 bytes, with a two-byte and a three-byte sequence, so the text is 500
    // bytes.
    for (int i = 0; i < 50; ++i)
        text += "caf\xC3\xA9 \xE2\x82\xAC ";
    for (auto _ : state)
    {
        const char* cursor = text.data();
        int left = int(text.size());
        uint16_t c = 0;
        int used;
        while ((used = DecodeUtf8Char(cursor, left, c)) > 0)
            left -= used;
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_DecodeUtf8Text);

} // namespace

// Supplies main, which reads Google Benchmark's options and runs every registered row.
BENCHMARK_MAIN();
