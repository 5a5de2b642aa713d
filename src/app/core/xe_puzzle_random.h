#pragma once
// The puzzles' own generator, drawn like NextRandom (0 .. 2^31-1) but by
// nothing else: a seed then fixes a puzzle's layout whatever other code
// (the menu's clouds, say) drew from the shared generator since.
// SeedRandom seeds both.

namespace FrameworkX
{

int NextPuzzleRandom();

} // namespace FrameworkX
