/*
 * DDImage keeps an image in two forms: 32-bit ARGB bits in memory, inherited from MemoryImage, and
 * a system-memory platform surface built from them on demand. MakeSurface converts the bits into
 * the surface's 16- or 32-bit layout, writing transparent pixels as a colour key; ReadSurfaceBits
 * converts back and turns key pixels transparent again. Each draw slot picks a path in turn: the
 * display's 3D device when this image is its draw surface, then a software draw into the locked
 * surface when the image has no alpha or transparency and 3D is off, else MemoryImage's memory
 * path. After a surface draw the memory copies are discarded, so the next GetBits reads the
 * surface back. Locks are counted, and mLockedDesc is only valid while mLockCount is above zero.
 */
#include "graphics/xe_dd_image.h"

#include "graphics/swraster/xe_raster.h"
#include "graphics/xe_dd_interface.h"
#include "graphics/xe_image_registry.h"
#include "graphics/xe_smooth_line.h"
#include "graphics/xe_surface_blit.h"
#include "graphics/xe_surface_draw.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace FrameworkX
{

namespace
{

using Guard = std::lock_guard<platform::RecursiveLock>;

// Pitch is bytes per row and may exceed width times pixel size. The product is formed in
// ptrdiff_t, so a large y times pitch cannot overflow int.
uint8_t* RowOf(const platform::LockedSurface& l, int y)
{
    return l.mPixels + std::ptrdiff_t(y) * std::ptrdiff_t(l.mPitch);
}

// An 8-bit channel cut to the display's width and placed in the surface's
// mask.
uint32_t ToChannel(uint32_t value, int bits, int shift, uint32_t mask)
{
    // A width outside 1..8 would make the shift by 8 - bits negative or too small, so such a
    // channel gives 0. Example: value 0xC8, 5 bits, shift 11, mask 0xF800: 0xC8 >> 3 = 0x19, then
    // << 11 = 0xC800.
    if (bits <= 0 || bits > 8)
        return 0;
    return ((value >> (8 - bits)) << shift) & mask;
}

// And back: the channel's bits at the top of a byte, the low bits left 0.
uint32_t FromChannel(uint32_t pixel, int bits, int shift)
{
    if (bits <= 0 || bits > 8)
        return 0;
    // The & 0xFF drops the higher channels that are still above this one after the shift. Example:
    // blue, 5 bits, shift 0, pixel 0xC81F: << 3 gives 0x640F8, masked to 0xF8, so a full channel
    // reads back as 0xF8, not 0xFF.
    return ((pixel >> shift) << (8 - bits)) & 0xFF;
}

// Joins the display's channel widths and shifts to the locked surface's masks. It holds
// references, so it must not outlive either the display or the lock description.
struct Converter
{
    const NativeDisplay& mDisplay;
    const platform::LockedSurface& mLocked;

    uint32_t ToSurface(uint32_t argb) const
    {
        const NativeDisplay& d = mDisplay;
        // The alpha byte is ignored, so a surface pixel carries colour only.
        return ToChannel((argb >> 16) & 0xFF, d.mRedBits, d.mRedShift, mLocked.mRedMask) |
               ToChannel((argb >> 8) & 0xFF, d.mGreenBits, d.mGreenShift, mLocked.mGreenMask) |
               ToChannel(argb & 0xFF, d.mBlueBits, d.mBlueShift, mLocked.mBlueMask);
    }

    uint32_t ToArgb(uint32_t pixel) const
    {
        const NativeDisplay& d = mDisplay;
        // The result is always opaque. A caller that needs transparency clears the top byte
        // itself, as ReadSurfaceBits does for key pixels.
        return 0xFF000000u | (FromChannel(pixel, d.mRedBits, d.mRedShift) << 16) |
               (FromChannel(pixel, d.mGreenBits, d.mGreenShift) << 8) |
               FromChannel(pixel, d.mBlueBits, d.mBlueShift);
    }
};

// Lowest clear bit of a word that has one.
int LowestClearBit(uint32_t word)
{
    // The word must have a clear bit, or the loop reaches bit 32 and the shift is undefined.
    // Example: 0b0111 gives 3.
    int bit = 0;
    while (word & (1u << bit))
        ++bit;
    return bit;
}

// Truncation toward zero of an end point, refused when it does not fit.
bool TruncCoordinate(double v, int& out)
{
    // Values strictly between INT_MIN - 1 and INT_MAX + 1 truncate into int range; for example,
    // -2147483648.5 becomes INT_MIN. NaN and infinities are refused.
    if (!std::isfinite(v) || v <= double(INT_MIN) - 1.0 || v >= double(INT_MAX) + 1.0)
        return false;
    out = int(v);
    return true;
}

// The rasteriser's code for the surface's pixel format; 0 for a 16-bit
// format it has no routines for.
int RasterFormatCode(const platform::PixelFormat& f)
{
    // Any 32-bit format counts as 888 whatever its masks. The 16-bit formats are told apart by
    // their three masks.
    if (f.mBits == 32)
        return 0x888;
    if (f.mRedMask == 0xF800 && f.mGreenMask == 0x07E0 && f.mBlueMask == 0x001F)
        return 0x565;
    if (f.mRedMask == 0x7C00 && f.mGreenMask == 0x03E0 && f.mBlueMask == 0x001F)
        return 0x555;
    return 0;
}

// A smooth line in a locked surface: each covered pixel is filled by the
// surface's own formula with the colour's alpha scaled by its coverage.
void SmoothLineInSurface(SurfaceTarget& target, double x1, double y1, double x2, double y2,
                         const Color& color,
                         void (*fill)(const SurfaceTarget&, const Rect&, const Color&))
{
    // The alpha is clamped to 0..255 and then scaled per pixel by alpha * cover / 255. Example:
    // alpha 200 with cover 128 gives 100.
    const int alpha = std::min(std::max(color.mAlpha, 0), 255);
    WalkSmoothLine(x1, y1, x2, y2, target.mWidth, target.mHeight,
                   [&](int x, int y, uint32_t cover)
                   {
                       const Color covered(color.mRed, color.mGreen, color.mBlue,
                                           int(uint32_t(alpha) * cover / 255));
                       // Each pixel is a 1x1 rectangle fill, so the normal or additive formula
                       // passed in applies pixel by pixel.
                       fill(target, Rect(x, y, 1, 1), covered);
                   });
}

// The edges are computed in 64 bits, so mX + mWidth cannot overflow. An empty result is (0, 0, 0,
// 0). Example: r = (-5, 10, 20, 5) on a 10x12 surface gives x0 0, y0 10, x1 10, y1 12, so (0, 10,
// 10, 2).
Rect IntersectBounds(const Rect& r, int width, int height)
{
    const int64_t x0 = std::max<int64_t>(r.mX, 0);
    const int64_t y0 = std::max<int64_t>(r.mY, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(r.mX) + r.mWidth, width);
    const int64_t y1 = std::min<int64_t>(int64_t(r.mY) + r.mHeight, height);
    if (x1 <= x0 || y1 <= y0)
        return Rect(0, 0, 0, 0);
    return Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

DDImage::DDImage(DDInterface* display, ImageRegistryHost* host)
    : MemoryImage(host), mDisplay(display)
{
}

// A surface left locked by an unmatched LockSurface is unlocked before it is released.
DDImage::~DDImage()
{
    if (mSurface && mLockCount > 0)
        mSurface->Unlock();
    mSurface.reset();
}

// This is true only when 3D is on, this image's surface is the display's draw surface, and the
// device exists and is ready. The draw slots hand their work to the device only in that case.
bool DDImage::Is3DTarget() const
{
    return mDisplay && mDisplay->mIs3D && mSurface && mSurface == mDisplay->mDrawSurface &&
           mDisplay->mD3DInterface && mDisplay->mD3DInterface->IsReady();
}

D3DInterface* DDImage::D3D() const
{
    // mDisplay is not checked here. Every caller in this file calls this only after Is3DTarget has
    // returned true, and that test checks both the display and the device.
    return mDisplay->mD3DInterface.get();
}

bool DDImage::Is3DTarget(const Image* image)
{
    // A null image or one that is not a DDImage gives false.
    const DDImage* dd = dynamic_cast<const DDImage*>(image);
    return dd && dd->Is3DTarget();
}

bool DDImage::Is3DOn() const
{
    return mDisplay && mDisplay->mIs3D;
}

bool DDImage::IsCursorAreaImage() const
{
    // Blit uses this test to keep cursor-area images on the surface path while 3D is on.
    return mDisplay && (this == mDisplay->mOldCursorAreaImage.get() ||
                        this == mDisplay->mNewCursorAreaImage.get());
}

// ---------------------------------------------------------------------------
// Surface life cycle

platform::Surface* DDImage::GetSurface()
{
    // The surface is built lazily. The result can still be null when the build fails, for example
    // for an image with alpha, one without a display, or a failed create or lock.
    if (!mSurface)
        BuildSurface();
    return mSurface.get();
}

bool DDImage::BuildSurface()
{
    // No wanted key is passed, so FillSurface picks the key from the pixels when one is needed.
    return MakeSurface(nullptr);
}

bool DDImage::MakeSurface(const uint32_t* wantedKey)
{
    if (mSurface)
        return true;
    if (!mDisplay)
        return false;
    // The alpha flags are refreshed before mHasAlpha is tested. An image with alpha never gets a
    // surface and stays on the memory path.
    UpdateAlphaFlags();
    if (mHasAlpha)
        return false;
    // The flag is set before creation can fail, so DropBits and Restore try to build the surface
    // again later.
    mWantsSurface = true;
    // With a palette, GetBits is called before the fill, which reads mBits.
    if (mPalette)
        GetBits();

    // The display lock is held across creation, the fill, setting the key and the unlock.
    Guard lock(mDisplay->mDisplayLock);
    platform::SurfaceDesc desc;
    desc.mCaps = platform::DDSCAPS_SYSTEMMEMORY;
    desc.mWidth = mWidth;
    desc.mHeight = mHeight;
    platform::SurfacePtr surface;
    // On failure mSurface stays null and the image keeps working from memory.
    if (platform::Failed(mDisplay->CreateSurface(desc, surface)) || !surface)
        return false;
    platform::LockedSurface locked;
    if (platform::Failed(surface->Lock(locked, platform::DDLOCK_WAIT)))
        return false;
    bool keyed = false;
    uint32_t key = 0;
    // FillSurface reports through keyed and key whether a colour key is needed and which value it
    // is.
    const bool filled = FillSurface(locked, wantedKey, keyed, key);
    // The key is set only after a successful fill, while the surface is still locked.
    if (filled && keyed)
        surface->SetColorKey(key);
    // The unlock comes before the result is checked, so a failed fill never leaves the new surface
    // locked.
    surface->Unlock();
    if (!filled)
        return false;
    // The surface is stored only once it is filled, keyed and unlocked, so this path never leaves
    // a half-filled surface in mSurface.
    mSurface = surface;
    return true;
}

bool DDImage::CreateSurfaceWithKey(const Color& key)
{
    // An external surface, such as the screen's, is never rebuilt.
    if (mExternalSurface || !mDisplay)
        return false;
    // The old surface goes, its pixels read back into memory first.
    DeleteDDSurface();
    // The top byte of ToInt is dropped, leaving 24 bits that the converter treats as red, green
    // and blue. MakeSurface fails if a shown pixel already converts to this key.
    const uint32_t rgb = key.ToInt() & 0xFFFFFF;
    return MakeSurface(&rgb);
}

bool DDImage::SetVideoMemory(bool videoMemory)
{
    // Only system-memory surfaces are made. A request for video memory reports false and one for
    // system memory reports true; nothing changes either way.
    return !videoMemory;
}

// Writes mBits into a freshly locked surface of the same size in its 16- or 32-bit layout and
// chooses the colour key. With no bits, the surface is left as it is but keyed and key are still
// reported.
bool DDImage::FillSurface(const platform::LockedSurface& locked, const uint32_t* wantedKey,
                          bool& keyed, uint32_t& key)
{
    if (locked.mBits != 16 && locked.mBits != 32)
        return false;
    if (locked.mWidth != mWidth || locked.mHeight != mHeight)
        return false;
    const Converter convert{*mDisplay, locked};
    const uint32_t* bits = mBits;
    const size_t w = size_t(mWidth);
    const size_t n = PixelCount();
    // Pixels written as their own colour rather than as the key.
    auto shown = [this](uint32_t argb) { return !mHasTrans || (argb >> 24) == 255; };
    // A wanted key must not be the colour of a shown pixel.
    auto takenByAPixel = [&](uint32_t value)
    {
        // This is a linear scan of every pixel. It runs at most once per fill, and only for a
        // wanted key.
        for (size_t i = 0; i < n; ++i)
            if (shown(bits[i]) && convert.ToSurface(bits[i]) == value)
                return true;
        return false;
    };

    if (locked.mBits == 16)
    {
        // In 16 bits the surface is keyed whenever the image has transparency or a key is wanted,
        // even when there are no bits.
        keyed = mHasTrans || wantedKey;
        key = wantedKey ? convert.ToSurface(*wantedKey) : 0;
        if (!bits)
            return true;
        // A wanted key that an opaque pixel already shows would hide that pixel, so the whole
        // build fails.
        if (wantedKey && takenByAPixel(key))
            return false;
        // Every pixel is converted once; the result serves both the clash test and the row writes.
        std::vector<uint16_t> converted(n);
        bool haveCandidate = wantedKey != nullptr;
        for (size_t i = 0; i < n; ++i)
        {
            converted[i] = uint16_t(convert.ToSurface(bits[i]));
            // The first candidate is the converted colour of the first pixel that is not fully
            // opaque. Example: 0x00FF0000 in 565 gives 0xF800.
            if (!haveCandidate && (bits[i] >> 24) < 255)
            {
                key = converted[i];
                haveCandidate = true;
            }
        }
        if (mHasTrans && !wantedKey)
        {
            bool clash = false;
            for (size_t i = 0; i < n && !clash; ++i)
                clash = (bits[i] >> 24) == 255 && converted[i] == key;
            if (clash)
            {
                // Every value an opaque or partly visible pixel uses is taken;
                // the key is a free one from the last block of 32 values that
                // has one.
                std::vector<uint32_t> used(2048, 0);
                for (size_t i = 0; i < n; ++i)
                    if ((bits[i] >> 24) != 0)
                        used[converted[i] >> 5] |= 1u << (converted[i] & 31);
                bool found = false;
                // The loop has no early exit, so each word with a free bit overwrites key and the
                // last one found wins.
                for (size_t word = 0; word < used.size(); ++word)
                    if (used[word] != 0xFFFFFFFFu)
                    {
                        // key is 32 * word plus that word's lowest free bit. Example: word 5 =
                        // 0x0000000F gives 160 + 4 = 164.
                        key = uint32_t(32 * word) + uint32_t(LowestClearBit(used[word]));
                        found = true;
                    }
                // All 65536 values are in use, so no key can be told apart from a visible pixel
                // and the build fails.
                if (!found)
                    return false;
            }
        }
        for (size_t y = 0; y < size_t(mHeight); ++y)
        {
            uint16_t* row = reinterpret_cast<uint16_t*>(RowOf(locked, int(y)));
            const uint32_t* in = bits + y * w;
            const uint16_t* conv = converted.data() + y * w;
            if (!mHasTrans)
                std::memcpy(row, conv, w * sizeof(uint16_t));
            else
                for (size_t x = 0; x < w; ++x)
                    row[x] = (in[x] >> 24) == 255 ? conv[x] : uint16_t(key);
        }
        return true;
    }

    // In 32 bits a transparent image is keyed only when it has bits. A wanted key always makes the
    // surface keyed.
    keyed = (mHasTrans && bits) || wantedKey;
    key = wantedKey ? convert.ToSurface(*wantedKey) : 0;
    if (!bits)
        return true;
    if (wantedKey && takenByAPixel(key))
        return false;
    if (mHasTrans && !wantedKey)
    {
        // The candidate is the first non-opaque pixel's value as stored in the bits; it is not
        // passed through the converter.
        for (size_t i = 0; i < n; ++i)
            if ((bits[i] >> 24) < 255)
            {
                key = bits[i];
                break;
            }
        bool clash = false;
        // Only the low 24 bits of opaque pixels are compared with the key.
        for (size_t i = 0; i < n && !clash; ++i)
            clash = (bits[i] >> 24) == 255 && (bits[i] & 0xFFFFFF) == key;
        if (clash)
        {
            // 2^19 words of 32 bits give one bit per 24-bit colour.
            std::vector<uint32_t> used(size_t(1) << 19, 0);
            for (size_t i = 0; i < n; ++i)
                if ((bits[i] >> 24) != 0)
                {
                    const uint32_t v = bits[i] & 0xFFFFFF;
                    used[v >> 5] |= 1u << (v & 31);
                }
            bool found = false;
            // This search stops at the first word with a free bit, so the lowest free value wins.
            // Example: if 0..31 are all used and 32 is free, the key is 32.
            for (size_t word = 0; word < used.size() && !found; ++word)
                if (used[word] != 0xFFFFFFFFu)
                {
                    key = uint32_t(32 * word) + uint32_t(LowestClearBit(used[word]));
                    found = true;
                }
            if (!found)
                return false;
        }
    }
    for (size_t y = 0; y < size_t(mHeight); ++y)
    {
        uint32_t* row = reinterpret_cast<uint32_t*>(RowOf(locked, int(y)));
        const uint32_t* in = bits + y * w;
        for (size_t x = 0; x < w; ++x)
            row[x] = shown(in[x]) ? convert.ToSurface(in[x]) : key;
    }
    return true;
}

// The pixels are read back first unless the bits, the palette or the texture data already hold
// them, so whatever was drawn into the surface is kept. The lock count is then cleared along with
// the surface.
void DDImage::DeleteDDSurface()
{
    if (!mSurface || mExternalSurface)
        return;
    if (!mBits && !mPalette && !mTextureData)
        GetBits();
    if (mLockCount > 0)
    {
        mSurface->Unlock();
        mLockCount = 0;
    }
    mSurface.reset();
}

// Called after a surface draw: the stale memory forms go, and the next GetBits reads the surface
// back.
void DDImage::DiscardMemoryCopies()
{
    FreeBits();
    FreeNativeAlpha();
    FreeRunLengths();
    FreePalette();
}

// Marking the surface external makes DeleteDDSurface, DropBits, DeleteDerivedData,
// DeleteNativeAlpha and CreateSurfaceWithKey leave it in place. The size is taken from the
// surface; a null surface keeps the old size.
void DDImage::SetSurface(const platform::SurfacePtr& surface)
{
    mExternalSurface = true;
    mSurface = surface;
    if (surface)
    {
        mWidth = surface->Width();
        mHeight = surface->Height();
    }
}

// ---------------------------------------------------------------------------
// Locking

bool DDImage::LockSurface()
{
    // A 3D target is never locked. Only the first lock locks the surface; nested calls just raise
    // the count.
    if (Is3DTarget())
        return false;
    if (mLockCount == 0)
    {
        // The description is reset first, so a failed lock leaves no stale pixel pointer behind.
        mLockedDesc = platform::LockedSurface();
        platform::Surface* surface = GetSurface();
        // GetSurface may build the surface here. A failed lock is not counted.
        if (!surface || platform::Failed(surface->Lock(mLockedDesc, platform::DDLOCK_WAIT)))
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    // Without a matching lock this returns false. The surface is really unlocked only when the
    // count drops back to zero.
    if (Is3DTarget() || mLockCount <= 0)
        return false;
    if (--mLockCount == 0 && mSurface)
        mSurface->Unlock();
    return true;
}

// The target describes the locked pixels. The caller must call UnlockSurface when it has finished
// drawing.
bool DDImage::BeginSurfaceDraw(SurfaceTarget& target)
{
    if (!mDisplay || !LockSurface())
        return false;
    target = MakeSurfaceTarget(*mDisplay, mLockedDesc.mPixels, mLockedDesc.mPitch,
                               mLockedDesc.mWidth, mLockedDesc.mHeight, mLockedDesc.mBits);
    return true;
}

// Both surfaces are built if they do not exist yet. Only this image's lock is released around the
// blit; the source's lock is left as it is.
bool DDImage::HardwareBlit(DDImage* source, const Rect& dest, const Rect& src)
{
    platform::Surface* to = GetSurface();
    platform::Surface* from = source->GetSurface();
    if (!to || !from)
        return false;
    // The surface blit refuses a locked surface: step out of our lock for it.
    if (mLockCount > 0)
        mSurface->Unlock();
    // The rectangles change from x, y, width, height to left, top, right, bottom. Example: (10,
    // 20, 30, 40) becomes (10, 20, 40, 60).
    const platform::SurfaceRect d{dest.mX, dest.mY, dest.mX + dest.mWidth, dest.mY + dest.mHeight};
    const platform::SurfaceRect s{src.mX, src.mY, src.mX + src.mWidth, src.mY + src.mHeight};
    uint32_t flags = platform::DDBLT_WAIT;
    // A transparent source is copied through its colour key, so key pixels leave the destination
    // unchanged.
    if (source->mHasTrans)
        flags |= platform::DDBLT_KEYSRC;
    const platform::HResult hr = to->Blt(&d, from, &s, flags);
    if (mLockCount > 0)
        mSurface->Lock(mLockedDesc, platform::DDLOCK_WAIT);
    return !platform::Failed(hr);
}

// ---------------------------------------------------------------------------
// Pixel forms

uint32_t* DDImage::GetBits()
{
    // The cached bits come first. Without a surface the memory path builds them; otherwise the
    // surface is read back.
    if (mBits)
        return mBits;
    if (!mSurface)
        return MemoryImage::GetBits();
    const size_t n = PixelCount();
    // One extra word holds GUARD_WORD just past the last pixel.
    uint32_t* bits = new uint32_t[n + 1];
    bits[n] = GUARD_WORD;
    if (!ReadSurfaceBits(bits))
    {
        // A failed read frees the buffer and returns null, and mBits stays null.
        delete[] bits;
        return nullptr;
    }
    mBits = bits;
    return mBits;
}

bool DDImage::ReadSurfaceBits(uint32_t* bits)
{
    // This nests inside an existing lock, since LockSurface counts.
    if (!mSurface || !mDisplay || !LockSurface())
        return false;
    const platform::LockedSurface& l = mLockedDesc;
    // An unsupported depth or a size mismatch is released and refused, with nothing written to
    // bits.
    if ((l.mBits != 16 && l.mBits != 32) || l.mWidth != mWidth || l.mHeight != mHeight)
    {
        UnlockSurface();
        return false;
    }
    const Converter convert{*mDisplay, l};
    // Pixels of the colour key were transparent and come back so, or an
    // image read back for the 3D side would turn its holes opaque.
    uint32_t key = 0;
    const bool keyed = mSurface->GetColorKey(key);
    // Only channel bits are compared, so unused bits, such as the top byte of a 32-bit pixel or
    // the spare bit of 555, cannot spoil a key match.
    const uint32_t channels = l.mRedMask | l.mGreenMask | l.mBlueMask;
    auto toArgb = [&](uint32_t pixel)
    {
        const uint32_t argb = convert.ToArgb(pixel);
        // A key match keeps its colour and gets alpha 0.
        return keyed && (pixel & channels) == (key & channels) ? argb & 0xFFFFFFu : argb;
    };
    // The common 8888 layout reads back as the pixel made opaque: a loop the
    // compiler vectorises, so a screenshot's copy costs little more than a
    // plain copy. The size sits in locals because a store through out may
    // alias the int members as far as the compiler knows: bounded by mWidth
    // the loop reloads it per pixel and stays scalar, three times slower.
    const NativeDisplay& d = *mDisplay;
    const bool plain8888 = l.mBits == 32 && !keyed && d.mRedBits == 8 && d.mRedShift == 16 &&
                           d.mGreenBits == 8 && d.mGreenShift == 8 && d.mBlueBits == 8 &&
                           d.mBlueShift == 0;
    const int width = mWidth;
    const int height = mHeight;
    for (int y = 0; y < height; ++y)
    {
        // Output rows are packed at the image width; input rows are pitched.
        uint32_t* out = bits + size_t(y) * size_t(width);
        if (plain8888)
        {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(RowOf(l, y));
            for (int x = 0; x < width; ++x)
                out[x] = in[x] | 0xFF000000u;
        }
        else if (l.mBits == 16)
        {
            const uint16_t* in = reinterpret_cast<const uint16_t*>(RowOf(l, y));
            for (int x = 0; x < width; ++x)
                out[x] = toArgb(in[x]);
        }
        else
        {
            const uint32_t* in = reinterpret_cast<const uint32_t*>(RowOf(l, y));
            for (int x = 0; x < width; ++x)
                out[x] = toArgb(in[x]);
        }
    }
    UnlockSurface();
    return true;
}

// Pushes mBits into the external surface through the converter, so alpha is dropped and no key is
// written. An unsupported depth or size writes nothing, but the lock taken here is still released.
void DDImage::WriteBitsToExternalSurface()
{
    if (!mBits || !mDisplay || !LockSurface())
        return;
    const platform::LockedSurface& l = mLockedDesc;
    if ((l.mBits == 16 || l.mBits == 32) && l.mWidth == mWidth && l.mHeight == mHeight)
    {
        const Converter convert{*mDisplay, l};
        for (int y = 0; y < mHeight; ++y)
        {
            const uint32_t* in = mBits + size_t(y) * size_t(mWidth);
            if (l.mBits == 16)
            {
                uint16_t* out = reinterpret_cast<uint16_t*>(RowOf(l, y));
                for (int x = 0; x < mWidth; ++x)
                    out[x] = uint16_t(convert.ToSurface(in[x]));
            }
            else
            {
                uint32_t* out = reinterpret_cast<uint32_t*>(RowOf(l, y));
                for (int x = 0; x < mWidth; ++x)
                    out[x] = convert.ToSurface(in[x]);
            }
        }
    }
    UnlockSurface();
}

void DDImage::DropBits()
{
    // An external surface's pixels are never dropped.
    if (mExternalSurface)
        return;
    mPurgeBits = true;
    UpdateAlphaFlags();
    // With 3D active the surface is read back into bits and deleted, then the memory path drops
    // what it drops.
    if (mApp->Is3DActive())
    {
        if (mSurface)
        {
            GetBits();
            DeleteDDSurface();
        }
        MemoryImage::DropBits();
    }
    else if (mWantsSurface && BuildSurface())
    {
        FreeBits();
        FreePalette();
    }
    else
        MemoryImage::DropBits();
}

void DDImage::DeleteDerivedData()
{
    if (mExternalSurface)
        return;
    MemoryImage::DeleteDerivedData();
    // DeleteDDSurface reads the surface back first when no memory form is left.
    DeleteDDSurface();
}

void DDImage::Restore()
{
    MemoryImage::Restore();
    // The surface is rebuilt only for images that asked for one before.
    if (mWantsSurface)
        BuildSurface();
}

// The memory bits are now newer than the surface. An owned surface is dropped without reading it
// back, unlike in DeleteDDSurface, so the next GetSurface rebuilds it from the new bits.
void DDImage::MarkBitsChanged()
{
    MemoryImage::MarkBitsChanged();
    if (mExternalSurface)
    {
        // The screen cannot give up its surface, so the new pixels go into it.
        WriteBitsToExternalSurface();
        return;
    }
    if (mSurface && mLockCount > 0)
    {
        mSurface->Unlock();
        mLockCount = 0;
    }
    mSurface.reset();
}

void DDImage::UpdateAlphaFlags()
{
    // While a surface exists the flags are left as they are; they are recomputed only for images
    // held in memory.
    if (mSurface)
        return;
    MemoryImage::UpdateAlphaFlags();
}

void DDImage::DeleteNativeAlpha()
{
    if (mExternalSurface)
        return;
    // The surface goes too, read back first when no memory form is left.
    MemoryImage::DeleteNativeAlpha();
    DeleteDDSurface();
}

void DDImage::Allocate(int width, int height)
{
    // The size is checked before any state changes.
    CheckedPixelCount(width, height);
    FreeBits();
    // Indices for the old size must not come back at the next GetBits.
    FreePalette();
    mWidth = width;
    mHeight = height;
    // Dropping the surface here makes the next GetSurface build one at the new size.
    MarkBitsChanged();
}

bool DDImage::Palletize()
{
    // On success the surface is deleted. The palette now exists, so DeleteDDSurface does not read
    // the surface back.
    const bool done = MemoryImage::Palletize();
    if (done)
        DeleteDDSurface();
    return done;
}

// ---------------------------------------------------------------------------
// Software drawers

template <typename Draw> bool DDImage::DrawInSurface(Draw draw)
{
    // When the lock fails the drawer is not run and false is returned; otherwise drawing happens
    // between the lock and the unlock.
    SurfaceTarget target;
    if (!BeginSurfaceDraw(target))
        return false;
    draw(target);
    UnlockSurface();
    return true;
}

template <typename Draw> bool DDImage::BlitInSurface(Image* image, Draw draw)
{
    // The image is marked drawn even when it is not a MemoryImage and is then refused.
    if (image)
        image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return false;
    return DrawInSurface([&](SurfaceTarget& target) { draw(target, *source); });
}

bool DDImage::FillRectNormal(const Rect& rect, const Color& color)
{
    return DrawInSurface([&](SurfaceTarget& target)
                         { FrameworkX::FillRectNormal(target, rect, color); });
}

bool DDImage::FillRectAdditive(const Rect& rect, const Color& color)
{
    return DrawInSurface([&](SurfaceTarget& target)
                         { FrameworkX::FillRectAdditive(target, rect, color); });
}

bool DDImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    return DrawInSurface([&](SurfaceTarget& target)
                         { FrameworkX::DrawLineNormal(target, x1, y1, x2, y2, color); });
}

bool DDImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    return DrawInSurface([&](SurfaceTarget& target)
                         { FrameworkX::DrawLineAdditive(target, x1, y1, x2, y2, color); });
}

bool DDImage::DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    return DrawInSurface(
        [&](SurfaceTarget& target)
        { SmoothLineInSurface(target, x1, y1, x2, y2, color, FrameworkX::FillRectNormal); });
}

bool DDImage::DrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    return DrawInSurface(
        [&](SurfaceTarget& target)
        { SmoothLineInSurface(target, x1, y1, x2, y2, color, FrameworkX::FillRectAdditive); });
}

