#pragma once
// The software image: pixels in memory in one or more interchangeable forms.
// 32-bit ARGB is the main form; a 256-colour palette with one index per pixel
// can stand in for it; a premultiplied copy in the display's format (and its
// low 16 bits per pixel, for opaque copies into 16-bit displays), two
// run-length tables and the spans of the keyed copies are derived on first
// use and dropped when the pixels change. Every memory image is listed in its
// host's image registry from construction to destruction.
//
// Where the 32-bit pixels already are the premultiplied copy (every pixel
// opaque or black, on a display whose channels are the bytes of 0xAARRGGBB:
// backgrounds, opaque and cleanly keyed sprites, shadows), the native form is
// the 32-bit buffer itself and no copy is made: mNativeAlpha == mBits. Either
// form then lets go of the shared buffer without freeing it while the other
// still holds it.

#include "graphics/xe_image.h"
#include "graphics/xe_native_display.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FrameworkX
{

class ImageRegistryHost;
class TexturePieceSet;
struct AdditiveSource;

// Where the pixels of each row that are not clear (alpha above 0) lie: the
// keyed copies copy these spans and never read the clear pixels. 4 bytes a
// row and 4 a span; a keyed sprite has one or two spans a row, and no image
// more than one span for every two pixels (2 bytes a pixel).
struct KeySpans
{
    struct Span
    {
        uint16_t mX;     // first pixel
        uint16_t mCount; // pixels, at least 1
    };
    // Row y's spans, left to right: mSpans[mRowStart[y]] up to, not
    // including, mSpans[mRowStart[y + 1]].
    std::vector<uint32_t> mRowStart;
    std::vector<Span> mSpans;

    size_t Bytes() const
    {
        return mRowStart.size() * sizeof(uint32_t) + mSpans.size() * sizeof(Span);
    }
};

class MemoryImage : public Image
{
public:
    // Written after the last pixel of every 32-bit buffer; never read.
    static constexpr uint32_t GUARD_WORD = 0x4BEEFADE;

    // 0xAARRGGBB pixels, row by row, then the guard word.
    uint32_t* mBits = nullptr;
    // Counts MarkBitsChanged calls; the 3D side re-uploads when it moves.
    int mBitsChangedCount = 0;
    // Unique to this image in the process, copies included: unlike its
    // address, never taken again by an image made after it is gone.
    const uint64_t mSerial = NextSerial();
    // Created, owned and released by the 3D side; never copied.
    TexturePieceSet* mTextureData = nullptr;
    // Texture options of the resource manifest: 1 min-subdivide, 4 A4R4G4B4,
    // 8 A8R8G8B8 allowed.
    int mTextureFlags = 0;
    uint32_t* mPalette = nullptr; // 256 ARGB entries
    uint8_t* mColorIndices = nullptr;
    // The two alpha flags were set by ForceAlphaFlags and are never recomputed.
    bool mForcedAlphaFlags = false;
    bool mHasTrans = false; // some pixel has alpha 0
    bool mHasAlpha = false; // some pixel has alpha 1..254
    bool mVolatile = false;
    // The 32-bit form is dropped whenever another form can stand in.
    bool mPurgeBits = false;
    // Palettise when restored: again, or for the first time when a surface
    // held the pixels as the palette was asked for.
    bool mWantsPalette = false;
    // Premultiplied display-format pixels; per palette entry when palettised.
    uint32_t* mNativeAlpha = nullptr;
    // The low 16 bits of the native pixels, one per pixel also when
    // palettised; made from and dropped with mNativeAlpha.
    uint16_t* mNative16 = nullptr;
    // Palettised only: the native values laid out per pixel, read through
    // the palette once; made from and dropped with mNativeAlpha.
    uint32_t* mNativePixels = nullptr;
    // GetOpaqueRows' answer; made from and dropped with mNativeAlpha.
    uint8_t* mOpaqueRows = nullptr;
    uint8_t* mRLAlpha = nullptr;
    uint8_t* mRLAdditive = nullptr;
    // Made and dropped with mRLAlpha, which depends on the same pixels.
    uint8_t* mRLSame = nullptr;
    // Made and dropped with mRLAlpha, which depends on the same alpha.
    KeySpans* mKeySpans = nullptr;
    // mBitsChangedCount at the last draw of these pixels by a tint that
    // needs no runs; drawn so again unchanged, the runs are worth making.
    int mTintedChange = -1;
    // mBitsChangedCount at the last tinted stretch of these pixels without
    // mOpaqueRows; stretched so again unchanged, those are worth making.
    int mShrunkTintChange = -1;
    // Starts stale: an image with no pixels yet reads as transparent.
    bool mAlphaFlagsStale = true;
    // Whether the 32-bit pixels are their own premultiplied form: -1 not
    // looked at since they last changed, 0 no, 1 yes.
    int mBitsPremultiplied = -1;
    ImageRegistryHost* mApp = nullptr;

    // Registers with the selected host, or with the one given.
    MemoryImage();
    explicit MemoryImage(ImageRegistryHost* app);
    // A deep copy with its own registration; the texture data is not copied.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Software drawing on the 32-bit pixels; a slot that draws ends with
    // MarkBitsChanged. Rectangles are kept inside the image whatever the
    // caller passes; a source that is not a memory image, or a source
    // rectangle reaching outside its image, draws nothing.
    void FillRect(const Rect& rect, const Color& color, int mode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  int mode) override;
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        int mode) override;
    void FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, int mode,
                           const uint8_t* coverage, int coverX, int coverY, int coverPitch,
                           int coverHeight) override;
    void Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode) override;
    void BlitF(Image* image, float x, float y, const Rect& src, const Rect& clip,
               const Color& color, int mode) override;
    void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                     const Color& color, int mode, double angle, float centerX,
                     float centerY) override;
    void BlitStretched(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                       const Color& color, int mode, bool fastStretch) override;
    void BlitMatrix(Image* image, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                    const Color& color, int mode, const Rect& src, bool linearBlend) override;
    void BlitTriangles(Image* texture, const TriangleVertex (*triangles)[3], int count,
                       const Rect& clip, const Color& color, int mode, float tx, float ty,
                       bool linearBlend) override;

    // The display's premultiplied pixels, built once (null display: the
    // host's display); the 32-bit pixels themselves where they already are
    // that form.
    virtual uint32_t* GetNativeAlpha(NativeDisplay* display);
    // Every 32-bit pixel is opaque or black, so premultiplying leaves the
    // pixels as they are. Looked at once after each change; false without
    // 32-bit pixels (a palettised image is not unpacked to answer).
    bool BitsPremultiplied();
    // For a writer that knows the answer without a pass over the pixels
    // (a frame made of another image's pixels); call after MarkBitsChanged,
    // and only with true when it holds for every pixel.
    void SetBitsPremultiplied(bool premultiplied);
    // The low 16 bits of those values, one per pixel, built once: the rows
    // that an opaque copy into a 16-bit display writes, and the opaque runs
    // of a white blend onto 5-6-5, read at half the bytes of the native
    // values.
    uint16_t* GetNative16(NativeDisplay* display);
    // The native values one per pixel: GetNativeAlpha's own, or, palettised,
    // its entries laid out as the pixels (built once, 4 bytes a pixel), the
    // form the vector blends read.
    const uint32_t* GetNativePixels(NativeDisplay* display);
    // One byte per row, 1 where every native value of the row is opaque
    // (alpha 255), built once from GetNativeAlpha's values; null when
    // palettised or without pixels.
    const uint8_t* GetOpaqueRows(NativeDisplay* display);
    // Whether the pixels are as they were when `mark` (one of the marks
    // above) was last set, and sets it: a form derived for a draw is worth
    // a scan only for pixels drawn so again unchanged, not for pixels that
    // change every frame.
    bool SeenUnchanged(int& mark)
    {
        const bool unchanged = mark == mBitsChangedCount;
        mark = mBitsChangedCount;
        return unchanged;
    }
    // One byte per pixel: how many pixels from it to the end of its run of
    // the same alpha class (0, 255, other) in the row, itself included, at
    // most 255. Null when the image has no pixels to read.
    virtual uint8_t* GetRLAlpha();
    // The same over black / non-black native colour.
    virtual uint8_t* GetRLAdditive(NativeDisplay* display);
    // The same over equal 32-bit pixels (GetBits' values); null when
    // palettised or without pixels.
    uint8_t* GetRLSame();
    // Built once. Null when the image has no pixels to read or is wider than
    // the spans can say (65535 pixels).
    const KeySpans* GetKeySpans();
    // Builds now what the first plain draw onto the host's display would
    // (the native pixels, then the alpha runs or the keyed spans), so that
    // a loading thread spends the time instead of a frame. Nothing under 3D,
    // before the display exists or for a volatile image.
    void PrepareForDrawing();
    virtual void DropBits();
    virtual void DeleteSoftwareData();
    virtual void DeleteTextures();
    virtual void DeleteDerivedData();
    // After a screen-mode change: palettise and purge again as wished.
    virtual void Restore();
    // Call after writing pixels: invalidates every derived form.
    virtual void MarkBitsChanged();
    // Recomputes mHasTrans and mHasAlpha when stale and not forced.
    virtual void UpdateAlphaFlags();
    virtual void DeleteNativeAlpha();
    virtual void ClearBits();
    // Copies width x height pixels; commit also recomputes the alpha flags.
    virtual void SetBits(const uint32_t* bits, int width, int height, bool commit);
    // Sizes the image; its pixels read as zero at the next GetBits.
    virtual void Allocate(int width, int height);
    // The 32-bit pixels, rebuilt from another form when absent.
    virtual uint32_t* GetBits();
    virtual void ForceAlphaFlags(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    // Exact 256-colour palette; false (image unchanged) with more colours.
    virtual bool Palletize();

    // Pixels of a width x height image, checked so that its largest buffer
    // (the 32-bit one with its guard word) has a byte size that fits in 32
    // bits; throws std::bad_alloc otherwise.
    static size_t CheckedPixelCount(int width, int height);

private:
    static uint64_t NextSerial();

protected:
    // The matrix and triangle draws into pixels in one of the rasteriser's
    // formats (format code, row pitch in bytes); area is already inside them.
    // The matrix draw adds the texture where additive is given (see
    // RasterizeTriangleStrip).
    static void RasterizeMatrix(const Rect& area, void* bits, int pitch, int format,
                                MemoryImage* texture, float x, float y, const Matrix3x3& matrix,
                                const Color& color, const Rect& src, bool linearBlend,
                                const AdditiveSource* additive = nullptr);
    static void RasterizeTriangles(const Rect& area, void* bits, int pitch, int format,
                                   MemoryImage* texture, const TriangleVertex (*triangles)[3],
                                   int count, const Color& color, float tx, float ty,
                                   bool linearBlend);

    size_t PixelCount() const { return CheckedPixelCount(mWidth, mHeight); }
    void FreeBits();
    void FreePalette();
    void FreeNativeAlpha();
    void FreeRunLengths();

private:
    uint32_t* NewBits(size_t pixels);
    const NativeDisplay& DisplayFormat(NativeDisplay* display);
    uint8_t* BuildRunLengths(int kind, NativeDisplay* display);
    void FreeAll();
};

} // namespace FrameworkX
