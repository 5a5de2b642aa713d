/*
 * Cel geometry and animation timing for images, and the drawing operations an image kind inherits
 * when it does not draw. Cel rectangles come from a grid whose row and column counts are forced to
 * at least one. GetAnimCel asks the owned ImageAnimation for a cel, and that animation must be
 * Built before CelForTime. The base FillRect and blits do nothing, while FillPolygon3D,
 * WriteOpaquePixels and the Onto forms return false so that callers draw another way. DrawRect and
 * FillSpans are made of FillRect calls, so a kind that overrides FillRect gets both.
 */
#include "graphics/xe_image.h"

#include "app/core/xe_common.h"

#include <algorithm>
#include <climits>

namespace FrameworkX
{

namespace
{

// Cel counts come from manifest text; a grid below one cel would divide by zero.
int AtLeastOne(int n)
{
    return n < 1 ? 1 : n;
}

} // namespace

// ---------------------------------------------------------------------------
// ImageAnimation

void ImageAnimation::SetFrameDelay(int frame, int delay)
{
    // Negative frames are ignored; gaps opened by growing are zeros, which Build replaces with
    // mFrameDelay.
    if (frame < 0)
        return;
    if (mPerFrameDelays.size() < static_cast<size_t>(frame) + 1)
        mPerFrameDelays.resize(static_cast<size_t>(frame) + 1, 0);
    mPerFrameDelays[frame] = delay;
}

void ImageAnimation::Build(int count, int beginDelay, int endDelay)
{
    // A non-positive count means one frame, and a non-positive delay becomes 1, so timing never
    // divides by zero.
    mFrameCount = count > 0 ? count : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    // Ping-pong runs forward then back without repeating the ends: 4 frames give the map
    // 0,1,2,3,2,1, six steps.
    if (mAnimType == ANIM_PINGPONG && count > 1)
    {
        mFrameMap.clear();
        for (int i = 0; i < count; ++i)
            mFrameMap.push_back(i);
        for (int i = count - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mFrameCount = static_cast<int>(mFrameMap.size());

    // The begin and end delays override the first and last step of the sequence.
    if (beginDelay > 0)
        SetFrameDelay(0, beginDelay);
    if (endDelay > 0)
        SetFrameDelay(mFrameCount - 1, endDelay);

    // Delays are padded or cut to the step count and empty ones take the default: delay 5, three
    // steps and end delay 20 give 5,5,20, a total of 30.
    if (!mPerFrameDelays.empty())
    {
        mPerFrameDelays.resize(mFrameCount, 0);
        long long total = 0;
        for (int& d : mPerFrameDelays)
        {
            if (d <= 0)
                d = mFrameDelay;
            total += d;
        }
        mTotalTime = SaturateToInt(total);
    }
    else
        mTotalTime = SaturateToInt(static_cast<long long>(mFrameCount) * mFrameDelay);
}

int ImageAnimation::CelForTime(int time) const
{
    const int total = mTotalTime > 0 ? mTotalTime : 1;
    const int count = mFrameCount > 0 ? mFrameCount : 1;
    // A one-shot animation past its end holds the last step.
    if (mAnimType == ANIM_ONCE && time >= total)
        return mFrameMap.empty() ? count - 1 : mFrameMap.back();

    // A negative time wraps like any other, so the index is never negative.
    int t = time % total;
    // With total 30, time -3 gives t 27.
    if (t < 0)
        t += total;

    int index;
    // Delays are subtracted in turn until t goes negative: with 5,5,20 and t 12 the rest goes 7,
    // 2, -18, so step 2; if the delays run out the last step is kept.
    if (!mPerFrameDelays.empty())
    {
        index = count - 1;
        const int frames = std::min(count, static_cast<int>(mPerFrameDelays.size()));
        for (int i = 0; i < frames; ++i)
        {
            t -= mPerFrameDelays[i];
            if (t < 0)
            {
                index = i;
                break;
            }
        }
    }
    else
        index = (t / (mFrameDelay > 0 ? mFrameDelay : 1)) % count;

    // A step is mapped to its cel when the map covers it, else the step is the cel.
    if (index < static_cast<int>(mFrameMap.size()))
        return mFrameMap[index];
    return index;
}

// ---------------------------------------------------------------------------
// Image

Image::Image(const Image& other)
    : mWidth(other.mWidth), mHeight(other.mHeight), mRows(AtLeastOne(other.mRows)),
      mCols(AtLeastOne(other.mCols)),
      mAnimation(other.mAnimation ? new ImageAnimation(*other.mAnimation) : nullptr)
{
}

Image::~Image()
{
    delete mAnimation;
}

int Image::GetCelWidth() const
{
    // Integer division: a 100-pixel-wide image in 3 columns has cels 33 wide, and the last pixel
    // column belongs to none.
    return mWidth / AtLeastOne(mCols);
}

int Image::GetCelHeight() const
{
    return mHeight / AtLeastOne(mRows);
}

Rect Image::GetCelRect(int cel) const
{
    // Cels go row by row: cel 5 of 3 columns of 32 by 32 is column 2, row 1, at (64, 32).
    const int cols = AtLeastOne(mCols);
    const int w = GetCelWidth();
    const int h = GetCelHeight();
    // A cel far outside the grid (a bad frame map) lies outside the image,
    // where drawing refuses it; it must not wrap around into it.
    return Rect(SaturateToInt(static_cast<long long>(w) * (cel % cols)),
                SaturateToInt(static_cast<long long>(h) * (cel / cols)), w, h);
}

Rect Image::GetCelRect(int column, int row) const
{
    const int w = GetCelWidth();
    const int h = GetCelHeight();
    // Neither index wraps, so a column past the grid gives a rectangle beside the image.
    return Rect(SaturateToInt(static_cast<long long>(column) * w),
                SaturateToInt(static_cast<long long>(row) * h), w, h);
}

int Image::GetAnimCel(int time) const
{
    return mAnimation ? mAnimation->CelForTime(time) : 0;
}

Rect Image::GetAnimCelRect(int time) const
{
    return GetCelRect(GetAnimCel(time));
}

void Image::CopyCelLayout(const Image& from)
{
    if (&from == this)
        return;
    mRows = AtLeastOne(from.mRows);
    mCols = AtLeastOne(from.mCols);
    // The copy is made before the old animation is deleted, and the image owns the result.
    ImageAnimation* copy = from.mAnimation ? new ImageAnimation(*from.mAnimation) : nullptr;
    delete mAnimation;
    mAnimation = copy;
}

// ---------------------------------------------------------------------------
// Drawing: what an image kind that does not draw does.

bool Image::FillPolygon3D(const Point*, int, const Rect*, const Color&, int, int, int, bool)
{
    return false;
}

void Image::FillRect(const Rect&, const Color&, int) {}

void Image::DrawRect(const Rect& rect, const Color& color, int mode)
{
    // Top and bottom rows span width+1 pixels and the sides fill the height-1 rows between, so
    // (0,0,4,3) covers 5 by 4 pixels, none drawn twice.
    FillRect(Rect(rect.mX, rect.mY, rect.mWidth + 1, 1), color, mode);
    FillRect(Rect(rect.mX, rect.mY + rect.mHeight, rect.mWidth + 1, 1), color, mode);
    FillRect(Rect(rect.mX, rect.mY + 1, 1, rect.mHeight - 1), color, mode);
    FillRect(Rect(rect.mX + rect.mWidth, rect.mY + 1, 1, rect.mHeight - 1), color, mode);
}

void Image::ClearRect(const Rect&) {}

void Image::DrawLine(double, double, double, double, const Color&, int) {}

void Image::DrawLineSmooth(double, double, double, double, const Color&, int) {}

void Image::FillSpans(const ScanSpan* spans, int count, const Color& color, int mode)
{
    // Each span becomes a one-pixel-tall FillRect, so a kind that only fills rectangles still
    // fills spans.
    for (int i = 0; i < count; ++i)
        FillRect(Rect(spans[i].x, spans[i].y, spans[i].width, 1), color, mode);
}

void Image::FillSpansCoverage(const ScanSpan*, int, const Color&, int, const uint8_t*, int, int,
                              int, int)
{
}

void Image::Blit(Image*, int, int, const Rect&, const Color&, int) {}

bool Image::WriteOpaquePixels(const Rect&, const PixelRowsFn&)
{
    return false;
}

void Image::BlitF(Image*, float, float, const Rect&, const Rect&, const Color&, int) {}

void Image::BlitRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double,
                        float, float)
{
}

bool Image::BlitFOnto(Image*, float, float, const Rect&, const Rect&, const Color&, Image*, int,
                      int)
{
    return false;
}

void Image::BlitStretched(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) {}

bool Image::BlitStretchedOnto(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                              const PixelsBeneath&, Rect*)
{
    return false;
}

void Image::BlitMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int,
                       const Rect&, bool)
{
}

void Image::BlitTriangles(Image*, const TriangleVertex (*)[3], int, const Rect&, const Color&, int,
                          float, float, bool)
{
}

void Image::BlitMirror(Image*, int, int, const Rect&, const Color&, int) {}

void Image::BlitStretchedMirror(Image*, const Rect&, const Rect&, const Rect&, const Color&, int,
                                bool)
{
}

} // namespace FrameworkX