bool DDImage::BlitNormal(Image* image, int x, int y, const Rect& src, const Color& color)
{
    // The hardware copy is offered only when the source is a DDImage with a surface; the surface
    // routine decides whether to call it. HardwareBlit releases the lock held by DrawInSurface
    // around its blit, and relocks afterwards.
    auto draw = [&](SurfaceTarget& target, MemoryImage& source)
    {
        SurfaceCopyFn hardwareCopy;
        DDImage* surfaceSource = dynamic_cast<DDImage*>(image);
        if (surfaceSource && surfaceSource->mSurface)
            hardwareCopy = [this, surfaceSource, x, y, src]
            { HardwareBlit(surfaceSource, Rect(x, y, src.mWidth, src.mHeight), src); };
        FrameworkX::BlitNormal(target, source, x, y, src, color, hardwareCopy);
    };
    return BlitInSurface(image, draw);
}

bool DDImage::BlitAdditive(Image* image, int x, int y, const Rect& src, const Color& color)
{
    return BlitInSurface(image, [&](SurfaceTarget& target, MemoryImage& source)
                         { FrameworkX::BlitAdditive(target, source, x, y, src, color); });
}

bool DDImage::BlitMirrorNormal(Image* image, int x, int y, const Rect& src, const Color& color)
{
    return BlitInSurface(image, [&](SurfaceTarget& target, MemoryImage& source)
                         { FrameworkX::BlitMirrorNormal(target, source, x, y, src, color); });
}

