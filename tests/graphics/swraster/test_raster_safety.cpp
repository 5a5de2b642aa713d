// Nothing is written outside the clip rectangle, whatever the vertices hold:
// degenerate, not-a-number, infinite and huge coordinates, slivers whose
// slopes overflow 16.16, and fill routines handed arbitrary records. The
// destination sits inside a guard band that must come out untouched.

#include "raster_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace FrameworkX;
using namespace rastertest;

namespace
{

// The destination is 24x20 pixels with a 16-pixel guard border on every side, so rows hold 56
// pixels and the buffer holds 52 rows; for 4-byte pixels the pitch is 56*4 = 224 bytes.
constexpr int kW = 24, kH = 20, kGuard = 16;

// A destination of kW x kH pixels in a larger buffer filled with a pattern.
class GuardedDest
{
public:
    explicit GuardedDest(int pixelSize)
        : mSize(pixelSize), mPitch((kW + 2 * kGuard) * pixelSize),
          mBuffer(size_t(mPitch) * (kH + 2 * kGuard))
    {
        // 131 is odd, so consecutive bytes always differ by 131 mod 256; a pixel written with one
        // repeated byte value therefore cannot match the pattern.
        for (size_t i = 0; i < mBuffer.size(); ++i)
            mBuffer[i] = uint8_t(i * 131 + 7);
        // The snapshot serves both Reset and the comparisons, so it must be taken after the fill.
        mOriginal = mBuffer;
    }

    // Returns the address of destination pixel (0, 0), which is kGuard rows down and kGuard pixels
    // in; for 4-byte pixels that is 16*224 + 16*4 = 3648 bytes.
    void* Bits() { return mBuffer.data() + size_t(kGuard * mPitch + kGuard * mSize); }
    int Pitch() const { return mPitch; }
    // Called before each draw so that every check sees only the writes of that one draw.
    void Reset() { mBuffer = mOriginal; }

    // Rows of the buffer with a changed byte outside the clip (destination
    // coordinates).
    int ChangedOutside(const Rect& clip) const
    {
        // Counts rows, not bytes, so the result is 0 exactly when nothing outside the clip
        // changed.
        int changed = 0;
        // left and right are byte offsets within a row of the clip's first column and one past its
        // last; for clip (3, 2, 15, 11) with 4-byte pixels they are 76 and 136.
        const size_t left = size_t((clip.mX + kGuard) * mSize);
        const size_t right = size_t((clip.mX + clip.mWidth + kGuard) * mSize);
        for (int y = 0; y < kH + 2 * kGuard; ++y)
        {
            const uint8_t* a = &mBuffer[size_t(y * mPitch)];
            const uint8_t* b = &mOriginal[size_t(y * mPitch)];
            const int row = y - kGuard;
            // Rows above or below the clip are compared whole; rows inside it are compared only
            // before left and from right to the row end.
            if (row < clip.mY || row >= clip.mY + clip.mHeight)
                changed += std::memcmp(a, b, size_t(mPitch)) != 0;
            else
                changed += std::memcmp(a, b, left) != 0 ||
                           std::memcmp(a + right, b + right, size_t(mPitch) - right) != 0;
        }
        return changed;
    }

    // Compares the whole buffer, clip area included, to tell whether a draw wrote any pixel.
    bool ChangedAnything() const { return mBuffer != mOriginal; }

private:
    int mSize;
    int mPitch;
    std::vector<uint8_t> mBuffer;
    std::vector<uint8_t> mOriginal;
};

// SizeOf gives 2 bytes for 0x565 and 0x555 and 4 bytes for the other two codes.
const int kFormats[] = {0x8888, 0x888, 0x565, 0x555};
int SizeOf(int format)
{
    return format == 0x565 || format == 0x555 ? 2 : 4;
}

// The defaults are the texture centre and an opaque grey, so the position is the only argument
// each strip must give.
TriangleVertex V(float x, float y, float u = 0.5f, float v = 0.5f, uint32_t c = 0xFF808080)
{
    return Vertex(x, y, u, v, c);
}

} // namespace

