#pragma once
// The additive blits' per-pixel formulas, shared by the memory image's
// blits, the surface's stretch and the software rasteriser: each channel
// becomes sat(d + x), a 32-bit destination keeping its alpha.

#include <algorithm>
#include <cstdint>

namespace FrameworkX
{

// k is the colour channel times the colour alpha / 255, or 256 for white,
// so that (k * s) >> 8 is s itself.
struct AddFactors
{
    uint32_t r, g, b;
};

// With the source's alpha, x is scaled by it too.
inline uint32_t AddPixel(uint32_t d, uint32_t s, const AddFactors& k, bool useAlpha)
{
    const uint32_t a = useAlpha ? s >> 24 : 256;
    const uint32_t xr = ((((k.r * ((s >> 16) & 0xFF)) >> 8) * a) >> 8);
    const uint32_t xg = ((((k.g * ((s >> 8) & 0xFF)) >> 8) * a) >> 8);
    const uint32_t xb = ((((k.b * (s & 0xFF)) >> 8) * a) >> 8);
    return (d & 0xFF000000u) | std::min<uint32_t>(((d >> 16) & 0xFF) + xr, 255) << 16 |
           std::min<uint32_t>(((d >> 8) & 0xFF) + xg, 255) << 8 |
           std::min<uint32_t>((d & 0xFF) + xb, 255);
}

// The add onto 16-bit fields of a native value n (colour premultiplied and
// packed like the destination): each field plus (n_field * k) >> 8, held at
// the field's largest value; k is 256 for the plain add.
template <int kHighShift, uint32_t kMidMax>
inline void AddPixel16(uint16_t& d, uint32_t n, uint32_t kh, uint32_t km, uint32_t kl)
{
    if (n == 0)
        return;
    auto field = [&](int shift, uint32_t max, uint32_t k)
    {
        return std::min<uint32_t>(((d >> shift) & max) + ((((n >> shift) & max) * k) >> 8), max)
               << shift;
    };
    d = uint16_t(field(kHighShift, 0x1F, kh) | field(5, kMidMax, km) | field(0, 0x1F, kl));
}

inline void AddPixel565(uint16_t& d, uint32_t n, uint32_t kh, uint32_t km, uint32_t kl)
{
    AddPixel16<11, 0x3F>(d, n, kh, km, kl);
}

inline void AddPixel555(uint16_t& d, uint32_t n, uint32_t kh, uint32_t km, uint32_t kl)
{
    AddPixel16<10, 0x1F>(d, n, kh, km, kl);
}

} // namespace FrameworkX
