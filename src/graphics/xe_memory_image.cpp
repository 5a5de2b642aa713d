/*
 * Implements MemoryImage, which keeps a picture's pixels in memory as 32-bit ARGB or as a
 * 256-entry palette with one index per pixel. On demand it derives the premultiplied
 * display-format copy, that copy's 16-bit and per-pixel layouts, opaque-row flags, three
 * run-length tables and the keyed spans. Each Get method builds its form once and caches it in a
 * member. MarkBitsChanged drops those forms and marks the alpha flags and premultiplied test
 * stale, so any writer of pixels must call it. GetBits can rebuild the 32-bit pixels from the
 * palette, the native copy or the textures, which is what lets DropBits and Palletize free them.
 */
#include "graphics/xe_memory_image.h"

#include "graphics/xe_d3d_interface.h"
#include "graphics/xe_image_registry.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

namespace FrameworkX
{

namespace
{

// Chooses what BuildRunLengths compares: the alpha class, black versus non-black native colour, or
// the exact 32-bit value.
enum RunKind
{
    RUNS_ALPHA,
    RUNS_ADDITIVE,
    RUNS_SAME,
};

// 0, 255 and everything between are the three alpha classes of the blitters.
int AlphaClass(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    // Example: 0x80FF0000 has alpha 0x80 and falls in class 2.
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

// A premultiplied 8-bit channel cut to the display's width and placed.
uint32_t NativeChannel(uint32_t value, int bits, int shift, uint32_t mask)
{
    // A channel the display lacks contributes nothing.
    if (bits <= 0)
        return 0;
    const int drop = 8 - bits;
    // A narrower display channel keeps the top bits: for 5 bits, 0xF8 >> 3 gives 0x1F; a wider one
    // is shifted left instead.
    const uint32_t cut = drop >= 0 ? value >> drop : value << -drop;
    return (cut << shift) & mask;
}

// Red, green and blue are the bytes 2, 1 and 0 of a pixel, as in 0xAARRGGBB:
// the native value of an opaque or black pixel is the pixel itself.
bool IsByteArgb(const NativeDisplay& d)
{
    return d.mRedMask == 0xFF0000u && d.mRedShift == 16 && d.mRedBits == 8 &&
           d.mGreenMask == 0xFF00u && d.mGreenShift == 8 && d.mGreenBits == 8 &&
           d.mBlueMask == 0xFFu && d.mBlueShift == 0 && d.mBlueBits == 8;
}

// Premultiplying by alpha + 1 over 256 keeps a channel only where the alpha
// is 255 or the channel is 0. The answer is tested once a block, so the loop
// over the block has no branch.
bool AllPremultiplied(const uint32_t* pixels, size_t n)
{
    constexpr size_t kBlock = 1024;
    for (size_t start = 0; start < n; start += kBlock)
    {
        const size_t end = std::min(n, start + kBlock);
        uint32_t changed = 0;
        for (size_t i = start; i < end; ++i)
            changed |= uint32_t(pixels[i] < 0xFF000000u) & uint32_t((pixels[i] & 0xFFFFFFu) != 0);
        if (changed)
            return false;
    }
    return true;
}

// The inverse: a native channel back to 8 bits, divided by the alpha.
uint32_t UnpremultiplyChannel(uint32_t native, uint32_t alpha, uint32_t mask, int shift, int bits)
{
    // Scales the masked channel by 256 / (alpha + 1), undoing GetNativeAlpha's multiply, then the
    // shift by shift + bits - 8 puts the channel's top bit at bit 7 (16 for 8-bit red at shift
    // 16).
    const uint64_t v = ((static_cast<uint64_t>(native & mask) * 256) / (alpha + 1)) & mask;
    return static_cast<uint32_t>((v * 256) >> (shift + bits));
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

MemoryImage::MemoryImage() : mApp(GetImageRegistryHost())
{
    // Paired with UnregisterImage in the destructor.
    mApp->RegisterImage(this);
}

// A null host falls back to the selected one.
MemoryImage::MemoryImage(ImageRegistryHost* app) : mApp(app ? app : GetImageRegistryHost())
{
    mApp->RegisterImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mBitsChangedCount(other.mBitsChangedCount), mTextureFlags(other.mTextureFlags),
      mForcedAlphaFlags(other.mForcedAlphaFlags), mHasTrans(other.mHasTrans),
      mHasAlpha(other.mHasAlpha), mVolatile(other.mVolatile), mPurgeBits(other.mPurgeBits),
      mWantsPalette(other.mWantsPalette), mAlphaFlagsStale(other.mAlphaFlagsStale),
      mBitsPremultiplied(other.mBitsPremultiplied), mApp(other.mApp)
{
    // A source held only as native or texture data is given bits for the
    // copy, and loses them again afterwards.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    // Without bits or a palette the pixels exist only as native or texture data, which GetBits
    // turns back into bits.
    const bool madeBits = !source.mBits && !source.mPalette;
    if (madeBits)
        source.GetBits();
    try
    {
        const size_t n = PixelCount();
        if (source.mBits)
        {
            mBits = NewBits(n);
            std::memcpy(mBits, source.mBits, n * sizeof(uint32_t));
        }
        if (source.mPalette)
        {
            mPalette = new uint32_t[256];
            std::memcpy(mPalette, source.mPalette, 256 * sizeof(uint32_t));
        }
        if (source.mColorIndices)
        {
            mColorIndices = new uint8_t[n];
            std::memcpy(mColorIndices, source.mColorIndices, n);
        }
        // A source whose two forms share one buffer gives a copy whose own new buffer is shared
        // the same way.
        if (source.mNativeAlpha && source.mNativeAlpha == source.mBits)
            mNativeAlpha = mBits;
        else if (source.mNativeAlpha)
        {
            // Palettised native values are one per palette entry, not per pixel.
            const size_t words = source.mPalette ? 256 : n;
            mNativeAlpha = new uint32_t[words];
            std::memcpy(mNativeAlpha, source.mNativeAlpha, words * sizeof(uint32_t));
        }
        // mNativePixels and mOpaqueRows are not copied; they are rebuilt on first use.
        if (source.mNative16)
        {
            mNative16 = new uint16_t[n];
            std::memcpy(mNative16, source.mNative16, n * sizeof(uint16_t));
        }
        if (source.mRLAlpha)
        {
            mRLAlpha = new uint8_t[n];
            std::memcpy(mRLAlpha, source.mRLAlpha, n);
        }
        if (source.mRLAdditive)
        {
            mRLAdditive = new uint8_t[n];
            std::memcpy(mRLAdditive, source.mRLAdditive, n);
        }
        if (source.mRLSame)
        {
            mRLSame = new uint8_t[n];
            std::memcpy(mRLSame, source.mRLSame, n);
        }
        if (source.mKeySpans)
            mKeySpans = new KeySpans(*source.mKeySpans);
        mApp->RegisterImage(this);
    }
    catch (...)
    {
        // Frees whatever was allocated before the throw and hands back the source's temporary
        // bits, so the source ends in its former form.
        FreeAll();
        if (madeBits)
            source.FreeBits();
        throw;
    }
    // Bits made only for the copy are dropped again, leaving the source as it was.
    if (madeBits)
        source.FreeBits();
}

MemoryImage::~MemoryImage()
{
    // Whatever host the image has, its textures go with it.
    if (mTextureData && mTextureData->mOwner)
        mTextureData->mOwner->RemoveImageTextures(this);
    mApp->UnregisterImage(this);
    FreeAll();
}

uint64_t MemoryImage::NextSerial()
{
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough: only the uniqueness of each number matters. Counting starts at 1,
    // so no image gets serial 0.
    return next.fetch_add(1, std::memory_order_relaxed);
}

size_t MemoryImage::CheckedPixelCount(int width, int height)
{
    if (width < 0 || height < 0)
        throw std::bad_alloc();
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The + 1 counts the guard word: 32768 x 32768 is 2^30 pixels, and (2^30 + 1) * 4 bytes
    // exceeds 32 bits, so that size throws.
    if ((pixels + 1) * sizeof(uint32_t) > 0xFFFFFFFFull)
        throw std::bad_alloc();
    return static_cast<size_t>(pixels);
}

uint32_t* MemoryImage::NewBits(size_t pixels)
{
    uint32_t* bits = new uint32_t[pixels + 1];
    bits[pixels] = GUARD_WORD;
    return bits;
}

void MemoryImage::FreeBits()
{
    // Shared with the native form, the buffer stays as that.
    if (mBits != mNativeAlpha)
        delete[] mBits;
    mBits = nullptr;
    // The premultiplied test is redone once new bits exist.
    mBitsPremultiplied = -1;
}

void MemoryImage::FreePalette()
{
    delete[] mColorIndices;
    mColorIndices = nullptr;
    delete[] mPalette;
    mPalette = nullptr;
}

void MemoryImage::FreeNativeAlpha()
{
    // Shared with the 32-bit form, the buffer stays as that.
    if (mNativeAlpha != mBits)
        delete[] mNativeAlpha;
    mNativeAlpha = nullptr;
    // Made from the native values: never outlive them.
    delete[] mNative16;
    mNative16 = nullptr;
    delete[] mNativePixels;
    mNativePixels = nullptr;
    delete[] mOpaqueRows;
    mOpaqueRows = nullptr;
}

void MemoryImage::FreeRunLengths()
{
    delete[] mRLAlpha;
    mRLAlpha = nullptr;
    delete[] mRLAdditive;
    mRLAdditive = nullptr;
    delete[] mRLSame;
    mRLSame = nullptr;
    delete mKeySpans;
    mKeySpans = nullptr;
}

void MemoryImage::FreeAll()
{
    // FreeBits goes first: with a shared buffer it only clears mBits, and FreeNativeAlpha then
    // sees the pointers differ and deletes the buffer once.
    FreeBits();
    FreeNativeAlpha();
    FreeRunLengths();
    FreePalette();
}

const NativeDisplay& MemoryImage::DisplayFormat(NativeDisplay* display)
{
    if (display)
        return *display;
    // The host's display comes next; the static 8888 format serves while the host has none.
    if (NativeDisplay* own = mApp->GetNativeDisplay())
        return *own;
    static const NativeDisplay fallback = NativeDisplay::Format8888();
    return fallback;
}

// ---------------------------------------------------------------------------
// Pixel forms

uint32_t* MemoryImage::GetBits()
{
    if (mBits)
        return mBits;
    const size_t n = PixelCount();
    uint32_t* bits = NewBits(n);
    // Expanding the palette ends the palettised state, so the per-entry native values must go with
    // it.
    if (mPalette && mColorIndices)
    {
        for (size_t i = 0; i < n; ++i)
            bits[i] = mPalette[mColorIndices[i]];
        FreePalette();
        // It was per palette entry.
        FreeNativeAlpha();
    }
    else if (mNativeAlpha)
    {
        // Native pixels are unpremultiplied with the same display format that built them, keeping
        // alpha in the top byte.
        const NativeDisplay& d = DisplayFormat(nullptr);
        for (size_t i = 0; i < n; ++i)
        {
            const uint32_t v = mNativeAlpha[i];
            const uint32_t a = v >> 24;
            const uint32_t r = UnpremultiplyChannel(v, a, d.mRedMask, d.mRedShift, d.mRedBits);
            const uint32_t g =
                UnpremultiplyChannel(v, a, d.mGreenMask, d.mGreenShift, d.mGreenBits);
            const uint32_t b = UnpremultiplyChannel(v, a, d.mBlueMask, d.mBlueShift, d.mBlueBits);
            bits[i] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    else if (!mTextureData || !mApp->ReadImageTextures(this, bits))
        std::memset(bits, 0, n * sizeof(uint32_t));
    mBits = bits;
    return mBits;
}

uint32_t* MemoryImage::GetNativeAlpha(NativeDisplay* display)
{
    if (mNativeAlpha)
        return mNativeAlpha;
    UpdateAlphaFlags();
    const NativeDisplay& d = DisplayFormat(display);
    const uint32_t* source;
    size_t n;
    // Palettised, only the 256 entries are converted; GetNative16 and GetNativePixels spread them
    // over the pixels through the indices.
    if (mPalette && mColorIndices)
    {
        source = mPalette;
        n = 256;
    }
    else
    {
        source = GetBits();
        if (!source)
            return nullptr;
        // Bits that are already their own premultiplied form, on a byte-ARGB display, are shared
        // rather than copied.
        if (IsByteArgb(d) && BitsPremultiplied())
        {
            mNativeAlpha = mBits;
            return mNativeAlpha;
        }
        n = PixelCount();
    }
    uint32_t* native = new uint32_t[n];
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t v = source[i];
        const uint32_t a = v >> 24;
        // Multiplying by alpha + 1 and shifting by 8 stands in for dividing by 255: alpha 255
        // keeps 200 as 200, alpha 0 gives 0, alpha 128 turns 200 into 200 * 129 >> 8 = 100.
        const uint32_t h = a + 1;
        const uint32_t r = (((v >> 16) & 0xFF) * h) >> 8;
        const uint32_t g = (((v >> 8) & 0xFF) * h) >> 8;
        const uint32_t b = ((v & 0xFF) * h) >> 8;
        // Alpha stays in the top byte whatever the display's channel layout.
        native[i] = (a << 24) | NativeChannel(r, d.mRedBits, d.mRedShift, d.mRedMask) |
                    NativeChannel(g, d.mGreenBits, d.mGreenShift, d.mGreenMask) |
                    NativeChannel(b, d.mBlueBits, d.mBlueShift, d.mBlueMask);
    }
    mNativeAlpha = native;
    return mNativeAlpha;
}

bool MemoryImage::BitsPremultiplied()
{
    if (!mBits)
        return false;
    if (mBitsPremultiplied < 0)
        mBitsPremultiplied = AllPremultiplied(mBits, PixelCount()) ? 1 : 0;
    return mBitsPremultiplied == 1;
}

void MemoryImage::SetBitsPremultiplied(bool premultiplied)
{
    // Pixels made later are looked at then.
    if (mBits)
        mBitsPremultiplied = premultiplied ? 1 : 0;
}

uint16_t* MemoryImage::GetNative16(NativeDisplay* display)
{
    if (mNative16)
        return mNative16;
    const uint32_t* native = GetNativeAlpha(display);
    if (!native)
        return nullptr;
    const size_t n = PixelCount();
    uint16_t* low = new uint16_t[n];
    // Palettised native values are per entry, so each pixel's low 16 bits come through its index.
    if (mPalette && mColorIndices)
        for (size_t i = 0; i < n; ++i)
            low[i] = static_cast<uint16_t>(native[mColorIndices[i]]);
    else
        for (size_t i = 0; i < n; ++i)
            low[i] = static_cast<uint16_t>(native[i]);
    mNative16 = low;
    return mNative16;
}

const uint32_t* MemoryImage::GetNativePixels(NativeDisplay* display)
{
    if (mNativePixels)
        return mNativePixels;
    const uint32_t* native = GetNativeAlpha(display);
    // Unpalettised native values are already one per pixel and are returned as they are, leaving
    // mNativePixels null.
    if (!native || !mPalette || !mColorIndices)
        return native;
    const size_t n = PixelCount();
    uint32_t* pixels = new uint32_t[n];
    for (size_t i = 0; i < n; ++i)
        pixels[i] = native[mColorIndices[i]];
    mNativePixels = pixels;
    return mNativePixels;
}

const uint8_t* MemoryImage::GetOpaqueRows(NativeDisplay* display)
{
    if (mOpaqueRows)
        return mOpaqueRows;
    // Palettised native values are per entry, not per row, so there is no answer.
    if (mPalette && mColorIndices)
        return nullptr;
    const uint32_t* native = GetNativeAlpha(display);
    if (!native || mWidth < 1 || mHeight < 1)
        return nullptr;
    const size_t w = size_t(mWidth);
    uint8_t* rows = new uint8_t[size_t(mHeight)];
    for (int y = 0; y < mHeight; ++y)
    {
        // No early way out: the whole row in one pass of wide ands.
        const uint32_t* v = native + size_t(y) * w;
        uint32_t all = 0xFFFFFFFFu;
        for (size_t x = 0; x < w; ++x)
            all &= v[x];
        rows[y] = uint8_t(all >> 24 == 0xFF);
    }
    mOpaqueRows = rows;
    return mOpaqueRows;
}

uint8_t* MemoryImage::BuildRunLengths(int kind, NativeDisplay* display)
{
    const bool palettised = mPalette && mColorIndices;
    const uint32_t* values; // indexed by pixel, or by colour index when palettised
    // Same-value runs need per-pixel 32-bit values, so a palettised image gets none; additive runs
    // read the native colours; alpha runs take any form, since the alpha is the same in each.
    if (kind == RUNS_SAME)
        values = palettised ? nullptr : GetBits();
    else if (kind == RUNS_ADDITIVE)
        values = GetNativeAlpha(display);
    else if (palettised)
        values = mPalette;
    else if (mNativeAlpha)
        values = mNativeAlpha;
    else
        values = GetBits();
    if (!values)
        return nullptr;

    const size_t w = static_cast<size_t>(mWidth);
    const size_t n = PixelCount();
    uint8_t* runs = new uint8_t[n];
    // Each row from its right end: a pixel's count is how many pixels of its
    // class follow it, itself included, up to 255.
    auto build = [&](auto valueAt, auto classOf)
    {
        for (size_t row = 0; row < n; row += w)
        {
            int run = 0;
            // -1 matches no class, so the rightmost pixel of each row starts a run of 1.
            int64_t previous = -1;
            for (size_t x = w; x-- > 0;)
            {
                const size_t i = row + x;
                const int64_t cls = classOf(valueAt(i));
                // Example: classes 1 1 0 from the left give counts 2 1 1; in a run of 300 equal
                // pixels, the leftmost 46 are capped at 255.
                run = cls == previous ? run + 1 : 1;
                previous = cls;
                runs[i] = static_cast<uint8_t>(std::min(run, 255));
            }
        }
    };
    const auto additive = [](uint32_t v) { return int((v & 0xFFFFFF) != 0); };
    // Palettised values are per colour index, so each pixel is read through mColorIndices.
    const auto indexed = [values, this](size_t i) { return values[mColorIndices[i]]; };
    const auto direct = [values](size_t i) { return values[i]; };
    if (kind == RUNS_SAME)
        build(direct, [](uint32_t v) { return int64_t(v); });
    else if (kind == RUNS_ADDITIVE)
    {
        if (palettised)
            build(indexed, additive);
        else
            build(direct, additive);
    }
    else if (palettised)
        build(indexed, AlphaClass);
    else
        build(direct, AlphaClass);
    return runs;
}

uint8_t* MemoryImage::GetRLAlpha()
{
    UpdateAlphaFlags();
    if (!mRLAlpha)
        mRLAlpha = BuildRunLengths(RUNS_ALPHA, nullptr);
    return mRLAlpha;
}

uint8_t* MemoryImage::GetRLSame()
{
    if (!mRLSame)
        mRLSame = BuildRunLengths(RUNS_SAME, nullptr);
    return mRLSame;
}

uint8_t* MemoryImage::GetRLAdditive(NativeDisplay* display)
{
    if (!mRLAdditive)
        mRLAdditive = BuildRunLengths(RUNS_ADDITIVE, display);
    return mRLAdditive;
}

const KeySpans* MemoryImage::GetKeySpans()
{
    // Span positions are uint16_t, so a wider image returns the null mKeySpans.
    if (mKeySpans || mWidth > 0xFFFF)
        return mKeySpans;
    // The alpha is the same in every form.
    const bool palettised = mPalette && mColorIndices;
    const uint32_t* values = palettised ? mPalette : mNativeAlpha ? mNativeAlpha : GetBits();
    if (!values)
        return nullptr;

    auto spans = std::make_unique<KeySpans>();
    const int w = mWidth;
    spans->mRowStart.reserve(size_t(std::max(mHeight, 0)) + 1);
    auto build = [&](auto shown)
    {
        for (int y = 0; y < mHeight; ++y)
        {
            // Each row's start goes in before its spans, plus one final entry after the last row,
            // so row y's spans end where row y + 1's begin.
            spans->mRowStart.push_back(uint32_t(spans->mSpans.size()));
            const size_t row = size_t(y) * size_t(w);
            int x = 0;
            while (x < w)
            {
                // Each span is a maximal stretch of pixels with alpha above 0: alphas 0 255 128 0
                // 255 give spans (1, 2) and (4, 1).
                while (x < w && !shown(row + size_t(x)))
                    ++x;
                const int start = x;
                while (x < w && shown(row + size_t(x)))
                    ++x;
                if (x > start)
                    spans->mSpans.push_back({uint16_t(start), uint16_t(x - start)});
            }
        }
        spans->mRowStart.push_back(uint32_t(spans->mSpans.size()));
    };
    // A value of at least 0x01000000 has alpha 1 or more.
    if (palettised)
        build([values, this](size_t i) { return values[mColorIndices[i]] >= 0x01000000u; });
    else
        build([values](size_t i) { return values[i] >= 0x01000000u; });
    spans->mSpans.shrink_to_fit();
    // Ownership passes to the member; FreeRunLengths deletes it.
    mKeySpans = spans.release();
    return mKeySpans;
}

// ---------------------------------------------------------------------------
// Dropping and rebuilding forms

void MemoryImage::PrepareForDrawing()
{
    NativeDisplay* display = mApp->GetNativeDisplay();
    if (!display || mVolatile || mApp->Is3DActive())
        return;
    UpdateAlphaFlags();
    if (!GetNativeAlpha(display))
        return;
    // A picture with alpha is blended along both: its runs and its spans.
    if (mHasAlpha)
        GetRLAlpha();
    // Keyed spans serve any picture with clear pixels, blended or keyed.
    if (mHasAlpha || mHasTrans)
        GetKeySpans();
}

void MemoryImage::DropBits()
{
    mPurgeBits = true;
    // mPurgeBits stays set even here, so Restore drops the bits later.
    if (mApp->Is3DActive())
    {
        // Textures cannot be read back, so the bits stay: a switch back to
        // the software path then finds every picture as it was.
        return;
    }
    if (!mBits && !mColorIndices)
        return;
    // The native form is built first so the pixels can be rebuilt from it once the bits are gone.
    GetNativeAlpha(mApp->GetNativeDisplay());
    FreeBits();
    // A palettised picture's native values are one per palette entry: its
    // indices are then the only way back to the pixels, textures or not.
    if (mTextureData && !mColorIndices)
        FreePalette();
}

void MemoryImage::DeleteSoftwareData()
{
    // The native copy may be the only form of the pixels, so bits are rebuilt before it is freed.
    if (!mBits && !mColorIndices)
        GetBits();
    FreeNativeAlpha();
    FreeRunLengths();
}

void MemoryImage::DeleteTextures()
{
    mApp->DropImageTextures(this);
}

void MemoryImage::DeleteDerivedData()
{
    DeleteSoftwareData();
    DeleteTextures();
}

void MemoryImage::Restore()
{
    // Palettising first gives DropBits the indices as its way back to the pixels.
    if (mWantsPalette)
        Palletize();
    if (mPurgeBits)
        DropBits();
}

void MemoryImage::MarkBitsChanged()
{
    // The 3D side compares this count to decide on re-uploading.
    ++mBitsChangedCount;
    mAlphaFlagsStale = true;
    mBitsPremultiplied = -1;
    FreeNativeAlpha();
    FreeRunLengths();
}

void MemoryImage::UpdateAlphaFlags()
{
    // Forced flags are never overwritten.
    if (!mAlphaFlagsStale || mForcedAlphaFlags)
        return;
    mHasAlpha = false;
    const uint32_t* values = nullptr;
    size_t n = 0;
    if (mBits)
    {
        values = mBits;
        n = PixelCount();
    }
    else if (mPalette)
    {
        // Every entry counts, used or not.
        values = mPalette;
        n = 256;
    }
    if (values)
    {
        // Once both are found the rest cannot change them.
        bool trans = false, alpha = false;
        for (size_t i = 0; i < n && !(trans && alpha); ++i)
        {
            const uint32_t a = values[i] >> 24;
            trans |= a == 0;
            alpha |= a != 0 && a != 255;
        }
        mHasTrans = trans;
        mHasAlpha = alpha;
    }
    else
        mHasTrans = true;
    mAlphaFlagsStale = false;
}

void MemoryImage::DeleteNativeAlpha()
{
    // As in DeleteSoftwareData, the pixels are rebuilt first; the additive runs go too, being
    // built from the native colours.
    if (!mBits && !mColorIndices)
        GetBits();
    FreeNativeAlpha();
    delete[] mRLAdditive;
    mRLAdditive = nullptr;
}

void MemoryImage::ClearBits()
{
    uint32_t* bits = GetBits();
    if (!bits)
        return;
    std::memset(bits, 0, PixelCount() * sizeof(uint32_t));
    MarkBitsChanged();
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commit)
{
    // Passing the image's own buffer would copy it onto itself.
    if (bits == mBits)
        return;
    const size_t n = CheckedPixelCount(width, height);
    if (width != mWidth || height != mHeight || !mBits)
    {
        // Allocated before FreeBits, so a failed allocation leaves the image intact; an unchanged
        // size reuses the old buffer.
        uint32_t* fresh = NewBits(n);
        FreeBits();
        mBits = fresh;
        mWidth = width;
        mHeight = height;
    }
    FreePalette();
    if (bits)
        std::memcpy(mBits, bits, n * sizeof(uint32_t));
    else
        std::memset(mBits, 0, n * sizeof(uint32_t));
    mBits[n] = GUARD_WORD;
    MarkBitsChanged();
    if (commit)
        UpdateAlphaFlags();
}

void MemoryImage::Allocate(int width, int height)
{
    // Checked before anything is freed, so a bad size throws with the image unchanged.
    CheckedPixelCount(width, height);
    FreeBits();
    // A palette of the old pixels would come back at the next GetBits, with
    // indices for the old size.
    FreePalette();
    // Unknown pixels count as both; MarkBitsChanged marks the flags stale so they are recomputed
    // unless forced.
    mHasTrans = true;
    mHasAlpha = true;
    mWidth = width;
    mHeight = height;
    MarkBitsChanged();
}

void MemoryImage::ForceAlphaFlags(bool hasTrans, bool hasAlpha)
{
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
    mForcedAlphaFlags = true;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mVolatile = isVolatile;
}

bool MemoryImage::Palletize()
{
    UpdateAlphaFlags();
    if (mPalette)
        return true;
    const uint32_t* bits = GetBits();
    if (!bits)
        return false;

    const size_t n = PixelCount();
    std::unique_ptr<uint8_t[]> indices(new uint8_t[n]);
    std::unique_ptr<uint32_t[]> palette(new uint32_t[256]());

    // Exact colours only: each distinct value gets the next palette entry in
    // order of first appearance. The values seen so far are kept sorted for a
    // binary search, with their palette positions alongside.
    uint32_t sorted[256];
    uint8_t position[256];
    int found = 0;
    // Example: pixels A, C, B with A < B < C leave sorted A B C with positions 0 2 1 and palette A
    // C B.
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t v = bits[i];
        int low = 0;
        int high = found - 1;
        int index = -1;
        while (low <= high)
        {
            const int middle = (low + high) / 2;
            if (sorted[middle] == v)
            {
                index = position[middle];
                break;
            }
            if (sorted[middle] < v)
                low = middle + 1;
            else
                high = middle - 1;
        }
        if (index < 0)
        {
            // A 257th colour abandons the attempt: the unique_ptrs free the new arrays, the image
            // keeps its bits, and Restore stops retrying.
            if (found == 256)
            {
                mWantsPalette = false;
                return false;
            }
            // Shifts the tail to insert at low, where the failed search stopped.
            std::memmove(sorted + low + 1, sorted + low, (found - low) * sizeof(uint32_t));
            std::memmove(position + low + 1, position + low, found - low);
            sorted[low] = v;
            position[low] = static_cast<uint8_t>(found);
            palette[found] = v;
            index = found++;
        }
        indices[i] = static_cast<uint8_t>(index);
    }

    mColorIndices = indices.release();
    mPalette = palette.release();
    FreeBits();
    // The native values were per pixel, but a palettised image's are per entry, so they must be
    // rebuilt.
    FreeNativeAlpha();
    mWantsPalette = true;
    return true;
}

} // namespace FrameworkX
