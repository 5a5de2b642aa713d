#pragma once
// Software blitters that write straight into a locked display-format surface:
// 16-bit of any channel masks (5-6-5 and 5-5-5 have their own loops) or 32-bit.
// They read the source's premultiplied native pixels and run-length tables
// wherever they can (a keyed copy, its spans of pixels that are not clear);
// an unkeyed opaque copy into 16 bits reads the source's 16-bit form of them
// instead, half the bytes. The surface image does the locking, the 3D
// dispatch and the discarding of its memory copies around them; these
// functions only see a locked pixel buffer.
//
// Left to the caller (the surface image's dispatching slots):
// - picking the source image (a source that is not a memory image draws
//   nothing) and locking the destination (nothing is drawn when that fails);
// - the Direct3D paths, and the memory-image fallbacks that depend on the
//   destination's own alpha flags (BlitStretched without fast stretch and
//   BlitRotated go to MemoryImage's drawing when the destination has alpha or
//   transparency or the display is in 3D);
// - hardware surface copies: BlitNormal's opaque copy of a source that owns a
//   surface and BlitStretched's hardware stretch run through the callbacks
//   below, which also unlock and relock the destination around the copy;
// - DiscardMemoryCopies after the draw.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_memory_image.h"
#include "graphics/xe_native_display.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace FrameworkX
{

class DDInterface;

// A locked destination in the display's pixel format.
struct SurfaceTarget
{
    void* mBits = nullptr; // first pixel of the first row
    int mPitch = 0;        // bytes between rows (may be negative)
    int mWidth = 0;
    int mHeight = 0;
    int mBitCount = 0; // 16 or 32; anything else draws nothing
    // Channel masks, shifts and widths; native pixels are built for it too.
    NativeDisplay* mFormat = nullptr;
    // Additive clamp tables: 2 * max + 1 entries, entry i = min(i, max), max
    // being the channel's largest value (16-bit drawers use the low 16 bits).
    const int* mRedAddTable = nullptr;
    const int* mGreenAddTable = nullptr;
    const int* mBlueAddTable = nullptr;
    // Channels lie blue below green below red (the display's gDisplayRGBOrder).
    bool mRGBOrder = false;
};

// The display's format, tables and channel order for a locked surface.
SurfaceTarget MakeSurfaceTarget(DDInterface& display, void* bits, int pitch, int width, int height,
                                int bitCount);

// Opaque copy of a source that has a DirectDraw-style surface of its own, done
// by the caller with its hardware blit (keyed when the source has
// transparency). Empty when the source has no surface. When set, BlitNormal
// also never takes its direct (volatile source) path.
using SurfaceCopyFn = std::function<void()>;

// Hardware stretch of a surface source: clipped destination rectangle, source
// rectangle with each edge truncated. Returns false when the source's surface
// cannot be had; the blit then samples in software. Empty when the source is
// not a surface image.
using SurfaceStretchFn = std::function<bool(const Rect& dest, const Rect& src)>;

// The destination rectangle is (x, y, src width, src height); the caller has
// clipped it. Rectangles outside the target or the source draw nothing. All
// four set the source's mDrawn flag.
void BlitNormal(const SurfaceTarget& target, MemoryImage& src, int x, int y, const Rect& srcRect,
                const Color& color, const SurfaceCopyFn& hardwareCopy = {});
void BlitAdditive(const SurfaceTarget& target, MemoryImage& src, int x, int y, const Rect& srcRect,
                  const Color& color);
// Written right to left from x + width - 1; the source is read left to right.
void BlitMirrorNormal(const SurfaceTarget& target, MemoryImage& src, int x, int y,
                      const Rect& srcRect, const Color& color);
void BlitMirrorAdditive(const SurfaceTarget& target, MemoryImage& src, int x, int y,
                        const Rect& srcRect, const Color& color);

// Whether a fast stretch of src in that colour and mode goes to the
// hardware's stretch when the source has a surface.
bool TakesHardwareStretch(MemoryImage& src, const Color& color, int mode);

// Clips the destination itself. Fast stretch samples the nearest pixel (or
// uses the hardware stretch); without it the clipped part is resampled
// smoothly into a temporary image that is then blitted normally or
// additively. Modes other than normal and additive draw nothing.
void BlitStretched(const SurfaceTarget& target, MemoryImage& src, const Rect& dest,
                   const Rect& srcRect, const Rect& clip, const Color& color, int mode,
                   bool fastStretch, const SurfaceStretchFn& hardwareStretch = {});
// The fast stretch (nearest, not the hardware's) drawn over under's pixels,
// kept in the target's format: each row of the clipped part is put down from
// them just before it is drawn over; covered gets that part (empty: nothing
// drawn). False, writing nothing, where the row kernels do not draw it or
// under does not hold the part.
bool BlitStretchedOnto(const SurfaceTarget& target, MemoryImage& src, const Rect& dest,
                       const Rect& srcRect, const Rect& clip, const Color& color, int mode,
                       const PixelsBeneath& under, Rect* covered);
// Always nearest sampling, rows written from their right end leftward.
void BlitStretchedMirror(const SurfaceTarget& target, MemoryImage& src, const Rect& dest,
                         const Rect& srcRect, const Rect& clip, const Color& color, int mode);

// Bilinear rotation about (x + centerX, y + centerY), angle in radians; the
// source rectangle's corner lands at (x, y) at angle 0. Sets mDrawn.
void BlitRotated(const SurfaceTarget& target, MemoryImage& src, float x, float y,
                 const Rect& srcRect, const Rect& clip, const Color& color, int mode, double angle,
                 float centerX, float centerY);

// An opaque picture (under: its native 32-bit values, width x height, its
// corner at (underX, underY)) copied into the clip as the plain blit copies
// it, then src blended over it as BlitRotated draws it at angle 0 in the
// normal mode, tinted by color, in one pass over the pixels. False, drawing
// nothing, where that pass does not apply: a target other than 32 bits of
// byte channels, white, a palettised source, no vector kernels, or a picture
// that does not cover the clip within the target.
bool BlitRotatedOnto(const SurfaceTarget& target, const uint32_t* under, int underWidth,
                     int underHeight, int underX, int underY, MemoryImage& src, float x, float y,
                     const Rect& srcRect, const Rect& clip, const Color& color);

// Pixels made by the caller, written into a 32-bit target of byte channels
// (red, green and blue the bytes 2, 1 and 0), where an opaque pixel's native
// value is the pixel itself: write(bits, pitch) gets dest's first pixel and
// the pixels between rows, and fills dest's rows. False, calling nothing,
// for other targets and for a rectangle not inside the target.
bool WritePixels32(const SurfaceTarget& target, const Rect& dest, const Image::PixelRowsFn& write);

// Rows of pixels looked up in a table, each value twice side by side: entry
// i packs a table row in its low 16 bits and a column in its high 16 bits,
// and row0[2i] and row0[2i + 1] (and row1's, when not null) become
// table[row * stride + column], for i below n. By the widest vectors the
// processor has (surface_blit::UseBaselineVectors).
void LookUpPairs(uint32_t* row0, uint32_t* row1, const uint32_t* entries, int n,
                 const uint32_t* table, size_t stride);

} // namespace FrameworkX