bool DDImage::BlitMirrorAdditive(Image* image, int x, int y, const Rect& src, const Color& color)
{
    return BlitInSurface(image, [&](SurfaceTarget& target, MemoryImage& source)
                         { FrameworkX::BlitMirrorAdditive(target, source, x, y, src, color); });
}

// ---------------------------------------------------------------------------
// Dispatching slots. Where the surface cannot be had at all, the slots that
// have a memory path draw into the bits instead, and nothing is discarded
// that was not replaced.

template <typename Normal, typename Additive>
void DDImage::DrawInSurfaceByMode(int mode, Normal normal, Additive additive)
{
    // Copies are discarded only when the chosen drawer's lock succeeded. A failed lock keeps the
    // memory copies, as the section comment requires.
    bool locked = true;
    if (mode == DRAWMODE_NORMAL)
        locked = normal();
    else if (mode == DRAWMODE_ADDITIVE)
        locked = additive();
    if (locked)
        DiscardMemoryCopies();
}

bool DDImage::FillPolygon3D(const Point* points, int count, const Rect* clip, const Color& color,
                            int mode, int tx, int ty, bool)
{
    // This has only a 3D path: false tells the caller to draw the polygon another way. The
    // trailing flag is ignored.
    if (!Is3DTarget())
        return false;
    D3D()->FillPolygon(color, points, count, clip, mode, tx, ty);
    return true;
}

