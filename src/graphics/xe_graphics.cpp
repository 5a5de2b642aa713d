/*
 * Turns drawing calls in local coordinates into operations on a destination Image. Each call adds
 * the float translation, truncates the result to int, clips it against mClip, and hands the
 * clipped rectangle to the Image's fill, line or blit routine. The translation, scale and its
 * origin, clip, colour, draw mode and flags live in the GraphicsState base, so PushState and
 * PopState can save and restore them as one block, and GraphicsStateScope pairs the two calls for
 * a scope. Only image draws apply the scale: when it is not 1 they switch to stretched blits
 * placed by ScaledDest. DrawTransformed picks the cheapest blit that can render a given transform
 * and falls back to a matrix blit.
 */
#include "graphics/xe_graphics.h"

#include "app/core/xe_common.h"
#include "graphics/xe_nine_slice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace FrameworkX
{

namespace
{

// Truncation toward zero; sums far outside the int range saturate instead of
// being undefined.
int TruncToInt(double v)
{
    // Converting NaN or an out-of-range double to int is undefined, so those cases are handled
    // before the cast. For example, 3e9 gives INT_MAX and -2.7 gives -2.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(v);
}

// Rectangle intersection with the rectangle rule (a negative overlap gives
// (0,0,0,0)), computed wide so that coordinates near the int limits do not
// overflow. The result lies inside `clip`, so it fits in int.
Rect Intersect(const Rect& r, const Rect& clip)
{
    // Edges are computed in long long so that x + width cannot overflow. Example: r (5,5,10,10)
    // and clip (0,0,8,20) give left 5, top 5, right 8, bottom 15, so the result is (5,5,3,10).
    const long long left = std::max<long long>(r.mX, clip.mX);
    const long long top = std::max<long long>(r.mY, clip.mY);
    const long long right = std::min(static_cast<long long>(r.mX) + r.mWidth,
                                     static_cast<long long>(clip.mX) + clip.mWidth);
    const long long bottom = std::min(static_cast<long long>(r.mY) + r.mHeight,
                                      static_cast<long long>(clip.mY) + clip.mHeight);
    // An overlap of exactly zero, as with touching edges, keeps its position with a size of 0.
    // Callers therefore test for a width or height below 1 rather than comparing with an empty
    // rectangle.
    if (right - left < 0 || bottom - top < 0)
        return Rect(0, 0, 0, 0);
    return Rect(SaturateToInt(left), SaturateToInt(top), SaturateToInt(right - left),
                SaturateToInt(bottom - top));
}

// Image operations read only source rectangles that lie inside the image.
bool SourceInside(const Image* image, const Rect& src)
{
    // A null image fails the test. A zero-size rectangle on the image's far edge, such as
    // (width,0,0,0), passes.
    return image != nullptr && src.mX >= 0 && src.mY >= 0 && src.mWidth >= 0 && src.mHeight >= 0 &&
           static_cast<long long>(src.mX) + src.mWidth <= image->GetWidth() &&
           static_cast<long long>(src.mY) + src.mHeight <= image->GetHeight();
}

Rect WholeImage(const Image* image)
{
    // The image must not be null; every caller checks this first.
    return Rect(0, 0, image->GetWidth(), image->GetHeight());
}

// The destination of contexts made without one: a 0x0 image that clips
// everything away.
Image& EmptyImage()
{
    // One function-local static, built on first use and shared by all contexts. IsEmptyImage
    // compares against its address.
    static Image empty;
    return empty;
}

// A process-wide hook set by SetIs3DTargetTest. It is read only by the float form of
// DrawTransformed, and null means no target counts as 3D.
Graphics::Is3DTargetTest gIs3DTargetTest = nullptr;

} // namespace

// ---------------------------------------------------------------------------
// State

Graphics::Graphics(Image* image)
{
    // mImage is never null after construction, and the clip starts as the whole destination image.
    mImage = image != nullptr ? image : &EmptyImage();
    mClip = Rect(0, 0, mImage->GetWidth(), mImage->GetHeight());
}

// Only the GraphicsState base is copied; any member outside it is built fresh.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

bool Graphics::IsEmptyImage(const Image* image)
{
    return image == &EmptyImage();
}

Graphics::~Graphics() = default;

// The caller owns the returned object and must delete it.
Graphics* Graphics::Clone() const
{
    return new Graphics(*this);
}

void Graphics::PushState()
{
    // Stores a copy of the whole state block; PopState restores the copies in last-in, first-out
    // order.
    mStateStack.push_back(static_cast<const GraphicsState&>(*this));
}

void Graphics::PopState()
{
    // A pop with nothing saved is ignored.
    if (mStateStack.empty())
        return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::Translate(int dx, int dy)
{
    // An integer translation adds to the float translation. Each draw truncates the sum at the
    // time of the call.
    mTranslateX += static_cast<float>(dx);
    mTranslateY += static_cast<float>(dy);
}

void Graphics::TranslateF(float dx, float dy)
{
    mTranslateX += dx;
    mTranslateY += dy;
}

void Graphics::SetScale(float sx, float sy, float originX, float originY)
{
    mScaleX = sx;
    mScaleY = sy;
    // The origin is fixed in destination coordinates at the current translation, so a later
    // Translate does not move it. Example: with translation (10,20), SetScale(2,2,5,5) puts the
    // origin at (15,25).
    mScaleOriginX = mTranslateX + originX;
    mScaleOriginY = mTranslateY + originY;
}

void Graphics::SetClipRect(int x, int y, int w, int h)
{
    // Replaces the clip instead of narrowing it, but still bounds it by the image. Example: with
    // translation (10,0) on a 100x100 image, SetClipRect(-20,0,50,50) asks for (-10,0,50,50) and
    // gets (0,0,40,50).
    const Rect wanted(TruncToInt(mTranslateX + static_cast<float>(x)),
                      TruncToInt(mTranslateY + static_cast<float>(y)), w, h);
    mClip = Intersect(wanted, WholeImage(mImage));
}

void Graphics::SetClipRect(const Rect& rect)
{
    SetClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::ClipRect(int x, int y, int w, int h)
{
    // Intersects with the current clip, so this call can only shrink it.
    const Rect wanted(TruncToInt(mTranslateX + static_cast<float>(x)),
                      TruncToInt(mTranslateY + static_cast<float>(y)), w, h);
    mClip = Intersect(wanted, mClip);
}

void Graphics::SetIs3DTargetTest(Is3DTargetTest test)
{
    // Affects every context, not just this one.
    gIs3DTargetTest = test;
}

const Color& Graphics::ImageColor() const
{
    // With colourising off, images are drawn with White instead of the current colour.
    return mColorizeImages ? mColor : Color::White;
}

// ---------------------------------------------------------------------------
// Primitives

void Graphics::FillRect(int x, int y, int w, int h)
{
    // A fully transparent colour draws nothing.
    if (mColor.mAlpha == 0)
        return;
    const Rect r(TruncToInt(mTranslateX + static_cast<float>(x)),
                 TruncToInt(mTranslateY + static_cast<float>(y)), w, h);
    // A negative width or height intersects to (0,0,0,0), which is still passed to the image.
    mImage->FillRect(Intersect(r, mClip), mColor, mDrawMode);
}

void Graphics::FillRect(const Rect& rect)
{
    FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::DrawRect(int x, int y, int w, int h)
{
    if (mColor.mAlpha == 0)
        return;
    // The outline covers w+1 by h+1 pixels: DrawRect(0,0,10,5) touches columns 0..10 and rows
    // 0..5.
    const int X = TruncToInt(mTranslateX + static_cast<float>(x));
    const int Y = TruncToInt(mTranslateY + static_cast<float>(y));
    const int outlineW = SaturateToInt(static_cast<long long>(w) + 1);
    const int outlineH = SaturateToInt(static_cast<long long>(h) + 1);
    const Rect outline(X, Y, outlineW, outlineH);
    // When the whole outline lies inside the clip, the image draws it in one call. Otherwise the
    // four edges are drawn as separately clipped fills.
    if (Intersect(outline, mClip) == outline)
    {
        mImage->DrawRect(Rect(X, Y, w, h), mColor, mDrawMode);
        return;
    }
    // These stay in local coordinates because FillRect adds the translation itself.
    const int bottomY = SaturateToInt(static_cast<long long>(y) + h);
    const int rightX = SaturateToInt(static_cast<long long>(x) + w);
    FillRect(x, y, outlineW, 1);
    FillRect(x, bottomY, outlineW, 1);
    // The side edges skip the corner rows already drawn. For (0,0,10,5), they fill rows 1..4 at x
    // 0 and x 10. With h of 0, the height h-1 is -1 and the sides draw nothing.
    FillRect(x, y + 1, 1, h - 1);
    FillRect(rightX, y + 1, 1, h - 1);
}

void Graphics::DrawRect(const Rect& rect)
{
    DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    // Doubles keep the translated endpoints exact while ClipLine moves them in place.
    double ax = x1 + static_cast<double>(mTranslateX);
    double ay = y1 + static_cast<double>(mTranslateY);
    double bx = x2 + static_cast<double>(mTranslateX);
    double by = y2 + static_cast<double>(mTranslateY);
    if (ClipLine(ax, ay, bx, by))
        mImage->DrawLine(ax, ay, bx, by, mColor, mDrawMode);
}

bool Graphics::CoversClip(const Rect& local) const
{
    // Answers true only when the translation is whole-pixel and there is no scale. Example:
    // translation (10,10), local (0,0,50,50) and clip (12,12,20,20) give true.
    const int left = static_cast<int>(mTranslateX);
    const int top = static_cast<int>(mTranslateY);
    if (static_cast<float>(left) != mTranslateX || static_cast<float>(top) != mTranslateY ||
        mScaleX != 1.0f || mScaleY != 1.0f)
        return false;
    const int x = left + local.mX;
    const int y = top + local.mY;
    return mClip.mX >= x && mClip.mY >= y && mClip.mX + mClip.mWidth <= x + local.mWidth &&
           mClip.mY + mClip.mHeight <= y + local.mHeight;
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const
{
    // R and B are exclusive edges, so clipped endpoints land on R-1 or B-1, the last pixel inside.
    const double L = mClip.mX;
    const double R = static_cast<double>(mClip.mX) + mClip.mWidth;
    const double T = mClip.mY;
    const double B = static_cast<double>(mClip.mY) + mClip.mHeight;

    // Ordering by x makes only x1 able to cross the left edge and only x2 the right edge. It also
    // keeps x2-x1 nonzero in each division below. Example: with L 0, the line (-10,0)-(10,20)
    // becomes (0,10).
    if (x1 > x2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (x1 < L)
    {
        if (x2 < L)
            return false;
        y1 += (y2 - y1) / (x2 - x1) * (L - x1);
        x1 = L;
    }
    if (x2 >= R)
    {
        if (x1 >= R)
            return false;
        // Example: with R 100, the line (90,0)-(110,20) has its end moved by -11 to (99,9).
        y2 += (y2 - y1) / (x2 - x1) * ((R - 1) - x2);
        x2 = R - 1;
    }

    // Reordered by y because the x pass may have left the points in either vertical order.
    if (y1 > y2)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    if (y1 < T)
    {
        if (y2 < T)
            return false;
        x1 += (x2 - x1) / (y2 - y1) * (T - y1);
        y1 = T;
    }
    if (y2 >= B)
    {
        if (y1 >= B)
            return false;
        x2 += (x2 - x1) / (y2 - y1) * ((B - 1) - y2);
        y2 = B - 1;
    }
    // True means both endpoints now lie inside the clip.
    return true;
}

// ---------------------------------------------------------------------------
// Images

void Graphics::DrawImage(Image* image, int x, int y)
{
    if (image == nullptr)
        return;
    // The source-rectangle overload applies the scale through a stretched blit.
    if (mScaleX != 1 || mScaleY != 1)
    {
        DrawImage(image, x, y, WholeImage(image));
        return;
    }
    const int X = TruncToInt(mTranslateX + static_cast<float>(x));
    const int Y = TruncToInt(mTranslateY + static_cast<float>(y));
    // How far the clip moved the destination becomes the offset into the source. Example: X -5 and
    // a 20-wide image clipped at x 0 give dest width 15 and source x 5.
    const Rect dest = Intersect(Rect(X, Y, image->GetWidth(), image->GetHeight()), mClip);
    if (dest.mWidth < 1 || dest.mHeight < 1)
        return;
    mImage->Blit(image, dest.mX, dest.mY, Rect(dest.mX - X, dest.mY - Y, dest.mWidth, dest.mHeight),
                 ImageColor(), mDrawMode);
}

// Where the scale puts src drawn at (X, Y).
Rect Graphics::ScaledDest(int X, int Y, const Rect& src) const
{
    // Scales about the origin, flooring the position and rounding the size up. Example: origin 0
    // and scale 1.5 put X 3 at 4, and a width of 10 becomes 15.
    const float left =
        std::floor((static_cast<float>(X) - mScaleOriginX) * mScaleX) + mScaleOriginX;
    const float top = std::floor((static_cast<float>(Y) - mScaleOriginY) * mScaleY) + mScaleOriginY;
    const float w = std::ceil(static_cast<float>(src.mWidth) * mScaleX);
    const float h = std::ceil(static_cast<float>(src.mHeight) * mScaleY);
    return Rect(TruncToInt(left), TruncToInt(top), TruncToInt(w), TruncToInt(h));
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& src)
{
    if (!SourceInside(image, src))
        return;
    const int X = TruncToInt(mTranslateX + static_cast<float>(x));
    const int Y = TruncToInt(mTranslateY + static_cast<float>(y));
    // The stretched blit receives mClip and clips on its own, so no Intersect is done here.
    if (mScaleX != 1 || mScaleY != 1)
    {
        mImage->BlitStretched(image, ScaledDest(X, Y, src), src, mClip, ImageColor(), mDrawMode,
                              mFastStretch);
        return;
    }
    const Rect dest = Intersect(Rect(X, Y, src.mWidth, src.mHeight), mClip);
    if (dest.mWidth < 1 || dest.mHeight < 1)
        return;
    mImage->Blit(image, dest.mX, dest.mY,
                 Rect(src.mX + dest.mX - X, src.mY + dest.mY - Y, dest.mWidth, dest.mHeight),
                 ImageColor(), mDrawMode);
}

bool Graphics::WriteOpaquePixels(int x, int y, int width, int height, const PartWriter& write)
{
    // Works only with no scale, normal mode and a white image colour. False tells the caller to
    // draw some other way.
    if (mScaleX != 1 || mScaleY != 1 || mDrawMode != DRAWMODE_NORMAL ||
        !(ImageColor() == Color::White))
        return false;
    const int X = TruncToInt(mTranslateX + static_cast<float>(x));
    const int Y = TruncToInt(mTranslateY + static_cast<float>(y));
    const Rect dest = Intersect(Rect(X, Y, width, height), mClip);
    // A fully clipped area counts as done, since there is nothing to write.
    if (dest.mWidth < 1 || dest.mHeight < 1)
        return true;
    // part is the visible area relative to the caller's x and y. The writer gets it with the pixel
    // pointer and pitch.
    const Rect part(dest.mX - X, dest.mY - Y, dest.mWidth, dest.mHeight);
    return mImage->WriteOpaquePixels(dest, [&](uint32_t* bits, ptrdiff_t pitch)
                                     { write(bits, pitch, part); });
}

void Graphics::DrawImageFlipped(Image* image, int x, int y, const Rect& src)
{
    if (!SourceInside(image, src))
        return;
    const int X = TruncToInt(mTranslateX + static_cast<float>(x));
    const int Y = TruncToInt(mTranslateY + static_cast<float>(y));
    const Rect dest = Intersect(Rect(X, Y, src.mWidth, src.mHeight), mClip);
    if (dest.mWidth < 1 || dest.mHeight < 1)
        return;
    // What is clipped on the left of the destination comes from the right of
    // the source.
    const Rect part(src.mX + src.mWidth - (dest.mX - X) - dest.mWidth, src.mY + dest.mY - Y,
                    dest.mWidth, dest.mHeight);
    // Example: src (0,0,20,h) drawn at X -5 against a clip starting at 0 gives dest width 15 and
    // part x 0+20-5-15 = 0.
    mImage->BlitMirror(image, dest.mX, dest.mY, part, ImageColor(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* image, const Rect& dest, const Rect& src)
{
    DrawImageStretchedFlipped(image, dest, src, false);
}

void Graphics::DrawImageStretchedFlipped(Image* image, const Rect& dest, const Rect& src,
                                         bool mirror)
{
    if (!SourceInside(image, src))
        return;
    // Only the translation is applied to dest; the context's scale is not.
    const Rect to(TruncToInt(mTranslateX + static_cast<float>(dest.mX)),
                  TruncToInt(mTranslateY + static_cast<float>(dest.mY)), dest.mWidth, dest.mHeight);
    if (mirror)
        mImage->BlitStretchedMirror(image, to, src, mClip, ImageColor(), mDrawMode, mFastStretch);
    else
        mImage->BlitStretched(image, to, src, mClip, ImageColor(), mDrawMode, mFastStretch);
}

void Graphics::DrawImageF(Image* image, float x, float y)
{
    if (image == nullptr)
        return;
    DrawImageF(image, x, y, WholeImage(image));
}

void Graphics::DrawImageF(Image* image, float x, float y, const Rect& src)
{
    if (!SourceInside(image, src))
        return;
    // The float position passes through unrounded, so the blit decides sub-pixel placement.
    mImage->BlitF(image, mTranslateX + x, mTranslateY + y, src, mClip, ImageColor(), mDrawMode);
}

bool Graphics::DrawImageOnto(const PixelsBeneath& under, Image* image, int x, int y, Rect* covered)
{
    *covered = Rect();
    // covered is reset first. False means nothing was drawn: a null image, no scale, or fast
    // stretching off.
    if (image == nullptr || (mScaleX == 1 && mScaleY == 1) || !mFastStretch)
        return false;
    const Rect src = WholeImage(image);
    const int X = TruncToInt(mTranslateX + static_cast<float>(x));
    const int Y = TruncToInt(mTranslateY + static_cast<float>(y));
    return mImage->BlitStretchedOnto(image, ScaledDest(X, Y, src), src, mClip, ImageColor(),
                                     mDrawMode, under, covered);
}

void Graphics::DrawImageFOnto(Image* under, Image* image, float x, float y)
{
    // The combined blit is tried only when every condition holds, and its false result also leads
    // to the fallback.
    if (under && image && mScaleX == 1 && mScaleY == 1 && mDrawMode == DRAWMODE_NORMAL &&
        mImage->BlitFOnto(image, mTranslateX + x, mTranslateY + y, WholeImage(image), mClip,
                          ImageColor(), under, TruncToInt(mTranslateX), TruncToInt(mTranslateY)))
        return;
    const bool colorize = mColorizeImages;
    // The fallback draws under at the translation origin without colourising, restores the flag,
    // then draws image.
    mColorizeImages = false;
    DrawImage(under, 0, 0);
    mColorizeImages = colorize;
    DrawImageF(image, x, y);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                                const Rect* src)
{
    DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), angle,
                      static_cast<float>(centerX), static_cast<float>(centerY), src);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX,
                                 float centerY, const Rect* src)
{
    if (image == nullptr)
        return;
    // A null src means the whole image.
    const Rect part = src != nullptr ? *src : WholeImage(image);
    if (!SourceInside(image, part))
        return;
    mImage->BlitRotated(image, mTranslateX + x, mTranslateY + y, part, mClip, ImageColor(),
                        mDrawMode, angle, centerX, centerY);
}

void Graphics::DrawImageWithMatrix(Image* image, const Matrix3x3& matrix, const Rect& src, float x,
                                   float y)
{
    if (!SourceInside(image, src))
        return;
    mImage->BlitMatrix(image, mTranslateX + x, mTranslateY + y, matrix, mClip, ImageColor(),
                       mDrawMode, src, mLinearBlend);
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform, float x, float y)
{
    if (image == nullptr)
        return;
    DrawTransformed(image, transform, WholeImage(image), x, y, false);
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& transform, const Rect& src,
                                    float x, float y)
{
    DrawTransformed(image, transform, src, x, y, false);
}

void Graphics::DrawImageTransformedF(Image* image, const Transform2D& transform, float x, float y)
{
    if (image == nullptr)
        return;
    DrawTransformed(image, transform, WholeImage(image), x, y, true);
}

void Graphics::DrawImageTransformedF(Image* image, const Transform2D& transform, const Rect& src,
                                     float x, float y)
{
    DrawTransformed(image, transform, src, x, y, true);
}

// A simple transform is drawn without a matrix: rotation only through the
// rotated blit, scale only through the stretched (or mirrored) blit,
// translation only through the plain blit. The 0.5 rounds the integer form to
// the nearest pixel.
void Graphics::DrawTransformed(Image* image, const Transform2D& transform, const Rect& src, float x,
                               float y, bool floatForm)
{
    if (!SourceInside(image, src))
        return;
    const Transform2D& t = transform;
    const float hw = static_cast<float>(src.mWidth) * 0.5f;
    const float hh = static_cast<float>(src.mHeight) * 0.5f;

    // Complex transforms go through the matrix, as do float-form draws onto a target the 3D hook
    // accepts.
    if (t.mComplex || (floatForm && gIs3DTargetTest != nullptr && gIs3DTargetTest(mImage)))
    {
        // GetMatrix composes on demand, so work on a copy of the caller's transform.
        Transform2D composed = t;
        DrawImageWithMatrix(image, composed.GetMatrix(), src, x, y);
        return;
    }

    if (t.mRotated)
    {
        // The rotation centre is measured from the image's top-left. Example: a 40x20 image with
        // no pre offset has centre (20,10), and px is x + mPostX - 20 + 0.5.
        const float cx = hw - t.mPreX;
        const float cy = hh - t.mPreY;
        const float px = x + t.mPostX - cx + 0.5f;
        const float py = y + t.mPostY - cy + 0.5f;
        if (floatForm)
            DrawImageRotatedF(image, px, py, t.mRotation, cx, cy, &src);
        else
            DrawImageRotated(image, TruncToInt(px), TruncToInt(py), t.mRotation, TruncToInt(cx),
                             TruncToInt(cy), &src);
        return;
    }

    if (t.mScaled)
    {
        // An exact horizontal flip uses the unstretched mirror blit.
        if (t.mScaleX == -1 && t.mScaleY == 1)
        {
            DrawImageFlipped(image, TruncToInt(t.mPreX + x + t.mPostX - hw + 0.5f),
                             TruncToInt(t.mPreY + y + t.mPostY - hh + 0.5f), src);
            return;
        }
        // A mirrored x scale other than -1 draws the mirrored, stretched image
        // centred like the other cases.
        const bool mirror = t.mScaleX < 0;
        // sw and sh are half extents, so the destination is centred on (x + mPostX, y + mPostY).
        // Example: a 40x20 image at scale (2,1), drawn at (100,50), gives dest (60,40,80,20).
        const float sw = std::fabs(t.mScaleX) * hw;
        const float sh = t.mScaleY * hh;
        const Rect dest(TruncToInt(t.mPostX + x - sw), TruncToInt(t.mPostY + y - sh),
                        TruncToInt(sw * 2), TruncToInt(sh * 2));
        DrawImageStretchedFlipped(image, dest, src, mirror);
        return;
    }

    // A translation-only transform centres the image on x and y. Example: a 40x20 image at
    // (100,50) gives px 80.5, which truncates to 80.
    const float px = t.mPreX + x + t.mPostX - hw + 0.5f;
    const float py = t.mPreY + y + t.mPostY - hh + 0.5f;
    if (floatForm)
        DrawImageF(image, px, py, src);
    else
        DrawImage(image, TruncToInt(px), TruncToInt(py), src);
}

void Graphics::DrawNineSlice(const Rect& dest, Image* image)
{
    if (image == nullptr)
        return;
    DrawNineSlice(dest, WholeImage(image), image);
}

void Graphics::DrawNineSlice(const Rect& dest, const Rect& src, Image* image)
{
    // An empty source is rejected here because SourceInside accepts zero sizes. Corners are a
    // third of the source: 30x31 gives 10 and 10.
    if (src.mWidth <= 0 || src.mHeight <= 0 || !SourceInside(image, src))
        return;
    DrawNineSlicePieces(*this, image, dest, src, src.mWidth / 3, src.mHeight / 3);
}

// ---------------------------------------------------------------------------

GraphicsStateScope::GraphicsStateScope(Graphics* g) : mGraphics(g)
{
    // The constructor pushes and the destructor pops, so the state is restored at scope exit. A
    // null context makes both no-ops.
    if (mGraphics != nullptr)
        mGraphics->PushState();
}

GraphicsStateScope::~GraphicsStateScope()
{
    if (mGraphics != nullptr)
        mGraphics->PopState();
}

} // namespace FrameworkX
