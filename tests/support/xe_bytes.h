#pragma once
// Integers as the bytes of a file format, for tests and generators that write
// small files by hand.

#include <cstdint>
#include <string>

namespace xetest
{

inline std::string U16(uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}
inline std::string U32(uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}
inline std::string U16BE(uint32_t v)
{
    return std::string{char((v >> 8) & 0xFF), char(v & 0xFF)};
}
inline std::string U32BE(uint32_t v)
{
    return U16BE(v >> 16) + U16BE(v & 0xFFFF);
}

} // namespace xetest