void DDImage::FillRect(const Rect& rect, const Color& color, int mode)
{
    if (Is3DTarget())
    {
        D3D()->FillRect(color, rect, mode);
        return;
    }
    UpdateAlphaFlags();
    // Images with alpha or transparency, any image while 3D is on, and an image whose surface
    // cannot be built all take the memory path. GetSurface may build the surface here.
    if (mHasAlpha || mHasTrans || Is3DOn() || !GetSurface())
    {
        MemoryImage::FillRect(rect, color, mode);
        return;
    }
    DrawInSurfaceByMode(
        mode, [&] { return FillRectNormal(rect, color); },
        [&] { return FillRectAdditive(rect, color); });
}

void DDImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode)
{
    if (Is3DTarget())
    {
        D3D()->DrawLine(color, mode, x1, y1, x2, y2);
        return;
    }
    if (mHasAlpha || mHasTrans || Is3DOn())
    {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    // Axis-aligned lines become one-pixel-wide rectangles with both end points included. Example:
    // (2.7, 5) to (9.2, 5) truncates to x 2 and 9, giving Rect(2, 5, 8, 1).
    if (y1 == y2 || x1 == x2)
    {
        int ax, ay, bx, by;
        // An end point outside int range drops the whole line.
        if (!TruncCoordinate(x1, ax) || !TruncCoordinate(y1, ay) || !TruncCoordinate(x2, bx) ||
            !TruncCoordinate(y2, by))
            return;
        const int64_t left = std::min(ax, bx), right = std::max(ax, bx);
        const int64_t top = std::min(ay, by), bottom = std::max(ay, by);
        // The length must fit in int. Example: INT_MIN to INT_MAX would be 2^32 pixels and is
        // refused.
        if (right - left + 1 > INT_MAX || bottom - top + 1 > INT_MAX)
            return;
        // FillRect makes its own choice between the 3D, memory and surface paths again.
        if (y1 == y2)
            FillRect(Rect(int(left), ay, int(right - left + 1), 1), color, mode);
        else
            FillRect(Rect(ax, int(top), 1, int(bottom - top + 1)), color, mode);
        return;
    }
    UpdateAlphaFlags();
    if (!GetSurface())
    {
        MemoryImage::DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    DrawInSurfaceByMode(
        mode, [&] { return DrawLineNormal(x1, y1, x2, y2, color); },
        [&] { return DrawLineAdditive(x1, y1, x2, y2, color); });
}

void DDImage::DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                             int mode)
{
    if (Is3DTarget())
    {
        D3D()->DrawLine(color, mode, x1, y1, x2, y2);
        return;
    }
    UpdateAlphaFlags();
    if (mHasAlpha || mHasTrans || Is3DOn())
    {
        MemoryImage::DrawLineSmooth(x1, y1, x2, y2, color, mode);
        return;
    }
    // Axis-aligned smooth lines are handed to DrawLine, which fills them as rectangles.
    if (y1 == y2 || x1 == x2)
    {
        DrawLine(x1, y1, x2, y2, color, mode);
        return;
    }
    if (!GetSurface())
    {
        MemoryImage::DrawLineSmooth(x1, y1, x2, y2, color, mode);
        return;
    }
    DrawInSurfaceByMode(
        mode, [&] { return DrawLineSmoothNormal(x1, y1, x2, y2, color); },
        [&] { return DrawLineSmoothAdditive(x1, y1, x2, y2, color); });
}

void DDImage::Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode)
{
    if (!image)
        return;
    // The source is marked drawn before any path is chosen, even when nothing is drawn in the end.
    image->mDrawn = true;
    if (Is3DTarget())
    {
        // Textures cannot be copied into by a surface blit: every source
        // goes through the device.
        if (MemoryImage* source = dynamic_cast<MemoryImage*>(image))
            D3D()->Blit(source, float(x), float(y), src, color, mode, false);
        return;
    }
    UpdateAlphaFlags();
    // While 3D is on, cursor-area images still draw through the surface; every other image uses
    // memory.
    if (mHasAlpha || mHasTrans || (Is3DOn() && !IsCursorAreaImage()) || !GetSurface())
    {
        MemoryImage::Blit(image, x, y, src, color, mode);
        return;
    }
    DrawInSurfaceByMode(
        mode, [&] { return BlitNormal(image, x, y, src, color); },
        [&] { return BlitAdditive(image, x, y, src, color); });
}

