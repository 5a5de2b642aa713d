#pragma once
// The abstract picture: a size, a grid of equal cels for sprite sheets, an
// optional animation that maps a time to a cel, and the drawing operations
// through which everything is drawn onto an image.

#include "graphics/xe_color.h"
#include "graphics/xe_geometry.h"
#include "graphics/xe_transform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace FrameworkX
{

// Which cel an animated image shows at a time. The time unit is whatever the
// caller counts (the game counts updates).
class ImageAnimation
{
public:
    enum AnimType
    {
        ANIM_NONE = 0,
        ANIM_ONCE = 1,
        ANIM_PINGPONG = 2,
        ANIM_LOOP = 3,
    };

    int mAnimType = ANIM_NONE;
    int mFrameDelay = 1;
    int mFrameCount = 1;
    std::vector<int> mPerFrameDelays;
    std::vector<int> mFrameMap;
    // Length of one pass; Build sets it (the initial value matches one frame
    // of delay 1, so an unbuilt animation never divides by zero).
    int mTotalTime = 1;

    // Grows the per-frame delays with zeros to reach the frame, then sets it.
    void SetFrameDelay(int frame, int delay);
    // Completes the description after its fields were filled; call before use.
    void Build(int count, int beginDelay, int endDelay);
    int CelForTime(int time) const;
};

// Pixels of a rectangle of an image kept in the image's own format (its
// surface's, or its 32-bit bits): pixel (x, y) of the image at mBits +
// (y - mRect.mY) * mPitch + (x - mRect.mX) * mBytes.
struct PixelsBeneath
{
    const uint8_t* mBits = nullptr;
    ptrdiff_t mPitch = 0;
    int mBytes = 0; // per pixel
    Rect mRect;
};

class Image
{
public:
    // Set by every blit that uses this image as its source.
    bool mDrawn = false;
    std::string mFilePath;
    int mWidth = 0;
    int mHeight = 0;
    int mRows = 1;
    int mCols = 1;
    ImageAnimation* mAnimation = nullptr; // owned

    Image() = default;
    // Copies size, cel layout and animation; not the drawn flag or the path.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetCelWidth() const;
    int GetCelHeight() const;
    // Cels are numbered row by row.
    Rect GetCelRect(int cel) const;
    Rect GetCelRect(int column, int row) const;
    int GetAnimCel(int time) const;
    Rect GetAnimCelRect(int time) const;
    // Takes the rows, columns and a copy of the animation of another image.
    void CopyCelLayout(const Image& from);

    // Drawing onto this image. Coordinates are destination pixels, already
    // translated; src is in source pixels. Operations with a clip argument
    // clip themselves, the others get rectangles the caller has clipped.
    // The colour multiplies the source (White leaves it); mode is a DrawMode.
    virtual bool FillPolygon3D(const Point* points, int count, const Rect* clip, const Color& color,
                               int mode, int tx, int ty, bool unused);
    virtual void FillRect(const Rect& rect, const Color& color, int mode);
    // The outline covers width+1 by height+1 pixels.
    virtual void DrawRect(const Rect& rect, const Color& color, int mode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode);
    virtual void DrawLineSmooth(double x1, double y1, double x2, double y2, const Color& color,
                                int mode);
    virtual void FillSpans(const ScanSpan* spans, int count, const Color& color, int mode);
    virtual void FillSpansCoverage(const ScanSpan* spans, int count, const Color& color, int mode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverPitch,
                                   int coverHeight);
    virtual void Blit(Image* image, int x, int y, const Rect& src, const Color& color, int mode);
    virtual void BlitF(Image* image, float x, float y, const Rect& src, const Rect& clip,
                       const Color& color, int mode);
    virtual void BlitRotated(Image* image, float x, float y, const Rect& src, const Rect& clip,
                             const Color& color, int mode, double angle, float centerX,
                             float centerY);
    virtual void BlitStretched(Image* image, const Rect& dest, const Rect& src, const Rect& clip,
                               const Color& color, int mode, bool fastStretch);
    // under, opaque, blitted plainly at (underX, underY) within the clip, then
    // image blended over it as BlitF draws it in the normal mode, in one pass
    // over the pixels; false, drawing nothing, where this image cannot.
    virtual bool BlitFOnto(Image* image, float x, float y, const Rect& src, const Rect& clip,
                           const Color& color, Image* under, int underX, int underY);
    // The fast BlitStretched drawn over under's pixels, each row of the part
    // it reaches put down from them just before it is drawn over, so that
    // those pixels are passed over once: the same pixels as under put down
    // and then the blit. covered gets that part (empty: nothing reached).
    // False, writing nothing, where this image cannot.
    virtual bool BlitStretchedOnto(Image* image, const Rect& dest, const Rect& src,
                                   const Rect& clip, const Color& color, int mode,
                                   const PixelsBeneath& under, Rect* covered);
    virtual void BlitMatrix(Image* image, float x, float y, const Matrix3x3& matrix,
                            const Rect& clip, const Color& color, int mode, const Rect& src,
                            bool linearBlend);
    // Triangles of three vertices each.
    virtual void BlitTriangles(Image* texture, const TriangleVertex (*triangles)[3], int count,
                               const Rect& clip, const Color& color, int mode, float tx, float ty,
                               bool linearBlend);
    // Drawn mirrored left to right.
    virtual void BlitMirror(Image* image, int x, int y, const Rect& src, const Color& color,
                            int mode);
    virtual void BlitStretchedMirror(Image* image, const Rect& dest, const Rect& src,
                                     const Rect& clip, const Color& color, int mode,
                                     bool fastStretch);
    // Opaque pixels 0xFFRRGGBB made by the caller, written straight where
    // this image keeps its pixels in that form (a 32-bit surface of byte
    // channels), as a normal white blit of them would leave them:
    // write(bits, pitch) fills rect, already clipped, from its first pixel,
    // pitch pixels a row. False, calling nothing, where the image keeps its
    // pixels otherwise: the caller then draws a picture of them.
    using PixelRowsFn = std::function<void(uint32_t* bits, ptrdiff_t pitch)>;
    virtual bool WriteOpaquePixels(const Rect& rect, const PixelRowsFn& write);
};

} // namespace FrameworkX
