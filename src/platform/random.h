#pragma once
// The project's small pseudo-random generator, used wherever code expects the
// 0..32767 range of the C library's rand(). Deterministic for a given seed.

#include <functional>

namespace platform
{

constexpr int kRandMax = 32767;

// Next number in 0..kRandMax (or whatever a test source returns).
int Rand();
// Restarts the sequence; the sequence before any seed is that of seed 1.
void SeedRand(unsigned seed);
// Test hook: Rand returns the source's numbers while one is set; null
// restores the generator, which continues where it stopped.
void SetRandSource(std::function<int()> source);

} // namespace platform