bool DDImage::WriteOpaquePixels(const Rect& rect, const PixelRowsFn& write)
{
    // There is only a surface path. False tells the caller to write the pixels some other way, and
    // the memory copies are then kept.
    if (Is3DTarget() || Is3DOn())
        return false;
    UpdateAlphaFlags();
    SurfaceTarget target;
    if (mHasAlpha || mHasTrans || !GetSurface() || !BeginSurfaceDraw(target))
        return false;
    const bool written = WritePixels32(target, rect, write);
    UnlockSurface();
    if (written)
        DiscardMemoryCopies();
    return written;
}

void DDImage::BlitF(Image* image, float x, float y, const Rect& src, const Rect& clip,
                    const Color& color, int mode)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (Is3DTarget())
    {
        MemoryImage* source = dynamic_cast<MemoryImage*>(image);
        // On the device, the destination rectangle is intersected with the clip. An empty cut
        // draws nothing, and the clip is passed only when it actually cuts the rectangle.
        const FRect whole(x, y, float(src.mWidth), float(src.mHeight));
        const FRect cut = whole.Intersection(
            FRect(float(clip.mX), float(clip.mY), float(clip.mWidth), float(clip.mHeight)));
        if (!source || cut.mWidth <= 0 || cut.mHeight <= 0)
            return;
        const bool inside = cut.mX == whole.mX && cut.mY == whole.mY &&
                            cut.mWidth == whole.mWidth && cut.mHeight == whole.mHeight;
        D3D()->BlitF(source, x, y, src, inside ? nullptr : &clip, color, mode);
        return;
    }
    // Off the device, BlitF is a rotation by zero about the origin.
    BlitRotated(image, x, y, src, clip, color, mode, 0.0, 0.0f, 0.0f);
}

