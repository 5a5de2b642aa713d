// One frame of each puzzle open over a level, drawn by our software drawing,
// against the same calls replayed through SDL2's software renderer; goal: no
// slower. Each puzzle's cases live in their own file of this program
// (bench_puzzles_<name>.cpp) and add their line to the summary printed at
// the end.

#include "bench_puzzle_scene.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchlevel::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchlevel::BestTimeReporter::Heading();
    for (const benchpuzzles::SummaryLine& line : benchpuzzles::SummaryLines())
        reporter.Line(line.mWhat, line.mOurs, line.mReference, "goal at most 1x");
    benchmark::Shutdown();
    return 0;
}
