#pragma once
// The surface image: a memory image that can also keep its pixels in a
// surface of the display's pixel format. Opaque and colour-keyed images, the
// off-screen targets and the screen itself are drawn in their surfaces by the
// software drawers of the display formats; images with alpha stay in their
// memory forms. Once a software draw has written into the surface, the
// surface is the only copy of the pixels: the memory forms are dropped and
// GetBits reads the surface back when asked.

#include "graphics/xe_memory_image.h"
#include "platform/display.h"

namespace FrameworkX
{

class D3DInterface;
class DDInterface;
class ImageRegistryHost;
struct SurfaceTarget;

class DDImage : public MemoryImage
{
public:
    DDInterface* mDisplay;
    // One reference held; null when the image has no surface.
    platform::SurfacePtr mSurface;
    // Handed in by SetSurface (the screen, the cursor areas): never built,
    // replaced or dropped by the image itself.
    bool mExternalSurface = false;
    // The image is to live in a surface (it has had one, or its manifest
    // entry asks for one): Restore and DropBits build it.
    bool mWantsSurface = false;
    int mLockCount = 0;
    // Filled by the outermost LockSurface.
    platform::LockedSurface mLockedDesc;

    // A null display gives an image that never gets a surface. Registers
    // with the host given, else with the selected one.
    explicit DDImage(DDInterface* display, ImageRegistryHost* host = nullptr);
    DDImage(const DDImage&) = delete;
    DDImage& operator=(const DDImage&) = delete;
    ~DDImage() override;

    // The image is the display's draw surface while it is drawn in 3D: its
    // drawing goes through the display's 3D device.
    bool Is3DTarget() const;
    // The same for any image; false for images that are not surface images.
    static bool Is3DTarget(const Image* image);

    // The surface, built when missing; null when none can be had.
    platform::Surface* GetSurface();
    // Makes the surface from the 32-bit pixels, choosing a colour key for
    // transparent pixels. False (no surface) for images with alpha, when the
    // display cannot make the surface, or when no key value is left free.
    bool BuildSurface();
    // Drops the surface, reading it back first when no other copy is left.
    void DeleteDDSurface();
    // Frees every memory form: bits, palette, native and run-length data.
    void DiscardMemoryCopies();

    // Nested: only the outermost call locks the surface. False when the
    // surface cannot be had or locked (the count is then unchanged).
    bool LockSurface();
    bool UnlockSurface();
    // Adopts a surface made elsewhere; the image takes its size.
    void SetSurface(const platform::SurfacePtr& surface);