void DDImage::BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                          const Color& color, int mode, double angle, float centerX, float centerY)
{
    if (!image)
        return;
    image->mDrawn = true;
    UpdateAlphaFlags();
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return;
    if (Is3DTarget())
    {
        D3D()->BlitRotated(source, x, y, &clip, color, mode, centerX, centerY, src, angle);
        return;
    }
    SurfaceTarget target;
    // A failed lock, including having no surface at all, falls back to the memory path.
    if (mHasAlpha || mHasTrans || Is3DOn() || !BeginSurfaceDraw(target))
    {
        MemoryImage::BlitRotated(image, x, y, src, clip, color, mode, angle, centerX, centerY);
        return;
    }
    FrameworkX::BlitRotated(target, *source, x, y, src, clip, color, mode, angle, centerX, centerY);
    UnlockSurface();
    DiscardMemoryCopies();
}

// Draws the source over a picture's own values straight into this surface. False means nothing was
// drawn and the caller must take another way.
bool DDImage::BlitFOnto(Image* image, float x, float y, const Rect& src, const Rect& clip,
                        const Color& color, Image* under, int underX, int underY)
{
    auto* source = dynamic_cast<MemoryImage*>(image);
    auto* picture = dynamic_cast<MemoryImage*>(under);
    if (!source || !picture || Is3DTarget() || Is3DOn())
        return false;
    // Only the picture's own values copied as they are: not one the hardware
    // copies (a surface of its own), nor one read through a palette or
    // blended, nor one that changes every frame.
    auto* surfacePicture = dynamic_cast<DDImage*>(under);
    if (surfacePicture && surfacePicture->mSurface)
        return false;
    UpdateAlphaFlags();
    picture->UpdateAlphaFlags();
    if (mHasAlpha || mHasTrans || !GetSurface() || picture->mHasAlpha || picture->mHasTrans ||
        picture->mVolatile || (picture->mPalette && picture->mColorIndices))
        return false;
    SurfaceTarget target;
    if (!BeginSurfaceDraw(target))
        return false;
    // The picture's native values are used only for a 32-bit target; a 16-bit target leaves values
    // null, and the call returns false.
    const uint32_t* values =
        target.mBitCount == 32 ? picture->GetNativeAlpha(target.mFormat) : nullptr;
    const bool drawn = values && FrameworkX::BlitRotatedOnto(target, values, picture->GetWidth(),
                                                             picture->GetHeight(), underX, underY,
                                                             *source, x, y, src, clip, color);
    UnlockSurface();
    if (!drawn)
        return false;
    // Both images are marked drawn only when the draw succeeded.
    picture->mDrawn = true;
    source->mDrawn = true;
    DiscardMemoryCopies();
    return true;
}

