// Memory surfaces and pixel formats of the display (no video system here).

#include "platform/display.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace platform
{

// Maps each layout to its bits per pixel and red, green and blue masks; RGB565 and BGR565 share
// the green mask and swap the red and blue ones. A value outside the four cases falls through to
// the 32-bit layout.
PixelFormat FormatOf(PixelLayout layout)
{
    switch (layout)
    {
    case PixelLayout::XRGB8888:
        return {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    case PixelLayout::RGB565:
        return {16, 0xF800u, 0x07E0u, 0x001Fu};
    case PixelLayout::RGB555:
        return {16, 0x7C00u, 0x03E0u, 0x001Fu};
    case PixelLayout::BGR565:
        return {16, 0x001Fu, 0x07E0u, 0xF800u};
    }
    return {32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
}

// Lower-cases the text first, so "BGR565" and "bgr565" both match; any other text returns false
// and leaves out as it was.
bool ParseDisplayFormat(const std::string& text, PixelLayout& out)
{
    std::string t;
    for (char c : text)
        t += char(std::tolower(static_cast<unsigned char>(c)));
    if (t == "8888")
        out = PixelLayout::XRGB8888;
    else if (t == "565")
        out = PixelLayout::RGB565;
    else if (t == "555")
        out = PixelLayout::RGB555;
    else if (t == "bgr565")
        out = PixelLayout::BGR565;
    else
        return false;
    return true;
}

// False, with out untouched, when the variable is unset or names no known layout.
bool DisplayFormatFromEnvironment(PixelLayout& out)
{
    const char* v = std::getenv("XE_DISPLAY_FORMAT");
    return v && ParseDisplayFormat(v, out);
}

// 24 bits stored in 4-byte pixels counts as 32-bit; every other pair returns the bit count
// unchanged.
int DesktopDepth(int bitsPerPixel, int bytesPerPixel)
{
    if (bitsPerPixel == 24 && bytesPerPixel == 4)
        return 32;
    return bitsPerPixel;
}

namespace
{

// Scales one channel to 8 bits: a zero mask gives 0, a wider channel keeps its top 8 bits, a
// narrower one repeats its bits. For a 6-bit v = 63, out goes 63, then 4095 with have = 12, and
// 4095 >> 4 gives 255; for a 5-bit v = 1, out goes 1, then 33 with have = 10, and 33 >> 2 gives 8.
uint32_t Widen(uint32_t pixel, uint32_t mask)
{
    if (!mask)
        return 0;
    int n = MaskBitCount(mask);
    uint32_t v = (pixel & mask) >> MaskLowBit(mask);
    if (n >= 8)
        return v >> (n - 8);
    // Repeat the bits until 8 are filled.
    uint32_t out = 0;
    int have = 0;
    while (have < 8)
    {
        out = (out << n) | v;
        have += n;
    }
    return out >> (have - 8);
}

} // namespace

// Alpha is always 0xFF, whatever the pixel holds outside the three masks.
uint32_t PixelToArgb(uint32_t pixel, const PixelFormat& f)
{
    return 0xFF000000u | (Widen(pixel, f.mRedMask) << 16) | (Widen(pixel, f.mGreenMask) << 8) |
           Widen(pixel, f.mBlueMask);
}

// ---------------------------------------------------------------------------

Surface::Surface(int width, int height, const PixelFormat& format, bool primary)
    : mWidth(width), mHeight(height), mFormat(format), mPrimary(primary)
{
}

Surface::~Surface() = default;

// Refuses empty sizes and depths other than 16 or 32, and the checks keep w * bpp + 15, the pitch
// as an int32_t and pitch * height from overflowing. Example: width 100 at 16 bits is 200 bytes,
// rounded up to a 208-byte pitch. The buffer is zero-filled, and a failed allocation returns false
// instead of throwing.
bool Surface::Allocate()
{
    if (mWidth <= 0 || mHeight <= 0 || (mFormat.mBits != 16 && mFormat.mBits != 32))
        return false;
    // Rows start 16 bytes apart at least, so code that ignores the pitch shows.
    const size_t bpp = size_t(mFormat.mBits / 8);
    const size_t w = size_t(mWidth);
    if (w > (std::numeric_limits<size_t>::max() - 15) / bpp)
        return false;
    const size_t pitch = (w * bpp + 15) & ~size_t(15);
    if (pitch > size_t(std::numeric_limits<int32_t>::max()))
        return false;
    if (size_t(mHeight) > std::numeric_limits<size_t>::max() / pitch)
        return false;
    mPitch = int32_t(pitch);
    mPixels.reset(new (std::nothrow) uint8_t[pitch * size_t(mHeight)]());
    return mPixels != nullptr;
}

HResult Surface::Lock(LockedSurface& out, uint32_t /*flags*/)
{
    // Locks nest, and Blt refuses this surface as busy until every Lock has had its Unlock.
    ++mLockCount;
    out.mPixels = mPixels.get();
    out.mPitch = mPitch;
    out.mWidth = mWidth;
    out.mHeight = mHeight;
    out.mBits = mFormat.mBits;
    out.mRedMask = mFormat.mRedMask;
    out.mGreenMask = mFormat.mGreenMask;
    out.mBlueMask = mFormat.mBlueMask;
    return DD_OK;
}

HResult Surface::Unlock()
{
    // An Unlock without a matching Lock is refused, so the count never goes negative.
    if (mLockCount <= 0)
        return DDERR_NOTLOCKED;
    --mLockCount;
    return DD_OK;
}

HResult Surface::SetColorKey(uint32_t key)
{
    mColorKey = key;
    mHasColorKey = true;
    return DD_OK;
}

// key is written even when none was set; only the return value says whether it means anything.
bool Surface::GetColorKey(uint32_t& key) const
{
    key = mColorKey;
    return mHasColorKey;
}

HResult Surface::GetAttachedSurface(std::shared_ptr<Surface>& out) const
{
    out = mBackBuffer;
    return out ? DD_OK : DDERR_NOTFOUND;
}

// mRight and mBottom are exclusive; an empty or inverted rectangle is never inside.
bool Surface::Inside(const SurfaceRect& r) const
{
    return r.mLeft >= 0 && r.mTop >= 0 && r.mLeft < r.mRight && r.mTop < r.mBottom &&
           r.mRight <= mWidth && r.mBottom <= mHeight;
}

// Only the pixel buffers change hands; width, height, pitch, format and lock counts stay with each
// surface.
void Surface::SwapPixels(Surface& other)
{
    std::swap(mPixels, other.mPixels);
}

namespace
{

// Blt checks r with Inside before calling, so nothing is clipped here; a 16-bit fill keeps only
// the value's low 16 bits.
template <typename P> void FillRect(uint8_t* base, int32_t pitch, const SurfaceRect& r, P value)
{
    for (int y = r.mTop; y < r.mBottom; ++y)
    {
        P* row = reinterpret_cast<P*>(base + size_t(y) * size_t(pitch)) + r.mLeft;
        std::fill(row, row + (r.mRight - r.mLeft), value);
    }
}

// Source rows are read through srcRow(y) so that an overlapping copy can read
// from a snapshot.
template <typename P, typename SrcRow>
void CopyRect(uint8_t* dst, int32_t dstPitch, const SurfaceRect& d, SrcRow srcRow,
              const SurfaceRect& s, bool keyed, uint32_t key, uint32_t channelMask)
{
    const int dw = d.mRight - d.mLeft, dh = d.mBottom - d.mTop;
    const int sw = s.mRight - s.mLeft, sh = s.mBottom - s.mTop;
    // Key and pixel are compared on the colour channels only, so bits outside the three masks
    // never stop a key from matching.
    const P k = P(key & channelMask);
    const P m = P(channelMask);

    if (dw == sw && dh == sh)
    {
        for (int y = 0; y < dh; ++y)
        {
            const P* in = reinterpret_cast<const P*>(srcRow(s.mTop + y)) + s.mLeft;
            P* out = reinterpret_cast<P*>(dst + size_t(d.mTop + y) * size_t(dstPitch)) + d.mLeft;
            if (!keyed)
                std::memmove(out, in, size_t(dw) * sizeof(P));
            else
                for (int x = 0; x < dw; ++x)
                    if (P(in[x] & m) != k)
                        out[x] = in[x];
        }
        return;
    }

    // Nearest neighbour: destination pixel centres mapped into the source.
    std::vector<int> xs(static_cast<size_t>(dw));
    // Example: 4 source columns into 8 give (2x + 1) * 4 / 16, so x = 0 and 1 read column 0, x = 2
    // reads 1 and x = 7 reads 3. The 64-bit product keeps large sizes from overflowing.
    for (int x = 0; x < dw; ++x)
        xs[size_t(x)] = s.mLeft + int((int64_t(2 * x + 1) * sw) / (int64_t(2) * dw));
    for (int y = 0; y < dh; ++y)
    {
        const int sy = s.mTop + int((int64_t(2 * y + 1) * sh) / (int64_t(2) * dh));
        const P* in = reinterpret_cast<const P*>(srcRow(sy));
        P* out = reinterpret_cast<P*>(dst + size_t(d.mTop + y) * size_t(dstPitch)) + d.mLeft;
        for (int x = 0; x < dw; ++x)
        {
            P v = in[xs[size_t(x)]];
            if (!keyed || P(v & m) != k)
                out[x] = v;
        }
    }
}

} // namespace

HResult Surface::Blt(const SurfaceRect* dstRect, Surface* src, const SurfaceRect* srcRect,
                     uint32_t flags, uint32_t fillValue)
{
    // A null rectangle means the whole surface; the destination is checked before the fill, so a
    // colour fill needs no source.
    const SurfaceRect d = dstRect ? *dstRect : SurfaceRect{0, 0, mWidth, mHeight};
    if (!Inside(d))
        return DDERR_INVALIDRECT;
    if (mLockCount > 0)
        return DDERR_SURFACEBUSY;

    if (flags & DDBLT_COLORFILL)
    {
        if (mFormat.mBits == 16)
            FillRect<uint16_t>(mPixels.get(), mPitch, d, uint16_t(fillValue));
        else
            FillRect<uint32_t>(mPixels.get(), mPitch, d, fillValue);
        return DD_OK;
    }

    if (!src)
        return DDERR_INVALIDPARAMS;
    const SurfaceRect s = srcRect ? *srcRect : SurfaceRect{0, 0, src->mWidth, src->mHeight};
    if (!src->Inside(s))
        return DDERR_INVALIDRECT;
    if (src->mLockCount > 0)
        return DDERR_SURFACEBUSY;
    // No conversion is done: the two formats must match exactly.
    if (src->mFormat != mFormat)
        return DDERR_INVALIDPIXELFORMAT;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    if (keyed && !src->mHasColorKey)
        return DDERR_COLORKEYNOTSET;

    const uint32_t channels = mFormat.mRedMask | mFormat.mGreenMask | mFormat.mBlueMask;

    // A copy within one surface whose rectangles overlap reads from a copy of
    // the source rows.
    std::vector<uint8_t> snapshot;
    // Without the snapshot, a stretched copy within one surface could read source rows it has
    // already overwritten.
    if (src == this && d.mLeft < s.mRight && s.mLeft < d.mRight && d.mTop < s.mBottom &&
        s.mTop < d.mBottom)
        snapshot.assign(Row(s.mTop), Row(s.mTop) + size_t(s.mBottom - s.mTop) * size_t(mPitch));

    // Instantiates CopyRect for 16- or 32-bit pixels, reading rows from the snapshot (indexed from
    // s.mTop) or straight from the source.
    auto copy = [&](auto pixelTag)
    {
        using P = decltype(pixelTag);
        if (!snapshot.empty())
        {
            auto row = [&](int y) { return &snapshot[size_t(y - s.mTop) * size_t(mPitch)]; };
            CopyRect<P>(mPixels.get(), mPitch, d, row, s, keyed, src->mColorKey, channels);
        }
        else
        {
            const Surface* from = src;
            auto row = [from](int y) { return from->Row(y); };
            CopyRect<P>(mPixels.get(), mPitch, d, row, s, keyed, src->mColorKey, channels);
        }
    };
    if (mFormat.mBits == 16)
        copy(uint16_t());
    else
        copy(uint32_t());
    return DD_OK;
}

} // namespace platform
