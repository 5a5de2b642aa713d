#pragma once
// Colour value: four ints, 255 alpha = opaque. Nothing clamps the components;
// packing shifts them as they are.

#include <cstdint>

namespace FrameworkX
{

class Color
{
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    static const Color Black;
    // Drawing with White means no colourising.
    static const Color White;

    constexpr Color() = default;
    // 0xAARRGGBB; an alpha byte of 0 counts as opaque, so a packed value can
    // never make a fully transparent colour.
    constexpr Color(int packed)
        : mRed((packed >> 16) & 0xFF), mGreen((packed >> 8) & 0xFF), mBlue(packed & 0xFF),
          mAlpha(static_cast<uint32_t>(packed) < 0x1000000u ? 255
                                                             : (static_cast<uint32_t>(packed) >> 24))
    {
    }
    // Colour from 0xRRGGBB with the alpha stored as given.
    constexpr Color(int packedRgb, int alpha)
        : mRed((packedRgb >> 16) & 0xFF), mGreen((packedRgb >> 8) & 0xFF), mBlue(packedRgb & 0xFF),
          mAlpha(alpha)
    {
    }
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }

    // The same colour made opaque: the "opaque copy" of colours, kept apart
    // from copying so that copies keep their alpha.
    static constexpr Color Opaque(const Color& other)
    {
        return Color(other.mRed, other.mGreen, other.mBlue, 255);
    }

    constexpr uint32_t ToInt() const
    {
        return (static_cast<uint32_t>(mAlpha) << 24) | (static_cast<uint32_t>(mRed) << 16) |
               (static_cast<uint32_t>(mGreen) << 8) | static_cast<uint32_t>(mBlue);
    }

    constexpr bool operator!=(const Color& o) const
    {
        return mRed != o.mRed || mGreen != o.mGreen || mBlue != o.mBlue || mAlpha != o.mAlpha;
    }
    constexpr bool operator==(const Color& o) const { return !(*this != o); }

    constexpr bool IsWhite() const;
};

inline constexpr Color Color::Black{0, 0, 0, 255};
inline constexpr Color Color::White{255, 255, 255, 255};

constexpr bool Color::IsWhite() const { return *this == White; }

} // namespace FrameworkX