void DDImage::BlitStretched(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                            const Color& color, int mode, bool fastStretch)
{
    if (!image)
        return;
    image->mDrawn = true;
    UpdateAlphaFlags();
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (!source)
        return;
    if (Is3DTarget())
    {
        D3D()->BlitStretched(
            source, FRect(float(dest.mX), float(dest.mY), float(dest.mWidth), float(dest.mHeight)),
            src, &clip, color, mode, fastStretch, false);
        return;
    }
    // A fast stretch skips this test and goes to the surface even for images with alpha or
    // transparency, or while 3D is on.
    if (!fastStretch && (mHasAlpha || mHasTrans || Is3DOn()))
    {
        MemoryImage::BlitStretched(image, dest, src, clip, color, mode, false);
        return;
    }
    SurfaceTarget target;
    if (!BeginSurfaceDraw(target))
    {
        // Without a surface the only copy is in memory: draw there.
        if (!mSurface)
            MemoryImage::BlitStretched(image, dest, src, clip, color, mode, fastStretch);
        return;
    }
    SurfaceStretchFn hardwareStretch;
    if (DDImage* surfaceSource = dynamic_cast<DDImage*>(image))
        hardwareStretch = [this, surfaceSource](const Rect& d, const Rect& s)
        { return surfaceSource->GetSurface() && HardwareBlit(surfaceSource, d, s); };
    FrameworkX::BlitStretched(target, *source, dest, src, clip, color, mode, fastStretch,
                              hardwareStretch);
    UnlockSurface();
    DiscardMemoryCopies();
}