TEST(RasterSafety, HostileStripsStayInsideTheClip)
{
    EnsureTable();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float big = std::numeric_limits<float>::max();
    const std::vector<std::vector<TriangleVertex>> strips = {
        {V(nan, 3), V(10, 3), V(5, 12)},
        {V(2, 3), V(10, nan), V(5, 12)},
        {V(2, 3), V(10, 3, nan, 0), V(5, 12)},
        {V(-inf, 3), V(inf, 3), V(5, inf)},
        {V(-big, -big), V(big, -big), V(0, big)},
        {V(-1e30f, 5), V(1e30f, 6), V(3, 1e30f)},
        {V(-3e9f, -3e9f), V(3e9f, 10), V(10, 3e9f)},
        {V(-40000, 2), V(40000, 3), V(5, 40000)},
        {V(32767.9f, 1), V(-32768, 2), V(0, 19)},
        {V(2, 3, 1e9f, -1e9f), V(20, 4, -1e9f, 1e9f), V(5, 18, 3e38f, 0)},
        // Slivers: the middle vertex a hair off the long edge.
        {V(0, 0), V(23, 19), V(11.5f, 9.5f + 1e-5f)},
        {V(0, 0), V(23.9f, 0.00002f), V(0.00001f, 0.00003f)},
        {V(1, 1), V(1.00002f, 19), V(1.00001f, 10)},
        {V(-5, 0.5f), V(30, 0.50001f), V(12, 0.50002f)},
        // Degenerate.
        {V(4, 4), V(4, 4), V(4, 4)},
        {V(1, 1), V(5, 5), V(9, 9)},
        {V(0, 7), V(23, 7), V(12, 7)},
        // Clip-edge hugging quads.
        {V(-0.5f, -0.5f), V(23.5f, -0.5f), V(-0.5f, 19.5f), V(23.5f, 19.5f)},
        {V(0, 0), V(24, 0), V(0, 20), V(24, 20)},
    };
    // The clips are the full destination, an interior rectangle, a single pixel and the last
    // column.
    const Rect clips[] = {Rect(0, 0, kW, kH), Rect(3, 2, 15, 11), Rect(5, 5, 1, 1),
                          Rect(kW - 1, 0, 1, kH)};
    // The 6x5 texture has 30 texels, which is the count the loop below fills; the top nibble of
    // each texel runs through i % 16.
    TestTexture tex(6, 5);
    for (int i = 0; i < 30; ++i)
        tex.Pixels()[size_t(i)] = 0x10000000u * uint32_t(i % 16) | uint32_t(i * 0x050709);

    for (int format : kFormats)
        for (const Rect& clip : clips)
            for (unsigned low = 0; low < 32; ++low)
            {
                // Entries 0x08 to 0x0F are skipped, and so are textured bilinear entries without
                // blending.
                if (low >= 0x08 && low < 0x10)
                    continue;
                const bool textured = low & TRIFILL_TEXTURED;
                const bool bilinear = low & TRIFILL_BILINEAR;
                if (textured && bilinear && !(low & TRIFILL_BLEND))
                    continue;
                tex.FixFlags(false, (low & TRIFILL_BLEND) != 0);
                const Color color = (low & TRIFILL_COLOR) ? Color(200, 100, 50, 128) : Color::White;
                // The destination is built per format so that its pixel size matches SizeOf.
                GuardedDest dest(SizeOf(format));
                for (const auto& strip : strips)
                {
                    dest.Reset();
                    RasterizeTriangleStrip(clip, color, strip.data(), int(strip.size()),
                                           textured ? &tex : nullptr, dest.Bits(), dest.Pitch(),
                                           format, bilinear, (low & TRIFILL_VERTEX_COLOR) != 0);
                    ASSERT_EQ(dest.ChangedOutside(clip), 0)
                        << "format 0x" << std::hex << format << " entry 0x" << low << " clip "
                        << std::dec << clip.mX << "," << clip.mY << " strip "
                        << (&strip - strips.data());
                }
            }
}

TEST(RasterSafety, ArbitraryRecordsStayInsideTheClip)
{
    // Every table entry, handed records that no clipping produced.
    EnsureTable();
    // The fixed seed makes every run draw the same records.
    std::mt19937 rng(77);
    auto any = [&] { return int32_t(rng()); };
    // Returns 16.16 values within 40 pixels of [lo, hi]; near(2, 21) ranges from -38*65536 to
    // 61*65536.
    auto near = [&](int lo, int hi)
    {
        return int32_t(std::uniform_int_distribution<int64_t>(int64_t(lo - 40) * 65536,
                                                              int64_t(hi + 40) * 65536)(rng));
    };
    uint32_t texels[35];
    for (uint32_t& t : texels)
        t = rng();
    // The 35 texels form a texture 7 texels wide.
    const SpanTexture tex{texels, 7, 35};
    const SpanColor color{200, 100, 250, 30};
    const Rect clip(2, 3, 19, 14);
    // The right and bottom bounds are exclusive, giving (2, 3, 21, 17).
    const SpanClip spanClip{clip.mX, clip.mY, clip.mX + clip.mWidth, clip.mY + clip.mHeight};

    GuardedDest wide(4), narrow(2);
    int drewSomething = 0;
    for (int iter = 0; iter < 250; ++iter)
    {
        FixedVertex rec[3];
        for (FixedVertex& r : rec)
        {
            // About one record coordinate in three is a full 32-bit value, far from the clip.
            bool wild = rng() % 3 == 0;
            r.x = wild ? any() : near(clip.mX, clip.mX + clip.mWidth);
            r.y = wild ? any() : near(clip.mY, clip.mY + clip.mHeight);
            r.alpha = rng() % 2 ? any() : int32_t(rng() % 256) << 16;
            r.red = any();
            r.green = any();
            r.blue = int32_t(rng() % 256) << 16;
            r.u = rng() % 2 ? any() : int32_t(rng() % (8 << 16));
            r.v = rng() % 2 ? any() : int32_t(rng() % (6 << 16));
        }
        for (int index = 0; index < 128; ++index)
        {
            // Bits 5 and 6 of the index select the format: entries 0-31 use 0x8888, 32-63 use
            // 0x888, 64-95 use 0x565 and 96-127 use 0x555.
            int format = (index >> 5) == 1   ? 0x888
                         : (index >> 5) == 2 ? 0x565
                         : (index >> 5) == 3 ? 0x555
                                             : 0x8888;
            GuardedDest& dest = SizeOf(format) == 4 ? wide : narrow;
            dest.Reset();
            gTriangleFillTable[index](rec, dest.Bits(), dest.Pitch(), &tex, &color, &spanClip);
            ASSERT_EQ(dest.ChangedOutside(clip), 0) << "entry 0x" << std::hex << index;
            drewSomething += dest.ChangedAnything();
        }
    }
    // Of the 250*128 = 32000 calls, more than 1000 must change the buffer, so the clip check
    // cannot pass merely because records are rejected.
    EXPECT_GT(drewSomething, 1000);
}
