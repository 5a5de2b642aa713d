#pragma once
// The one-byte key that scrambles every byte of "main.pak" and of the
// converted-sound cache files. Both formats must agree on it, so it lives here
// and nowhere else.

#include <cstddef>

namespace FrameworkX
{

constexpr unsigned char SCRAMBLE_KEY = 0xF7;

// Scrambling and descrambling are the same XOR.
inline void ScrambleBytes(unsigned char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        data[i] ^= SCRAMBLE_KEY;
}

} // namespace FrameworkX