    // On the 3D target only (false elsewhere).
    bool FillPolygon3D(const Point* points, int count, const Rect* clip, const Color& color,
                       int mode, int tx, int ty, bool unused) override;
    void FillRect(const Rect& rect, const Color& color, int mode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                  int mode) override;
    // Slanted lines on a surface go through the smooth drawers below; both
    // modes draw there.
    void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                        int mode) override;
    void Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode) override;
    void BlitF(Image* image, float x, float y, const Rect& src, const Rect& clip,
               const Color& color, int mode) override;
    void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                     const Color& color, int mode, double angle, float centerX,
                     float centerY) override;
    void BlitStretched(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                       const Color& color, int mode, bool fastStretch) override;
    bool BlitFOnto(Image* image, float x, float y, const Rect& src, const Rect& clip,
                   const Color& color, Image* under, int underX, int underY) override;
    bool BlitStretchedOnto(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                           const Color& color, int mode, const PixelsBeneath& under,
                           Rect* covered) override;
    void BlitMatrix(Image* image, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                    const Color& color, int mode, const Rect& src, bool linearBlend) override;
    void BlitTriangles(Image* texture, const TriangleVertex (*triangles)[3], int count,
                       const Rect& clip, const Color& color, int mode, float tx, float ty,
                       bool linearBlend) override;
    void BlitMirror(Image* image, int x, int y, const Rect& src, const Color& color,
                    int mode) override;
    void BlitStretchedMirror(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                             const Color& color, int mode, bool fastStretch) override;
    // Into the surface, when it is 32-bit of byte channels and the image has
    // no alpha or transparency (as Blit draws there); not in 3D.
    bool WriteOpaquePixels(const Rect& rect, const PixelRowsFn& write) override;

    void DropBits() override;
    void DeleteDerivedData() override;
    void Restore() override;
    void MarkBitsChanged() override;
    void UpdateAlphaFlags() override;
    void DeleteNativeAlpha() override;
    // Keeps the alpha flags as they are, so a forced opaque image stays
    // eligible for a surface.
    void Allocate(int width, int height) override;
    // With a surface: its pixels as opaque 0xFFRRGGBB, or null when it cannot
    // be locked.
    uint32_t* GetBits() override;
    // The surface's pixels as GetBits gives them, written into out (width x
    // height of them) and kept nowhere else, so a caller can read a frame
    // straight into a buffer of its own. False, out untouched, when the
    // surface cannot be read.
    bool ReadSurfaceBits(uint32_t* out);
    bool Palletize() override;

    // Every surface here lives in system memory, so a request for video
    // memory is refused; nothing changes either way. True when the image's
    // surfaces are where asked.
    bool SetVideoMemory(bool videoMemory);
    // Makes the surface again with the caller's colour (red, green and blue)
    // as the key of the transparent pixels instead of a searched one. False,
    // leaving no surface and the pixels in memory, where BuildSurface would
    // fail, for an adopted surface, and when an opaque pixel packs to the
    // key's value (it would turn transparent). A surface built later by
    // BuildSurface searches its key again.
    bool CreateSurfaceWithKey(const Color& key);

    // The software drawers into the locked surface. Each locks and unlocks
    // around its work and returns false when the surface could not be
    // locked; the memory copies are left to the caller.
    bool FillRectNormal(const Rect& rect, const Color& color);
    bool FillRectAdditive(const Rect& rect, const Color& color);
    bool DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color);
    bool DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    // Anti-aliased: the memory image's walk, each pixel given the colour
    // with its alpha scaled by the pixel's coverage, blended or added.
    bool DrawLineSmoothNormal(double x1, double y1, double x2, double y2, const Color& color);
    bool DrawLineSmoothAdditive(double x1, double y1, double x2, double y2, const Color& color);
    bool BlitNormal(Image* image, int x, int y, const Rect& src, const Color& color);
    bool BlitAdditive(Image* image, int x, int y, const Rect& src, const Color& color);
    bool BlitMirrorNormal(Image* image, int x, int y, const Rect& src, const Color& color);
    bool BlitMirrorAdditive(Image* image, int x, int y, const Rect& src, const Color& color);

private:
    bool Is3DOn() const;
    D3DInterface* D3D() const;
    // One of the display's cursor-area images.
    bool IsCursorAreaImage() const;
    // Locks and describes the surface for the drawers; false when it cannot.
    bool BeginSurfaceDraw(SurfaceTarget& target);
    // Copies a surface image's surface into this one with the surface blit,
    // unlocking this surface around the copy.
    bool HardwareBlit(DDImage* source, const Rect& dest, const Rect& src);
    // BuildSurface with the key given (0xRRGGBB) or, when null, searched.
    bool MakeSurface(const uint32_t* wantedKey);
    // Writes the 32-bit pixels into a locked surface; key is set to the
    // colour key when one is needed. False when no key value is free, or
    // when an opaque pixel takes the wanted one.
    bool FillSurface(const platform::LockedSurface& locked, const uint32_t* wantedKey, bool& keyed,
                     uint32_t& key);
    // An adopted surface cannot be dropped: changed bits are written into it.
    void WriteBitsToExternalSurface();
    // Runs a software drawer on the locked surface; false when it cannot be
    // locked.
    template <typename Draw> bool DrawInSurface(Draw draw);
    // The same for a blit from a memory image; false for any other source.
    template <typename Draw> bool BlitInSurface(Image* image, Draw draw);
    // Runs the normal or additive drawer for the mode, then drops the memory
    // copies unless the surface could not be locked.
    template <typename Normal, typename Additive>
    void DrawInSurfaceByMode(int mode, Normal normal, Additive additive);
    // Draws into the locked surface through the software rasteriser; false
    // when there is no surface the rasteriser can draw into.
    template <typename Draw> bool RasterizeIntoSurface(const Rect& clip, Draw draw);
};

} // namespace FrameworkX
