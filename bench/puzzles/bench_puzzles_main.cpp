// One frame of each puzzle open over a level, drawn by our software drawing,
// against the same calls replayed through SDL2's software renderer; goal: no
// slower. Each puzzle's cases live in their own file of this program
// (bench_puzzles_<name>.cpp) and add their line to the summary printed at
// the end.
//
// Ours draws into a memory image, not into the display surface the game
// draws its frames into (a DDImage), which takes the surface blits: the
// memory image's path is 2-3 times slower, so these rows compare drawings,
// not the game's frame time; bench_scenes times the game's own path.

#include "bench_puzzle_scene.h"

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchlevel::BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchlevel::BestTimeReporter::Heading();
    benchlevel::BestTimeReporter::MemoryImageNote();
    for (const benchpuzzles::SummaryLine& line : benchpuzzles::SummaryLines())
        reporter.Line(line.mWhat, line.mOurs, line.mReference, "goal at most 1x");
    benchmark::Shutdown();
    return 0;
}
