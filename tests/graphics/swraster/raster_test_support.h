#pragma once
// Helpers shared by the rasteriser tests: a texture with pixels of its own,
// a table of probes that record what the strip entry hands the fill
// routines, and vertex and colour constructors.

#include "graphics/swraster/xe_raster.h"
#include "graphics/xe_memory_image.h"

#include <cstdint>
#include <vector>

namespace rastertest
{

using FrameworkX::FixedVertex;
using FrameworkX::SpanClip;
using FrameworkX::SpanColor;
using FrameworkX::SpanTexture;
using FrameworkX::TriangleFillProc;

// A texture that owns its pixels. Its alpha flags are either computed from
// the pixels or fixed by the test; it can also refuse to give pixels, as a
// surface that cannot be locked does.
class TestTexture : public FrameworkX::MemoryImage
{
public:
    TestTexture(int width, int height, uint32_t fill = 0xFF000000u)
        : mPixels(size_t(width > 0 ? width : 0) * size_t(height > 0 ? height : 0) + 1, fill)
    {
        mWidth = width;
        mHeight = height;
    }

    uint32_t& At(int x, int y) { return mPixels[size_t(y) * size_t(mWidth) + size_t(x)]; }
    std::vector<uint32_t>& Pixels() { return mPixels; }

    // Flags fixed by the test instead of computed.
    void FixFlags(bool hasTrans, bool hasAlpha)
    {
        mFixed = true;
        mHasTrans = hasTrans;
        mHasAlpha = hasAlpha;
    }

    void UpdateAlphaFlags() override
    {
        ++mUpdates;
        if (mFixed)
            return;
        mHasTrans = mHasAlpha = false;
        for (int i = 0; i < mWidth * mHeight; ++i)
        {
            uint32_t a = mPixels[size_t(i)] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    }

    uint32_t* GetBits() override
    {
        ++mGetBitsCalls;
        return mNoBits ? nullptr : mPixels.data();
    }

    bool mNoBits = false;
    int mUpdates = 0;
    int mGetBitsCalls = 0;

private:
    std::vector<uint32_t> mPixels;
    bool mFixed = false;
};

inline FrameworkX::TriangleVertex Vertex(float x, float y, float u, float v, uint32_t color)
{
    FrameworkX::TriangleVertex p;
    p.x = x;
    p.y = y;
    p.u = u;
    p.v = v;
    p.color = color;
    return p;
}

constexpr uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}
constexpr uint32_t Word565(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 11) | (g << 5) | b;
}
constexpr uint32_t Word555(uint32_t r, uint32_t g, uint32_t b)
{
    return (r << 10) | (g << 5) | b;
}

// One call that reached a table entry.
struct RecordedFill
{
    unsigned index;
    FixedVertex records[3];
    SpanTexture texture;
    SpanColor color;
    SpanClip clip;
    void* bits;
    int pitch;
};

std::vector<RecordedFill>& RecordedFills();

// While alive, every table entry records its calls instead of drawing.
class ProbeTable
{
public:
    ProbeTable();
    ~ProbeTable();
    ProbeTable(const ProbeTable&) = delete;
    ProbeTable& operator=(const ProbeTable&) = delete;

private:
    TriangleFillProc mSaved[128];
};

// The strip entry with the table filled.
void EnsureTable();

} // namespace rastertest