bool DDImage::BlitStretchedOnto(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                                const Color& color, int mode, const PixelsBeneath& under,
                                Rect* covered)
{
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (!source || Is3DTarget())
        return false;
    // Where BlitStretched would take the hardware's stretch.
    if (dynamic_cast<DDImage*>(image) && TakesHardwareStretch(*source, color, mode))
        return false;
    // The pixels beneath are the surface's own: none is built here.
    UpdateAlphaFlags();
    SurfaceTarget target;
    // An existing surface is required; none is built here, unlike in BlitStretched.
    if (!mSurface || !BeginSurfaceDraw(target))
        return false;
    const bool drawn = FrameworkX::BlitStretchedOnto(target, *source, dest, src, clip, color, mode,
                                                     under, covered);
    UnlockSurface();
    if (!drawn)
        return false;
    image->mDrawn = true;
    DiscardMemoryCopies();
    return true;
}

void DDImage::BlitStretchedMirror(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                                  const Color& color, int mode, bool fastStretch)
{
    if (!image)
        return;
    image->mDrawn = true;
    MemoryImage* source = dynamic_cast<MemoryImage*>(image);
    if (source && Is3DTarget())
    {
        D3D()->BlitStretched(
            source, FRect(float(dest.mX), float(dest.mY), float(dest.mWidth), float(dest.mHeight)),
            src, &clip, color, mode, fastStretch, true);
        return;
    }
    SurfaceTarget target;
    // There is no memory path here: without a lockable surface nothing is drawn, and no alpha or
    // transparency test is made.
    if (!source || !BeginSurfaceDraw(target))
        return;
    FrameworkX::BlitStretchedMirror(target, *source, dest, src, clip, color, mode);
    UnlockSurface();
    DiscardMemoryCopies();
}

void DDImage::BlitMirror(Image* image, int x, int y, const Rect& src, const Color& color, int mode)
{
    if (!image)
        return;
    image->mDrawn = true;
    if (Is3DTarget())
    {
        if (MemoryImage* source = dynamic_cast<MemoryImage*>(image))
            D3D()->BlitMirror(source, float(x), float(y), src, color, mode);
        return;
    }
    UpdateAlphaFlags();
    // Without a surface nothing is drawn; there is no memory path.
    if (!GetSurface())
        return;
    DrawInSurfaceByMode(
        mode, [&] { return BlitMirrorNormal(image, x, y, src, color); },
        [&] { return BlitMirrorAdditive(image, x, y, src, color); });
}

// Returns false when the memory path should draw, because there is no surface or the format is
// unknown. It returns true when the call is handled, even if the lock failed and nothing was
// drawn. The clip is cut to the surface bounds; an empty area skips the draw, but the copies are
// still discarded.
template <typename Draw> bool DDImage::RasterizeIntoSurface(const Rect& clip, Draw draw)
{
    // A 16-bit layout the rasteriser has no routines for goes through the
    // memory path, like an image without a surface.
    platform::Surface* surface = GetSurface();
    if (!surface)
        return false;
    const int format = RasterFormatCode(surface->Format());
    if (format == 0)
        return false;
    if (!LockSurface())
        return true;
    const Rect area = IntersectBounds(clip, mLockedDesc.mWidth, mLockedDesc.mHeight);
    if (area.mWidth > 0)
        draw(area, mLockedDesc.mPixels, int(mLockedDesc.mPitch), format);
    UnlockSurface();
    DiscardMemoryCopies();
    return true;
}

void DDImage::BlitMatrix(Image* image, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                         const Color& color, int mode, const Rect& src, bool linearBlend)
{
    if (!image)
        return;
    image->mDrawn = true;
    MemoryImage* texture = dynamic_cast<MemoryImage*>(image);
    // A texture with no pixels draws nothing.
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0)
        return;
    if (Is3DTarget())
    {
        D3D()->BlitTransformed(texture, &clip, color, mode, src, matrix, linearBlend, x, y, true);
        return;
    }
    // Every mode other than additive is rasterised as normal.
    const bool additive = mode == DRAWMODE_ADDITIVE;
    const bool drawn =
        RasterizeIntoSurface(clip,
                             [&](const Rect& area, void* bits, int pitch, int format)
                             {
                                 if (!additive)
                                 {
                                     RasterizeMatrix(area, bits, pitch, format, texture, x, y,
                                                     matrix, color, src, linearBlend);
                                     return;
                                 }
                                 // Added as the surface's additive blit adds: the texture's native
                                 // values, one per texel (a palettised texture's are per entry).
                                 const uint32_t* native = texture->GetNativeAlpha(mDisplay);
                                 if (!native)
                                     return;
                                 std::vector<uint32_t> unpacked;
                                 // A palettised texture's native values are per palette entry, so
                                 // they are expanded to one per texel through the colour indices.
                                 // Example: a texel with index 3 takes native[3].
                                 if (texture->mPalette && texture->mColorIndices)
                                 {
                                     const size_t n =
                                         size_t(texture->GetWidth()) * size_t(texture->GetHeight());
                                     unpacked.resize(n);
                                     for (size_t i = 0; i < n; ++i)
                                         unpacked[i] = native[texture->mColorIndices[i]];
                                     native = unpacked.data();
                                 }
                                 const AdditiveSource add{native};
                                 RasterizeMatrix(area, bits, pitch, format, texture, x, y, matrix,
                                                 color, src, linearBlend, &add);
                             });
    if (!drawn)
        MemoryImage::BlitMatrix(image, x, y, matrix, clip, color, mode, src, linearBlend);
}

void DDImage::BlitTriangles(Image* texture, const TriangleVertex (*triangles)[3], int count,
                            const Rect& clip, const Color& color, int mode, float tx, float ty,
                            bool linearBlend)
{
    // A null texture is allowed and draws the triangles without one. A texture that is not a
    // MemoryImage refuses the call.
    MemoryImage* source = nullptr;
    if (texture)
    {
        texture->mDrawn = true;
        source = dynamic_cast<MemoryImage*>(texture);
        if (!source)
            return;
    }
    if (!triangles || count <= 0)
        return;
    if (Is3DTarget())
    {
        D3D()->DrawTriangles(triangles, count, color, mode, source, tx, ty, linearBlend);
        return;
    }
    const bool drawn =
        RasterizeIntoSurface(clip,
                             [&](const Rect& area, void* bits, int pitch, int format)
                             {
                                 RasterizeTriangles(area, bits, pitch, format, source, triangles,
                                                    count, color, tx, ty, linearBlend);
                             });
    if (!drawn)
        MemoryImage::BlitTriangles(texture, triangles, count, clip, color, mode, tx, ty,
                                   linearBlend);
}

} // namespace FrameworkX
