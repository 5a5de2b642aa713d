// Stretched (nearest or smooth) and rotated (bilinear) surface blits, in 16.16
// fixed point. The loops are generated per pixel size, operation and source
// form like the plain blits. The nearest stretch gathers each source row it
// draws through its column table and blends it by vector row kernels where
// the target has them (byte channels or 5-6-5, every operation), to the
// loops' pixels. A rotated blit that steps one source pixel a
// destination pixel (an image placed at a fraction of a pixel, as the
// sub-pixel blit draws) has one set of weights a row and blends two source
// rows by vector kernels instead, to the same pixels. At other angles the
// rows' neighbours are gathered and then weighed by vector kernels too.

#include "graphics/xe_surface_blit.h"

#include "graphics/xe_surface_blit_ops.h"

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace FrameworkX
{

using namespace surface_blit;

namespace
{

// Destination rectangle cut to the clip and to the surface.
Rect ClipToTarget(const Rect& r, const Rect& clip, const SurfaceTarget& t)
{
    const Rect c = r.Intersection(clip);
    const int64_t x0 = std::max<int64_t>(c.mX, 0);
    const int64_t y0 = std::max<int64_t>(c.mY, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(c.mX) + c.mWidth, t.mWidth);
    const int64_t y1 = std::min<int64_t>(int64_t(c.mY) + c.mHeight, t.mHeight);
    if (x1 <= x0 || y1 <= y0)
        return Rect(0, 0, 0, 0);
    return Rect(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

// 16.16 value of v, saturated far outside any image.
int64_t ToFixed(double v)
{
    const double f = v * 65536.0;
    if (!(f < 4e15))
        return f != f ? 0 : int64_t(4e15);
    if (f <= -4e15)
        return -int64_t(4e15);
    return static_cast<int64_t>(f);
}

// x >> s that tolerates shifts of 32 and more (a channel of no bits) and
// negative ones.
inline uint32_t ShiftDown(uint32_t x, int s)
{
    if (s >= 32)
        return 0;
    if (s < 0)
        return s <= -32 ? 0 : x << -s;
    return x >> s;
}

inline uint32_t ShiftUp(uint32_t x, int s)
{
    return s >= 32 || s < 0 ? 0 : x << s;
}

const uint8_t* PaletteIndices(const MemoryImage& src)
{
    return src.mPalette && src.mColorIndices ? src.mColorIndices : nullptr;
}

// ---------------------------------------------------------------------------
// Nearest-neighbour stretch

enum class StretchOp
{
    kWhite,
    kTint,
    kAdd,
    kAddTint
};

template <StretchOp K> inline uint32_t StretchPixel(const Context& c, uint32_t d, uint32_t n)
{
    if constexpr (K == StretchOp::kWhite)
        return (n >> 24) == 0 ? d : BlendMasked(c, d, n);
    else if constexpr (K == StretchOp::kTint)
    {
        const uint32_t a = (n >> 24) * c.mA / 255;
        return a == 0 ? d : TintBlendCover(c, d, n, 256 - a);
    }
    else if constexpr (K == StretchOp::kAdd)
        return n == 0 ? d : Add(c, d, n);
    else
        return n == 0 ? d : AddTint(c, d, n);
}

struct StretchJob
{
    const SurfaceTarget* mTarget;
    const Context* mContext;
    const uint32_t* mValues;
    const uint8_t* mIndices;
    size_t mSourceWidth;
    Rect mClipped;
    const std::vector<int>* mColumns; // absolute source column of each drawn pixel
    const std::vector<int>* mRows;
};

template <typename Pixel, StretchOp K, typename Src, bool Mirror>
void WalkStretch(const StretchJob& job, const Src& src)
{
    const Context& c = *job.mContext;
    const int w = job.mClipped.mWidth;
    const int* cols = job.mColumns->data();
    for (int i = 0; i < job.mClipped.mHeight; ++i)
    {
        Pixel* d = RowAt<Pixel>(*job.mTarget, job.mClipped.mY + i) + job.mClipped.mX +
                   (Mirror ? w - 1 : 0);
        const size_t base = size_t((*job.mRows)[size_t(i)]) * job.mSourceWidth;
        for (int j = 0; j < w; ++j)
        {
            Pixel& px = Mirror ? *(d - j) : d[j];
            px = Pixel(StretchPixel<K>(c, px, src[base + size_t(cols[j])]));
        }
    }
}

template <typename Pixel, StretchOp K, bool Mirror> void RunStretch(const StretchJob& job)
{
    WithSource(job.mValues, job.mIndices,
               [&](const auto& src)
               { WalkStretch<Pixel, K, std::decay_t<decltype(src)>, Mirror>(job, src); });
}

template <typename Pixel, bool Mirror> void RunStretchOp(const StretchJob& job, StretchOp op)
{
    switch (op)
    {
    case StretchOp::kWhite:
        RunStretch<Pixel, StretchOp::kWhite, Mirror>(job);
        break;
    case StretchOp::kTint:
        RunStretch<Pixel, StretchOp::kTint, Mirror>(job);
        break;
    case StretchOp::kAdd:
        RunStretch<Pixel, StretchOp::kAdd, Mirror>(job);
        break;
    case StretchOp::kAddTint:
        RunStretch<Pixel, StretchOp::kAddTint, Mirror>(job);
        break;
    }
}

// Whether the stretched blends have vector kernels for the target: byte
// channels, or the masks of 5-6-5 in either channel order.
bool HasStretchKernels(const SurfaceTarget& t, const Context& c)
{
    if (t.mBitCount == 32)
        return c.IsByteChannels();
    const uint32_t r = c.mRed.mMask, b = c.mBlue.mMask;
    return t.mBitCount == 16 && c.mGreen.mMask == 0x07E0 &&
           ((r == 0xF800 && b == 0x001F) || (r == 0x001F && b == 0xF800));
}

// A stretched row's samples gathered through the column table, in drawing
// order, into Out() (mirrored rows reversed). First() maps each source column
// c from C0() to C1() + 1 to the first index whose column is c or more.
// rowWidth: the values a source row holds.
template <typename Src> class StretchGather
{
public:
    StretchGather(const Src& src, const std::vector<int>& cols, bool mirror, int rowWidth)
        : mSrc(src), mCols(cols.data()), mWidth(int(cols.size())), mC0(cols.front()),
          mC1(cols.back()), mMirror(mirror)
    {
        const int w = mWidth, c0 = mC0, c1 = mC1;
        // Kept between calls: a sprite drawn stretched every frame allocates
        // nothing. Room for the values GatherGrow writes past either end.
        mSamples.resize(size_t(w) + 8);
        mFirst.resize(size_t(c1 - c0) + 2);
        int most = 0, least = w;
        for (int c = c0, j = 0; c <= c1 + 1; ++c)
        {
            while (j < w && cols[size_t(j)] < c)
                ++j;
            mFirst[size_t(c - c0)] = j;
            if (c > c0)
            {
                const int n = j - mFirst[size_t(c - c0) - 1];
                most = std::max(most, n);
                least = std::min(least, n);
            }
        }
        // Magnified at most four times, every column drawn: each source pixel
        // is spread over its indices by a vector store, in place of reading
        // one per index.
        if constexpr (std::is_same_v<Src, DirectSource>)
            mGrow = least >= 1 && most <= 4;
        if (mGrow)
        {
            mAt.resize(size_t(c1 - c0) + 1);
            for (int c = 0; c <= c1 - c0; ++c)
                mAt[size_t(c)] = mirror ? w - 4 - mFirst[size_t(c)] : mFirst[size_t(c)];
        }
        else if constexpr (std::is_same_v<Src, DirectSource>)
            if (!mirror)
                PlanShifted(rowWidth);
    }

    // The row whose first source value is at base.
    void Gather(size_t base)
    {
        uint32_t* out = Out();
        if constexpr (std::is_same_v<Src, DirectSource>)
            if (mGrow)
            {
                GatherGrow(out, mSrc.mValues + base + size_t(mC0), mAt.data(), mC1 - mC0 + 1);
                return;
            }
        int j = 0;
        if constexpr (std::is_same_v<Src, DirectSource>)
            if (mSteps > 0)
            {
                GatherShifted(out, mSrc.mValues + base, mStepFirst.data(), mShifts.data(), mSteps,
                              mMost);
                j = Shifted();
            }
        GatherFrom(base, j);
    }

    // The samples from index j on, one by one.
    void GatherFrom(size_t base, int j)
    {
        uint32_t* out = Out();
        const int w = mWidth;
        if (mMirror)
            for (; j < w; ++j)
                out[w - 1 - j] = mSrc[base + size_t(mCols[j])];
        else
            for (; j < w; ++j)
                out[j] = mSrc[base + size_t(mCols[j])];
    }

    // The leading samples GatherShifted takes (none unless the row is
    // shrunk or 1:1, straight and direct), and its plan for them.
    int Shifted() const { return mSteps * mLanes; }
    // The pixels after those that TintShifted32's one more step takes (see
    // there): first and shifts at the index Steps().
    int Tail() const { return mTail; }
    int Steps() const { return mSteps; }
    int Most() const { return mMost; }
    const int* StepFirst() const { return mStepFirst.data(); }
    const int32_t* Shifts() const { return mShifts.data(); }

    uint32_t* Out() { return mSamples.data() + 4; }
    const int* First() const { return mFirst.data(); }
    int C0() const { return mC0; }
    int C1() const { return mC1; }

private:
    // Shrunk or 1:1, each lane of a vector step reads the step's first
    // column plus its lane plus a small shift: the row's leading steps whose
    // shifts all lie in 0..kMostGatherShift, and whose loads stay inside the
    // source row, are gathered by vector loads; the rest pixel by pixel.
    void PlanShifted(int rowWidth)
    {
        mLanes = GatherLanes();
        if (mLanes == 0)
            return;
        const int lanes = mLanes;
        const int whole = mWidth / lanes;
        // Room for one more step over the last pixels short of a whole one.
        mStepFirst.resize(size_t(whole) + 1);
        mShifts.resize((size_t(whole) + 1) * size_t(lanes));
        int steps = 0, shift = 0;
        for (; steps < whole; ++steps)
        {
            const int j = steps * lanes, first = mCols[j];
            int stepShift = 0;
            bool fits = true;
            for (int k = 0; k < lanes && fits; ++k)
            {
                const int e = mCols[j + k] - first - k;
                fits = e >= 0 && e <= kMostGatherShift;
                stepShift = std::max(stepShift, e);
                mShifts[size_t(j + k)] = -e; // negated: see GatherShifted
            }
            if (!fits)
                break;
            mStepFirst[size_t(steps)] = first;
            shift = std::max(shift, stepShift);
        }
        // The loads read the row's shift past each step's lanes.
        while (steps > 0 && mStepFirst[size_t(steps) - 1] + lanes + shift > rowWidth)
            --steps;
        mSteps = steps;
        mMost = shift;
        // The last pixels short of a step: one more step that ends at them.
        const int tail = mWidth - whole * lanes;
        if (steps != whole || steps == 0 || tail == 0)
            return;
        const int j = mWidth - lanes, first = mCols[j];
        for (int k = 0; k < lanes; ++k)
        {
            const int e = mCols[j + k] - first - k;
            if (e < 0 || e > shift)
                return;
            mShifts[size_t(steps) * size_t(lanes) + size_t(k)] = -e;
        }
        if (first + lanes + shift > rowWidth)
            return;
        mStepFirst[size_t(steps)] = first;
        mTail = tail;
    }

    static thread_local std::vector<uint32_t> mSamples;
    static thread_local std::vector<int> mFirst, mAt, mStepFirst;
    static thread_local std::vector<int32_t> mShifts;
    const Src& mSrc;
    const int* mCols;
    int mWidth, mC0, mC1;
    bool mMirror;
    bool mGrow = false;
    int mLanes = 0;
    int mSteps = 0; // leading vector steps of GatherShifted
    int mMost = 0;  // their largest shift
    int mTail = 0;  // pixels after them that one more step of the plan takes
};

template <typename Src> thread_local std::vector<uint32_t> StretchGather<Src>::mSamples;
template <typename Src> thread_local std::vector<int> StretchGather<Src>::mFirst;
template <typename Src> thread_local std::vector<int> StretchGather<Src>::mAt;
template <typename Src> thread_local std::vector<int> StretchGather<Src>::mStepFirst;
template <typename Src> thread_local std::vector<int32_t> StretchGather<Src>::mShifts;

// The pixels beneath row i of the clipped part, from its first column.
template <typename Pixel>
const Pixel* BeneathRow(const PixelsBeneath& under, const Rect& clipped, int i)
{
    const ptrdiff_t x = ptrdiff_t(clipped.mX - under.mRect.mX) * ptrdiff_t(sizeof(Pixel));
    return reinterpret_cast<const Pixel*>(
        under.mBits + ptrdiff_t(clipped.mY + i - under.mRect.mY) * under.mPitch + x);
}

// Rows [i0, i1) of the clipped part put down from the pixels beneath, when
// there are any, just before they are drawn over: still in the cache then.
template <typename Pixel>
void PutBeneath(const SurfaceTarget& target, const PixelsBeneath* under, const Rect& clipped,
                int i0, int i1)
{
    if (!under)
        return;
    const size_t bytes = size_t(clipped.mWidth) * sizeof(Pixel);
    for (int i = i0; i < i1; ++i)
        std::memcpy(RowAt<Pixel>(target, clipped.mY + i) + clipped.mX,
                    BeneathRow<Pixel>(*under, clipped, i), bytes);
}

// The white stretched blend by a vector kernel. Each distinct source row is
// gathered once, in drawing order, with the spans of its opaque and
// translucent pixels from the source's runs (null: one span of everything, a
// volatile source's runs are not worth making); clear pixels are in none and
// are left. An enlarged source row repeats: the next destination row reuses
// it.
template <typename Pixel, typename Src>
void StretchWhite(const SurfaceTarget& target, const Rect& clipped, const Src& src,
                  const uint8_t* runs, size_t sourceWidth, const std::vector<int>& cols,
                  const std::vector<int>& rows, bool mirror, const PixelsBeneath* under)
{
    const int w = clipped.mWidth;
    StretchGather<Src> gather(src, cols, mirror, int(sourceWidth));
    const int c0 = gather.C0(), c1 = gather.C1();
    // Shrunk more than twice, a row holds more runs than it draws pixels:
    // walking them would cost more than blending what is gathered.
    if (c1 - c0 >= 2 * w)
        runs = nullptr;
    uint32_t* out = gather.Out();
    const int* firstAt = gather.First();
    // At most one span a column; kept between calls as the samples are.
    thread_local std::vector<StretchSpan> spans;
    spans.resize(size_t(c1 - c0) + 1);
    StretchSpan* const span = spans.data();
    size_t count = 0;

    // Indices [js, je) of one class; a run of the same class before it is
    // extended.
    auto add = [&](int js, int je, bool opaque)
    {
        if (count > 0 && span[count - 1].mOpaque == opaque && span[count - 1].mEnd == js)
            span[count - 1].mEnd = je;
        else
        {
            span[count].mStart = js;
            span[count].mEnd = je;
            span[count].mOpaque = opaque;
            ++count;
        }
    };
    // The whole row is gathered, clear pixels too: the last block of a
    // translucent span may reach into them.
    auto gatherRow = [&](size_t base)
    {
        gather.Gather(base);
        count = 0;
        if (!runs)
        {
            add(0, w, false);
            return;
        }
        for (int c = c0; c <= c1;)
        {
            const uint32_t a = src[base + size_t(c)] >> 24;
            const int end = std::min(c + int(runs[base + size_t(c)]), c1 + 1);
            const int js = firstAt[c - c0], je = firstAt[end - c0];
            if (je > js && a != 0)
                add(js, je, a == 255);
            c = end;
        }
        if (mirror)
        {
            std::reverse(span, span + count);
            for (size_t k = 0; k < count; ++k)
            {
                const int start = span[k].mStart;
                span[k].mStart = w - span[k].mEnd;
                span[k].mEnd = w - start;
            }
        }
    };

    for (int i = 0; i < clipped.mHeight; ++i)
    {
        if (i == 0 || rows[size_t(i)] != rows[size_t(i) - 1])
            gatherRow(size_t(rows[size_t(i)]) * sourceWidth);
        Pixel* d = RowAt<Pixel>(target, clipped.mY + i) + clipped.mX;
        PutBeneath<Pixel>(target, under, clipped, i, i + 1);
        if constexpr (sizeof(Pixel) == 4)
        {
            if (runs)
                StretchRow32(d, out, w, span, count);
            else
            {
                // Without runs the plain blend, which skips and copies
                // whole blocks, beats one span of everything.
                RectJob r;
                r.mDest = reinterpret_cast<uint8_t*>(d);
                r.mPitch = target.mPitch;
                r.mValues = out;
                r.mStride = 0;
                r.mWidth = w;
                r.mHeight = 1;
                OverRect32(r);
            }
        }
        else
            StretchRow565(d, out, w, span, count);
    }
}

// The tinted and additive stretched blends by row kernels: onto byte
// channels the plain blits' with the stretch's ends, onto 5-6-5 the
// stretch's own. Each distinct source row is gathered once and drawn onto
// every destination row that repeats it by one call; a tinted row drawn once
// onto byte channels is blended straight from the source where its samples
// are read by vector steps, over the pixels beneath read in place (not put
// down first), with no test of opacity on the rows the picture says are
// opaque (null: none said).
template <typename Pixel, typename Src>
void StretchShaded(const SurfaceTarget& target, const Rect& clipped, const Src& src,
                   size_t sourceWidth, const std::vector<int>& cols, const std::vector<int>& rows,
                   bool mirror, StretchOp op, const Context& c, const PixelsBeneath* under,
                   MemoryImage* picture)
{
    // Which rows are opaque, asked at the first row read by vector steps:
    // made for a picture stretched again as it was (a snapshot zoomed over
    // the screen), not for one that changes every frame.
    const uint8_t* opaqueRows = nullptr;
    bool asked = false;
    auto opaqueRowsOf = [&]()
    {
        if (asked || !picture)
            return opaqueRows;
        asked = true;
        if (picture->mOpaqueRows)
            opaqueRows = picture->mOpaqueRows;
        else if (picture->SeenUnchanged(picture->mShrunkTintChange))
            opaqueRows = picture->GetOpaqueRows(target.mFormat);
        return opaqueRows;
    };
    // The colour's factors for the bytes 0, 1 and 2 (or the 5-6-5 fields
    // from the low one), whatever the order.
    uint32_t k[3] = {};
    for (const auto& [ch, value] :
         {std::pair(&c.mRed, c.mCR), std::pair(&c.mGreen, c.mCG), std::pair(&c.mBlue, c.mCB)})
        k[sizeof(Pixel) == 4 ? ch->mShift / 8 : (ch->mShift + 1) / 6] = value;
    StretchGather<Src> gather(src, cols, mirror, int(sourceWidth));
    RectJob r;
    r.mPitch = target.mPitch;
    r.mValues = gather.Out();
    r.mStride = 0;
    r.mWidth = clipped.mWidth;
    for (int i = 0; i < clipped.mHeight;)
    {
        const int row = rows[size_t(i)];
        int end = i + 1;
        while (end < clipped.mHeight && rows[size_t(end)] == row)
            ++end;
        const size_t base = size_t(row) * sourceWidth;
        Pixel* d = RowAt<Pixel>(target, clipped.mY + i) + clipped.mX;
        r.mHeight = end - i;
        // A row drawn once and read by vector steps is blended as it is
        // read; the rest of it is gathered and blended as any other.
        if constexpr (sizeof(Pixel) == 4 && std::is_same_v<Src, DirectSource>)
            if (op == StretchOp::kTint && end - i == 1 && gather.Shifted() > 0)
            {
                const int j = gather.Shifted() + gather.Tail();
                const uint32_t* beneath =
                    under ? BeneathRow<uint32_t>(*under, clipped, i) : nullptr;
                const uint8_t* opaque = opaqueRowsOf();
                TintShifted32(d, src.mValues + base, gather.StepFirst(), gather.Shifts(),
                              gather.Steps(), gather.Most(), k[2], k[1], k[0], c.mA, beneath,
                              opaque && opaque[row] != 0, gather.Tail());
                gather.GatherFrom(base, j);
                if (j < clipped.mWidth)
                {
                    if (beneath)
                        std::memcpy(d + j, beneath + j, size_t(clipped.mWidth - j) * sizeof(Pixel));
                    RectJob rest = r;
                    rest.mDest = reinterpret_cast<uint8_t*>(d + j);
                    rest.mValues = gather.Out() + j;
                    rest.mWidth = clipped.mWidth - j;
                    TintRect32(rest, k[2], k[1], k[0], c.mA, ShadeEnds::kStretch);
                }
                i = end;
                continue;
            }
        PutBeneath<Pixel>(target, under, clipped, i, end);
        gather.Gather(base);
        r.mDest = reinterpret_cast<uint8_t*>(d);
        if constexpr (sizeof(Pixel) == 2)
        {
            if (op == StretchOp::kTint)
                TintStretch565(r, k[2], k[1], k[0], c.mA);
            else if (op == StretchOp::kAdd)
                AddStretch565(r, 256, 256, 256);
            else
                AddStretch565(r, k[2], k[1], k[0]);
        }
        else if (op == StretchOp::kTint)
            TintRect32(r, k[2], k[1], k[0], c.mA, ShadeEnds::kStretch);
        else if (op == StretchOp::kAdd)
            AddRect32(r, ShadeEnds::kStretch);
        else
            AddTintRect32(r, k[2], k[1], k[0]);
        i = end;
    }
}

bool gScalarStretch = false;

// Samples N nearest-neighbour from the source part (sx, sy, sw, sh) into the
// clipped destination, in 16.16 steps each truncated once.
// With pixels beneath, only where the row kernels draw: false, drawing
// nothing, elsewhere.
bool StretchNearest(const SurfaceTarget& target, MemoryImage& src, const Rect& srcRect,
                    const Rect& clipped, double sx, double sy, double sw, double sh,
                    const Color& color, int mode, bool mirror, const PixelsBeneath* under = nullptr)
{
    const Context c(target, color);
    const bool white = color == Color::White;
    StretchOp op;
    if (mode == DRAWMODE_NORMAL)
        op = white ? StretchOp::kWhite : StretchOp::kTint;
    else
    {
        if (!c.HasAddTables())
            return false;
        op = white ? StretchOp::kAdd : StretchOp::kAddTint;
    }
    const bool kernels = !gScalarStretch && HasStretchKernels(target, c);
    if (under && !kernels)
        return false;
    StretchJob job;
    job.mTarget = &target;
    job.mContext = &c;
    job.mValues = src.GetNativeAlpha(target.mFormat);
    if (!job.mValues)
        return false;
    job.mIndices = PaletteIndices(src);
    job.mSourceWidth = size_t(src.GetWidth());
    job.mClipped = clipped;

    // Kept inside the source rectangle against rounding at its far edge.
    const int64_t u0 = ToFixed(sx), du = ToFixed(sw / clipped.mWidth);
    const int64_t v0 = ToFixed(sy), dv = ToFixed(sh / clipped.mHeight);
    // Kept between calls: a sprite drawn stretched every frame allocates
    // nothing.
    thread_local std::vector<int> cols, rows;
    cols.resize(size_t(clipped.mWidth));
    rows.resize(size_t(clipped.mHeight));
    for (size_t j = 0; j < cols.size(); ++j)
        cols[j] = int(std::clamp<int64_t>((u0 + int64_t(j) * du) >> 16, srcRect.mX,
                                          int64_t(srcRect.mX) + srcRect.mWidth - 1));
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(std::clamp<int64_t>((v0 + int64_t(i) * dv) >> 16, srcRect.mY,
                                          int64_t(srcRect.mY) + srcRect.mHeight - 1));
    job.mColumns = &cols;
    job.mRows = &rows;

    if (!kernels)
    {
        if (target.mBitCount == 32)
            mirror ? RunStretchOp<uint32_t, true>(job, op) : RunStretchOp<uint32_t, false>(job, op);
        else
            mirror ? RunStretchOp<uint16_t, true>(job, op) : RunStretchOp<uint16_t, false>(job, op);
        return true;
    }
    if (op == StretchOp::kWhite)
    {
        const uint8_t* runs = src.mVolatile ? nullptr : src.GetRLAlpha();
        WithSource(job.mValues, job.mIndices,
                   [&](const auto& s)
                   {
                       if (target.mBitCount == 32)
                           StretchWhite<uint32_t>(target, clipped, s, runs, job.mSourceWidth, cols,
                                                  rows, mirror, under);
                       else
                           StretchWhite<uint16_t>(target, clipped, s, runs, job.mSourceWidth, cols,
                                                  rows, mirror, under);
                   });
        return true;
    }
    MemoryImage* picture = src.mVolatile ? nullptr : &src;
    WithSource(job.mValues, job.mIndices,
               [&](const auto& s)
               {
                   if (target.mBitCount == 32)
                       StretchShaded<uint32_t>(target, clipped, s, job.mSourceWidth, cols, rows,
                                               mirror, op, c, under, picture);
                   else
                       StretchShaded<uint16_t>(target, clipped, s, job.mSourceWidth, cols, rows,
                                               mirror, op, c, under, picture);
               });
    return true;
}

// ---------------------------------------------------------------------------
// Smooth stretch: a filtered resample into a temporary image

// Per destination index along one axis: the source pixels it reads and their
// weights, which sum to 65536.
struct AxisTaps
{
    std::vector<int> mFirst;
    std::vector<int> mCount;
    std::vector<size_t> mOffset;
    std::vector<uint32_t> mWeights;
};

// srcStart/srcLen: the source rectangle along the axis; destLen: the whole
// destination length, of which clipLen indices from clipOffset are made.
// Shrinking averages the source pixels each sample covers (partial pixels by
// their covered share); growing interpolates between the two nearest pixels
// so that the first and last samples fall on the first and last pixels.
void BuildTaps(int srcStart, int srcLen, int destLen, int64_t clipOffset, int clipLen,
               AxisTaps& taps)
{
    taps.mFirst.assign(size_t(clipLen), 0);
    taps.mCount.assign(size_t(clipLen), 0);
    taps.mOffset.assign(size_t(clipLen), 0);
    taps.mWeights.clear();
    for (int j = 0; j < clipLen; ++j)
    {
        const double index = double(clipOffset + j);
        taps.mOffset[size_t(j)] = taps.mWeights.size();
        if (destLen <= srcLen)
        {
            const double scale = double(srcLen) / destLen;
            const double lo = index * scale;
            const double hi = std::min((index + 1) * scale, double(srcLen));
            const int i0 = std::clamp(int(std::floor(lo)), 0, srcLen - 1);
            const int i1 = std::clamp(int(std::ceil(hi)) - 1, i0, srcLen - 1);
            const size_t start = taps.mWeights.size();
            size_t biggest = start;
            int64_t sum = 0;
            for (int i = i0; i <= i1; ++i)
            {
                const double cover = std::min(hi, i + 1.0) - std::max(lo, double(i));
                const uint32_t w =
                    hi > lo ? uint32_t(std::max(0.0, cover / (hi - lo) * 65536.0 + 0.5)) : 0;
                taps.mWeights.push_back(w);
                if (w > taps.mWeights[biggest])
                    biggest = taps.mWeights.size() - 1;
                sum += w;
            }
            // The rounding remainder goes to the largest share so that a flat
            // colour stays itself.
            taps.mWeights[biggest] = uint32_t(int64_t(taps.mWeights[biggest]) + 65536 - sum);
            taps.mFirst[size_t(j)] = srcStart + i0;
            taps.mCount[size_t(j)] = i1 - i0 + 1;
        }
        else
        {
            const double pos = destLen > 1 ? index * (srcLen - 1) / (destLen - 1) : 0.0;
            const int i = std::clamp(int(std::floor(pos)), 0, srcLen - 1);
            const uint32_t f = uint32_t(std::clamp((pos - i) * 65536.0 + 0.5, 0.0, 65536.0));
            taps.mFirst[size_t(j)] = srcStart + i;
            if (i + 1 < srcLen && f > 0)
            {
                taps.mWeights.push_back(65536 - f);
                taps.mWeights.push_back(f);
                taps.mCount[size_t(j)] = 2;
            }
            else
            {
                taps.mWeights.push_back(65536);
                taps.mCount[size_t(j)] = 1;
            }
        }
    }
}

// Fills out (clipped width x height ARGB) with the resampled source, the
// channels filtered independently.
void ResampleSmooth(MemoryImage& src, const Rect& srcRect, const Rect& dest, const Rect& clipped,
                    uint32_t* out)
{
    const uint32_t* values = PaletteIndices(src) ? src.mPalette : src.GetBits();
    if (!values)
        return;
    const uint8_t* indices = PaletteIndices(src);
    const size_t sw = size_t(src.GetWidth());
    auto at = [&](int x, int y)
    {
        const size_t i = size_t(y) * sw + size_t(x);
        return indices ? values[indices[i]] : values[i];
    };

    AxisTaps across, down;
    BuildTaps(srcRect.mX, srcRect.mWidth, dest.mWidth, int64_t(clipped.mX) - dest.mX,
              clipped.mWidth, across);
    BuildTaps(srcRect.mY, srcRect.mHeight, dest.mHeight, int64_t(clipped.mY) - dest.mY,
              clipped.mHeight, down);
    const int rowFirst = down.mFirst.front();
    const int rowEnd = down.mFirst.back() + down.mCount.back();
    const size_t cw = size_t(clipped.mWidth);

    // Horizontal pass: each channel times 65536, per source row in use.
    std::vector<uint32_t> pass(size_t(rowEnd - rowFirst) * cw * 4);
    for (int r = rowFirst; r < rowEnd; ++r)
    {
        uint32_t* acc = pass.data() + size_t(r - rowFirst) * cw * 4;
        for (size_t j = 0; j < cw; ++j)
        {
            uint32_t sum[4] = {0, 0, 0, 0};
            const uint32_t* w = across.mWeights.data() + across.mOffset[j];
            for (int t = 0; t < across.mCount[j]; ++t)
            {
                const uint32_t p = at(across.mFirst[j] + t, r);
                for (int q = 0; q < 4; ++q)
                    sum[q] += ((p >> (24 - 8 * q)) & 0xFF) * w[t];
            }
            std::copy(sum, sum + 4, acc + j * 4);
        }
    }
    // Vertical pass into the image.
    for (size_t i = 0; i < size_t(clipped.mHeight); ++i)
    {
        const uint32_t* w = down.mWeights.data() + down.mOffset[i];
        const size_t base = size_t(down.mFirst[i] - rowFirst);
        for (size_t j = 0; j < cw; ++j)
        {
            uint64_t sum[4] = {0, 0, 0, 0};
            for (int t = 0; t < down.mCount[i]; ++t)
            {
                const uint32_t* acc = pass.data() + ((base + size_t(t)) * cw + j) * 4;
                for (int q = 0; q < 4; ++q)
                    sum[q] += uint64_t(acc[q] >> 8) * w[t];
            }
            uint32_t p = 0;
            for (int q = 0; q < 4; ++q)
                p = (p << 8) | uint32_t(std::min<uint64_t>(255, (sum[q] + (1u << 23)) >> 24));
            out[i * cw + j] = p;
        }
    }
}

struct StretchPart
{
    Rect mClipped;
    double mX, mY, mWidth, mHeight; // the source part that lands there
};

// The clipped destination and the source part it shows; false when nothing
// is drawn. Mirrored, the part clipped off the destination's right comes off
// the source's left.
bool ClipStretch(const SurfaceTarget& target, const Rect& dest, const Rect& srcRect,
                 const Rect& clip, bool mirror, StretchPart& part)
{
    if (dest.mWidth <= 0 || dest.mHeight <= 0)
        return false;
    part.mClipped = ClipToTarget(dest, clip, target);
    const Rect& c = part.mClipped;
    if (c.mWidth <= 0 || c.mHeight <= 0)
        return false;
    const double scaleX = double(srcRect.mWidth) / dest.mWidth;
    const double scaleY = double(srcRect.mHeight) / dest.mHeight;
    const int64_t cutLeft = mirror ? int64_t(dest.mX) + dest.mWidth - (int64_t(c.mX) + c.mWidth)
                                   : int64_t(c.mX) - dest.mX;
    part.mX = srcRect.mX + scaleX * double(cutLeft);
    part.mY = srcRect.mY + scaleY * double(int64_t(c.mY) - dest.mY);
    part.mWidth = srcRect.mWidth + scaleX * double(int64_t(c.mWidth) - dest.mWidth);
    part.mHeight = srcRect.mHeight + scaleY * double(int64_t(c.mHeight) - dest.mHeight);
    return part.mWidth > 0 && part.mHeight > 0;
}

bool StretchUsable(const SurfaceTarget& target, MemoryImage& src, const Rect& srcRect, int mode)
{
    src.mDrawn = true;
    return TargetUsable(target) && (mode == DRAWMODE_NORMAL || mode == DRAWMODE_ADDITIVE) &&
           srcRect.mWidth > 0 && srcRect.mHeight > 0 &&
           RectInside(srcRect, src.GetWidth(), src.GetHeight());
}

// ---------------------------------------------------------------------------
// Rotated blit

enum class RotateOp
{
    kSpread565, // white, 5-6-5 in channel order
    kSpread555, // white, 5-5-5 in channel order
    kMasked,    // white, any other 16-bit masks
    kBytes32,   // white, 32-bit
    kTint,      // any other colour, any format
    kAdd        // additive, any colour
};

struct RotateJob
{
    const SurfaceTarget* mTarget;
    const Context* mContext;
    const uint32_t* mValues; // P per pixel, or per palette entry
    const uint8_t* mIndices;
    size_t mSourceWidth;
    Rect mSrc;
    // Colour alpha applied to the weights (256: none).
    uint32_t mWeightAlpha;
    // The alpha runs of mValues per pixel, or null (a palette, a volatile
    // source).
    const uint8_t* mRuns = nullptr;
    // The runs of equal values of mValues per pixel, or null (only the
    // sub-pixel rows read them).
    const uint8_t* mSame = nullptr;
};

// The destination pixel from the weighted sums: rb holds the red sum in its
// top 16 bits and the blue sum in its low 16, g the green sum in bits 8..23;
// f is the cover left to the destination.
template <RotateOp K>
inline uint32_t RotateWrite(const Context& c, uint32_t d, uint32_t rb, uint32_t g, uint32_t f)
{
    const uint32_t red16 = rb >> 16, green16 = g >> 8, blue16 = rb & 0xFFFF;
    if constexpr (K == RotateOp::kSpread565)
    {
        const uint32_t t = ((((f >> 3) * Spread<kSpread565>(d)) >> 5) & kSpread565) +
                           (red16 & 0xF800) + ((green16 >> 10) << 21) + (blue16 >> 11);
        return Fold(t);
    }
    else if constexpr (K == RotateOp::kSpread555)
    {
        const uint32_t t = ((((f >> 3) * Spread<kSpread555>(d)) >> 5) & kSpread555) +
                           ((red16 >> 11) << 10) + ((green16 >> 11) << 21) + (blue16 >> 11);
        return Fold(t);
    }
    else if constexpr (K == RotateOp::kMasked)
    {
        const Channel &r = c.mRed, &gr = c.mGreen, &b = c.mBlue;
        return (ShiftUp(ShiftDown(rb, 32 - r.mBits), r.mShift) + Scale(d, r.mMask, f)) |
               (ShiftUp(ShiftDown(g, 24 - gr.mBits), gr.mShift) + Scale(d, gr.mMask, f)) |
               (ShiftUp(ShiftDown(blue16, 16 - b.mBits), b.mShift) + Scale(d, b.mMask, f));
    }
    else if constexpr (K == RotateOp::kBytes32)
    {
        auto byte = [f](uint32_t sum, uint32_t dc) { return ((sum & 0xFF00) + dc * f) >> 8; };
        return (d & 0xFF000000u) | (byte(red16, (d >> 16) & 0xFF) << 16) |
               (byte(green16, (d >> 8) & 0xFF) << 8) | byte(blue16, d & 0xFF);
    }
    else if constexpr (K == RotateOp::kTint)
    {
        const Channel &r = c.mRed, &gr = c.mGreen, &b = c.mBlue;
        const uint32_t vr = ShiftDown(((rb & 0xFFFF0000u) >> 8) * (c.mR + 1), 32 - r.mBits);
        const uint32_t vg = ShiftDown((g >> 8) * (c.mG + 1), 24 - gr.mBits);
        const uint32_t vb = ShiftDown((blue16 >> 8) * (c.mB + 1), 16 - b.mBits);
        return (ShiftUp(vr, r.mShift) + Scale(d, r.mMask, f)) |
               (ShiftUp(vg, gr.mShift) + Scale(d, gr.mMask, f)) |
               (ShiftUp(vb, b.mShift) + Scale(d, b.mMask, f));
    }
    else
    {
        const Channel &r = c.mRed, &gr = c.mGreen, &b = c.mBlue;
        const uint32_t vr = (ShiftDown(rb & 0xFFFF0000u, 32 - r.mBits) * c.mCR) >> 8;
        const uint32_t vg = ShiftDown(g * c.mCG, 32 - gr.mBits);
        const uint32_t vb = ShiftDown(blue16 * c.mCB, 24 - b.mBits);
        auto add = [d](const Channel& ch, uint32_t v)
        { return ShiftUp(uint32_t(ch.mAdd[ShiftDown(d & ch.mMask, ch.mShift) + v]), ch.mShift); };
        return add(r, vr) | add(gr, vg) | add(b, vb);
    }
}

template <typename Pixel, RotateOp K, typename Src>
inline void RotateSpan(const RotateJob& job, const Src& src, Pixel* d, int64_t u, int64_t v,
                       int64_t du, int64_t dv, int64_t count)
{
    const Context& c = *job.mContext;
    const size_t sw = job.mSourceWidth;
    const size_t corner = size_t(job.mSrc.mY) * sw + size_t(job.mSrc.mX);
    for (int64_t i = 0; i < count; ++i, u += du, v += dv)
    {
        const size_t at = corner + size_t(v >> 16) * sw + size_t(u >> 16);
        const uint32_t p00 = src[at], p10 = src[at + 1], p01 = src[at + sw], p11 = src[at + sw + 1];
        const uint32_t fx = uint32_t(u & 0xFFFE) + 1, fy = uint32_t(v & 0xFFFE) + 1;
        const uint32_t ifx = 0x10000 - fx, ify = 0x10000 - fy;
        uint32_t w00 = ((((ifx * ify) >> 16) * (p00 >> 24)) >> 16);
        uint32_t w10 = ((((fx * ify) >> 16) * (p10 >> 24)) >> 16);
        uint32_t w01 = ((((ifx * fy) >> 16) * (p01 >> 24)) >> 16);
        uint32_t w11 = ((((fx * fy) >> 16) * (p11 >> 24)) >> 16);
        if constexpr (K == RotateOp::kTint)
        {
            w00 = (w00 * job.mWeightAlpha) >> 8;
            w10 = (w10 * job.mWeightAlpha) >> 8;
            w01 = (w01 * job.mWeightAlpha) >> 8;
            w11 = (w11 * job.mWeightAlpha) >> 8;
        }
        const uint32_t f = 256 - (w00 + w10 + w01 + w11);
        const uint32_t rb = (p00 & 0x00FF00FFu) * w00 + (p10 & 0x00FF00FFu) * w10 +
                            (p01 & 0x00FF00FFu) * w01 + (p11 & 0x00FF00FFu) * w11;
        const uint32_t g = (p00 & 0x0000FF00u) * w00 + (p10 & 0x0000FF00u) * w10 +
                           (p01 & 0x0000FF00u) * w01 + (p11 & 0x0000FF00u) * w11;
        d[i] = Pixel(RotateWrite<K>(c, d[i], rb, g, f));
    }
}

// Cuts the row's index range [first, last] to the pixels whose 2 x 2
// footprint lies inside n source pixels along one axis, for a 16.16 position
// p at index 0 advancing by dp. False when the row has nothing to draw.
bool CutAxis(int64_t p, int64_t dp, int64_t n, bool firstAxis, int64_t& first, int64_t& last)
{
    if (dp == 0)
        return p >= 0 && p < n * 65536 - 0x10000;
    if (dp > 0)
    {
        if ((p >> 16) >= n - 1)
            return false;
        first = std::max(first, (0x10000 - p) / dp);
        last = std::min(last, (n * 65536 - p - 0x17FFF) / dp);
        return true;
    }
    if ((p >> 16) < 0)
        return false;
    first = std::max(first, (n * 65536 - p - 0x27FFF) / dp);
    last = std::min(last, firstAxis ? (0x7FFF - p) / dp : -(p / dp));
    return true;
}

struct RotateGeometry
{
    int mX0, mY0;
    int64_t mLastIndex, mRows;
    float mX, mY, mCenterX, mCenterY;
    double mCos, mSin;
};

// The source position (16.16, relative to the source rectangle) of row j's
// first drawn pixel and the row's drawn index range; false when the row draws
// nothing.
inline bool RotateRow(const RotateJob& job, const RotateGeometry& g, int64_t j, int64_t du,
                      int64_t dv, int64_t& u, int64_t& v, int64_t& first, int64_t& last)
{
    const float a = float(g.mX0) - g.mCenterX - g.mX;
    const float b = float(g.mY0 + j) - g.mCenterY - g.mY;
    const int64_t u0 = ToFixed(a * g.mCos - b * g.mSin + g.mCenterX);
    const int64_t v0 = ToFixed(b * g.mCos + a * g.mSin + g.mCenterY);
    first = 0;
    last = g.mLastIndex;
    if (!CutAxis(u0, du, job.mSrc.mWidth, true, first, last) ||
        !CutAxis(v0, dv, job.mSrc.mHeight, false, first, last) || first > last)
        return false;
    u = u0 + first * du;
    v = v0 + first * dv;
    return true;
}

template <typename Pixel, RotateOp K, typename Src>
void WalkRotate(const RotateJob& job, const RotateGeometry& g, const Src& src)
{
    const int64_t du = ToFixed(g.mCos), dv = ToFixed(g.mSin);
    for (int64_t j = 0; j < g.mRows; ++j)
    {
        int64_t u, v, first, last;
        if (!RotateRow(job, g, j, du, dv, u, v, first, last))
            continue;
        Pixel* d = RowAt<Pixel>(*job.mTarget, int(g.mY0 + j)) + g.mX0 + first;
        RotateSpan<Pixel, K, Src>(job, src, d, u, v, du, dv, last - first + 1);
    }
}

// How a sub-pixel row is written: straight onto byte channels by a kernel
// of its own, from the sums onto 5-6-5 by a kernel, or from the sums by the
// general walk's per-pixel write.
enum class SubpixelWrite
{
    kWhite32,
    kTint32,
    kAdd32,
    k565,
    kBySums
};

// Green in byte 1 and red and blue in bytes 2 and 0, either way round.
bool IsByteRgb(const Context& c)
{
    return c.IsByteChannels() && c.mGreen.mShift == 8;
}

// Red, green and blue in the masks of 5-6-5, red on top.
bool IsRgb565(const Context& c)
{
    return c.mRed.mMask == 0xF800 && c.mGreen.mMask == 0x07E0 && c.mBlue.mMask == 0x001F;
}

SubpixelWrite SubpixelWriteFor(const SurfaceTarget& t, const Context& c, RotateOp op)
{
    if (t.mBitCount != 32)
    {
        // The spread form is only taken on 5-6-5 in channel order.
        const bool rgb565 = t.mBitCount == 16 && IsRgb565(c);
        const bool kernel = op == RotateOp::kSpread565 ||
                            (rgb565 && (op == RotateOp::kTint || op == RotateOp::kAdd));
        return kernel ? SubpixelWrite::k565 : SubpixelWrite::kBySums;
    }
    switch (op)
    {
    case RotateOp::kBytes32:
        return SubpixelWrite::kWhite32;
    case RotateOp::kTint:
        return IsByteRgb(c) ? SubpixelWrite::kTint32 : SubpixelWrite::kBySums;
    case RotateOp::kAdd:
        // Byte channels: the clamp tables are saturation.
        return IsByteRgb(c) ? SubpixelWrite::kAdd32 : SubpixelWrite::kBySums;
    default:
        return SubpixelWrite::kBySums;
    }
}

// An opaque picture's native values copied into the target as they are
// before a blit over it: its first pixel, width and place in the target, and
// the area of the target it is copied into.
struct UnderCopy
{
    const uint32_t* mValues;
    size_t mWidth;
    int mX, mY;
    Rect mArea;

    // The picture's pixel under the target's (x, y).
    const uint32_t* At(int x, int y) const
    {
        return mValues + size_t(y - mY) * mWidth + size_t(x - mX);
    }
    // The picture's pixels [from, to) of target row y copied.
    void Copy(const SurfaceTarget& t, int y, int from, int to) const
    {
        if (from < to)
            std::memcpy(RowAt<uint32_t>(t, y) + from, At(from, y), size_t(to - from) * 4);
    }
};

// The rotated blit when each destination pixel steps exactly one source
// pixel (du = 1.0, dv = 0: angle 0, a position with a fraction): each row's
// four bilinear weights are the same for all its pixels, so that two source
// rows are blended a vector at a time. The rows, their spans and positions
// are the general walk's, computed the same way, so that the pixels are
// exactly its pixels. With under (the tinted rows onto 32 bits only), each
// row of its area is the picture's, copied and blended over in one pass: the
// rows the walk skips, and the ends of those it draws, are copied.
template <typename Pixel, RotateOp K, typename Src>
void WalkSubpixel(const RotateJob& job, const RotateGeometry& g, const Src& src,
                  SubpixelWrite write, const UnderCopy* under = nullptr)
{
    const Context& c = *job.mContext;
    const size_t sw = job.mSourceWidth;
    const size_t corner = size_t(job.mSrc.mY) * sw + size_t(job.mSrc.mX);
    const bool redLow = c.mRed.mShift == 0;
    Subpixel565 how565;
    if constexpr (K == RotateOp::kTint)
        how565 = {Subpixel565::kTint, c.mR + 1, c.mG + 1, c.mB + 1};
    else if constexpr (K == RotateOp::kAdd)
        how565 = {Subpixel565::kAdd, c.mCR, c.mCG, c.mCB};
    // Kept between calls: an image drawn every frame allocates nothing.
    thread_local std::vector<uint32_t> rows, sums;
    for (int64_t j = 0; j < g.mRows; ++j)
    {
        int64_t u, v, first, last;
        if (!RotateRow(job, g, j, 0x10000, 0, u, v, first, last))
        {
            if (under)
                under->Copy(*job.mTarget, int(g.mY0 + j), under->mArea.mX,
                            under->mArea.mX + under->mArea.mWidth);
            continue;
        }
        SubpixelRow r;
        r.mCount = int(last - first + 1);
        const size_t at = corner + size_t(v >> 16) * sw + size_t(u >> 16);
        if constexpr (std::is_same_v<Src, DirectSource>)
        {
            r.mTop = src.mValues + at;
            r.mBottom = r.mTop + sw;
            const bool ahead = (v >> 16) + 2 < job.mSrc.mHeight;
            if (ahead)
                r.mAhead = r.mBottom + sw;
            if (job.mRuns)
            {
                r.mTopRuns = job.mRuns + at;
                r.mBottomRuns = r.mTopRuns + sw;
                if (ahead)
                    r.mAheadRuns = r.mBottomRuns + sw;
            }
            if (job.mSame)
            {
                r.mTopSame = job.mSame + at;
                r.mBottomSame = r.mTopSame + sw;
            }
        }
        else
        {
            // Both rows through the palette, one past the last pixel each.
            const size_t n = size_t(r.mCount) + 1;
            rows.resize(2 * n);
            for (size_t k = 0; k < n; ++k)
            {
                rows[k] = src[at + k];
                rows[n + k] = src[at + sw + k];
            }
            r.mTop = rows.data();
            r.mBottom = rows.data() + n;
        }
        const uint32_t fx = uint32_t(u & 0xFFFE) + 1, fy = uint32_t(v & 0xFFFE) + 1;
        const uint32_t ifx = 0x10000 - fx, ify = 0x10000 - fy;
        r.mWeights[0] = (ifx * ify) >> 16;
        r.mWeights[1] = (fx * ify) >> 16;
        r.mWeights[2] = (ifx * fy) >> 16;
        r.mWeights[3] = (fx * fy) >> 16;
        if constexpr (K == RotateOp::kTint)
            r.mWeightAlpha = job.mWeightAlpha;

        Pixel* d = RowAt<Pixel>(*job.mTarget, int(g.mY0 + j)) + g.mX0 + first;
        if constexpr (std::is_same_v<Pixel, uint32_t>)
        {
            switch (write)
            {
            case SubpixelWrite::kWhite32:
                SubpixelWhite32(d, r);
                continue;
            case SubpixelWrite::kTint32:
                if (under)
                {
                    const int y = int(g.mY0 + j), x0 = g.mX0 + int(first);
                    const int x1 = x0 + r.mCount;
                    under->Copy(*job.mTarget, y, under->mArea.mX, x0);
                    under->Copy(*job.mTarget, y, x1, under->mArea.mX + under->mArea.mWidth);
                    r.mUnder = under->At(x0, y);
                }
                SubpixelTint32(d, r, c.mR + 1, c.mG + 1, c.mB + 1, redLow);
                continue;
            case SubpixelWrite::kAdd32:
                SubpixelAdd32(d, r, c.mCR, c.mCG, c.mCB, redLow);
                continue;
            case SubpixelWrite::k565:
            case SubpixelWrite::kBySums:
                break;
            }
        }
        const size_t n = size_t(r.mCount);
        sums.resize(3 * n);
        uint32_t* rb = sums.data();
        uint32_t* gr = rb + n;
        uint32_t* f = gr + n;
        SubpixelSums(r, rb, gr, f);
        size_t i = 0;
        if constexpr (std::is_same_v<Pixel, uint16_t>)
            if (write == SubpixelWrite::k565)
                i = size_t(SubpixelWrite565(d, rb, gr, f, r.mCount, how565));
        for (; i < n; ++i)
            d[i] = Pixel(RotateWrite<K>(c, d[i], rb[i], gr[i], f[i]));
    }
}

// The general walk's rows by vector kernels: each row's four neighbours of
// every pixel are gathered first (the positions stepped exactly as the
// scalar walk steps them), then weighed, summed and, white onto 32 bits,
// written a vector at a time; the other writes are the scalar walk's own
// from the sums. The same pixels as WalkRotate.
template <typename Pixel, RotateOp K, typename Src>
void WalkRotateRows(const RotateJob& job, const RotateGeometry& g, const Src& src)
{
    const Context& c = *job.mContext;
    const int64_t du = ToFixed(g.mCos), dv = ToFixed(g.mSin);
    const size_t sw = job.mSourceWidth;
    const size_t corner = size_t(job.mSrc.mY) * sw + size_t(job.mSrc.mX);
    // Kept between calls: an image drawn every frame allocates nothing.
    thread_local std::vector<uint32_t> gathered, sums;
    for (int64_t j = 0; j < g.mRows; ++j)
    {
        int64_t u, v, first, last;
        if (!RotateRow(job, g, j, du, dv, u, v, first, last))
            continue;
        const size_t n = size_t(last - first + 1);
        if constexpr (K == RotateOp::kBytes32 && std::is_same_v<Src, DirectSource>)
        {
            // Straight from the values: no gathered copy of the row.
            RotatedSourceRow s{src.mValues + corner, sw, u, v, du, dv, int(n)};
            RotateWhite32(RowAt<Pixel>(*job.mTarget, int(g.mY0 + j)) + g.mX0 + first, s);
            continue;
        }
        gathered.resize(4 * n);
        uint32_t* p00 = gathered.data();
        uint32_t* p10 = p00 + n;
        uint32_t* p01 = p10 + n;
        uint32_t* p11 = p01 + n;
        int64_t pu = u, pv = v;
        for (size_t i = 0; i < n; ++i, pu += du, pv += dv)
        {
            const size_t at = corner + size_t(pv >> 16) * sw + size_t(pu >> 16);
            p00[i] = src[at];
            p10[i] = src[at + 1];
            p01[i] = src[at + sw];
            p11[i] = src[at + sw + 1];
        }
        RotatedRow r;
        r.mNeighbours[0] = p00;
        r.mNeighbours[1] = p10;
        r.mNeighbours[2] = p01;
        r.mNeighbours[3] = p11;
        r.mCount = int(n);
        r.mU = uint32_t(uint64_t(u));
        r.mV = uint32_t(uint64_t(v));
        r.mDU = uint32_t(uint64_t(du));
        r.mDV = uint32_t(uint64_t(dv));
        if constexpr (K == RotateOp::kTint)
            r.mWeightAlpha = job.mWeightAlpha;

        Pixel* d = RowAt<Pixel>(*job.mTarget, int(g.mY0 + j)) + g.mX0 + first;
        if constexpr (K == RotateOp::kBytes32)
        {
            RotateWhite32(d, r);
            continue;
        }
        sums.resize(3 * n);
        uint32_t* rb = sums.data();
        uint32_t* gr = rb + n;
        uint32_t* f = gr + n;
        RotateSums(r, rb, gr, f);
        for (size_t i = 0; i < n; ++i)
            d[i] = Pixel(RotateWrite<K>(c, d[i], rb[i], gr[i], f[i]));
    }
}

template <typename Pixel, RotateOp K> void RunRotate(const RotateJob& job, const RotateGeometry& g)
{
    const bool subpixel = UseSubpixelRows() && ToFixed(g.mCos) == 0x10000 && ToFixed(g.mSin) == 0;
    const bool kernels = UseRotateKernels();
    const SubpixelWrite write = SubpixelWriteFor(*job.mTarget, *job.mContext, K);
    WithSource(job.mValues, job.mIndices,
               [&](const auto& src)
               {
                   using Src = std::decay_t<decltype(src)>;
                   if (subpixel)
                       WalkSubpixel<Pixel, K, Src>(job, g, src, write);
                   else if (kernels)
                       WalkRotateRows<Pixel, K, Src>(job, g, src);
                   else
                       WalkRotate<Pixel, K, Src>(job, g, src);
               });
}

} // namespace

void surface_blit::UseScalarStretch(bool scalar)
{
    gScalarStretch = scalar;
}

bool TakesHardwareStretch(MemoryImage& src, const Color& color, int mode)
{
    src.UpdateAlphaFlags();
    return color == Color::White && mode == DRAWMODE_NORMAL && !src.mHasAlpha;
}

void BlitStretched(const SurfaceTarget& target, MemoryImage& src, const Rect& dest,
                   const Rect& srcRect, const Rect& clip, const Color& color, int mode,
                   bool fastStretch, const SurfaceStretchFn& hardwareStretch)
{
    if (!StretchUsable(target, src, srcRect, mode))
        return;
    StretchPart part;
    if (!ClipStretch(target, dest, srcRect, clip, false, part))
        return;
    const Rect& clipped = part.mClipped;

    if (fastStretch)
    {
        if (TakesHardwareStretch(src, color, mode) && hardwareStretch)
        {
            const int left = int(part.mX), top = int(part.mY);
            const int right = int(part.mX + part.mWidth), bottom = int(part.mY + part.mHeight);
            if (hardwareStretch(clipped, Rect(left, top, right - left, bottom - top)))
                return;
        }
        StretchNearest(target, src, srcRect, clipped, part.mX, part.mY, part.mWidth, part.mHeight,
                       color, mode, false);
        return;
    }

    // Smooth: resample the visible part, then blit it like any image.
    MemoryImage scratch(src.mApp);
    scratch.Allocate(clipped.mWidth, clipped.mHeight);
    uint32_t* bits = scratch.GetBits();
    if (!bits)
        return;
    ResampleSmooth(src, srcRect, dest, clipped, bits);
    scratch.MarkBitsChanged();
    const Rect all(0, 0, clipped.mWidth, clipped.mHeight);
    if (mode == DRAWMODE_NORMAL)
        BlitNormal(target, scratch, clipped.mX, clipped.mY, all, color);
    else
        BlitAdditive(target, scratch, clipped.mX, clipped.mY, all, color);
}

bool BlitStretchedOnto(const SurfaceTarget& target, MemoryImage& src, const Rect& dest,
                       const Rect& srcRect, const Rect& clip, const Color& color, int mode,
                       const PixelsBeneath& under, Rect* covered)
{
    *covered = Rect();
    if (!under.mBits || under.mBytes * 8 != target.mBitCount)
        return false;
    // Nothing drawn: nothing to put down either.
    if (!StretchUsable(target, src, srcRect, mode))
        return true;
    StretchPart part;
    if (!ClipStretch(target, dest, srcRect, clip, false, part))
        return true;
    const Rect& clipped = part.mClipped;
    if (!(clipped.Intersection(under.mRect) == clipped))
        return false;
    if (!StretchNearest(target, src, srcRect, clipped, part.mX, part.mY, part.mWidth, part.mHeight,
                        color, mode, false, &under))
        return false;
    *covered = clipped;
    return true;
}

void BlitStretchedMirror(const SurfaceTarget& target, MemoryImage& src, const Rect& dest,
                         const Rect& srcRect, const Rect& clip, const Color& color, int mode)
{
    if (!StretchUsable(target, src, srcRect, mode))
        return;
    StretchPart part;
    if (!ClipStretch(target, dest, srcRect, clip, true, part))
        return;
    StretchNearest(target, src, srcRect, part.mClipped, part.mX, part.mY, part.mWidth, part.mHeight,
                   color, mode, true);
}

namespace
{

// The checks every rotated blit makes, and its rows within the clip: false
// when it draws nothing.
bool PlaceRotated(const SurfaceTarget& target, MemoryImage& src, float x, float y,
                  const Rect& srcRect, const Rect& clip, int mode, double angle, float centerX,
                  float centerY, RotateGeometry& g)
{
    src.mDrawn = true;
    if (!TargetUsable(target) || (mode != DRAWMODE_NORMAL && mode != DRAWMODE_ADDITIVE))
        return false;
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0 ||
        !RectInside(srcRect, src.GetWidth(), src.GetHeight()))
        return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle) ||
        !std::isfinite(centerX) || !std::isfinite(centerY))
        return false;

    g.mCos = std::cos(angle);
    g.mSin = std::sin(angle);
    g.mX = x;
    g.mY = y;
    g.mCenterX = centerX;
    g.mCenterY = centerY;

    // Bounding box of the turned source rectangle, within the clip.
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int corner = 0; corner < 4; ++corner)
    {
        const double u = (corner & 1) ? srcRect.mWidth : 0;
        const double v = (corner & 2) ? srcRect.mHeight : 0;
        const double X = double(x) + centerX + (u - centerX) * g.mCos + (v - centerY) * g.mSin;
        const double Y = double(y) + centerY + (v - centerY) * g.mCos - (u - centerX) * g.mSin;
        minX = corner == 0 ? X : std::min(minX, X);
        maxX = corner == 0 ? X : std::max(maxX, X);
        minY = corner == 0 ? Y : std::min(minY, Y);
        maxY = corner == 0 ? Y : std::max(maxY, Y);
    }
    const Rect area = ClipToTarget(clip, clip, target);
    const DRect box = DRect(minX, minY, maxX - minX, maxY - minY)
                          .Intersection(DRect(area.mX, area.mY, area.mWidth, area.mHeight));
    if (!(box.mWidth > 0 && box.mHeight > 0))
        return false;
    g.mX0 = int(box.mX);
    g.mY0 = int(box.mY);
    g.mLastIndex = int64_t(box.mWidth - 1);
    g.mRows = int64_t(box.mHeight - 1) + 1;
    return true;
}

// The job of a rotated blit; false when the source has no pixels.
bool MakeRotateJob(const SurfaceTarget& target, MemoryImage& src, const Rect& srcRect,
                   const Context& c, RotateJob& job)
{
    src.UpdateAlphaFlags();
    job.mTarget = &target;
    job.mContext = &c;
    job.mIndices = PaletteIndices(src);
    job.mValues = job.mIndices ? src.mPalette : src.GetBits();
    if (!job.mValues)
        return false;
    job.mSourceWidth = size_t(src.GetWidth());
    job.mSrc = srcRect;
    job.mWeightAlpha = c.mA;
    // Worth building once for a source drawn again and again; a volatile
    // one changes between draws.
    if (!job.mIndices && !src.mVolatile)
        job.mRuns = src.GetRLAlpha();
    return true;
}

// The runs of equal values for a job that takes the sub-pixel rows straight
// from its values: built once for a source drawn again and again.
void AddSameRuns(MemoryImage& src, const RotateGeometry& g, RotateJob& job)
{
    if (job.mRuns && UseSubpixelRows() && ToFixed(g.mCos) == 0x10000 && ToFixed(g.mSin) == 0)
        job.mSame = src.GetRLSame();
}

} // namespace

bool BlitRotatedOnto(const SurfaceTarget& target, const uint32_t* under, int underWidth,
                     int underHeight, int underX, int underY, MemoryImage& src, float x, float y,
                     const Rect& srcRect, const Rect& clip, const Color& color)
{
    if (!under || !TargetUsable(target) || target.mBitCount != 32 || color == Color::White ||
        !UseSubpixelRows())
        return false;
    // The picture must cover the clip within the target, which must lie
    // whole in the target, as its own blit asks.
    const Rect area = ClipToTarget(clip, clip, target);
    const Rect place(underX, underY, underWidth, underHeight);
    if (area.mWidth <= 0 || area.mHeight <= 0 || place.Intersection(clip) != area)
        return false;
    const Context c(target, color);
    if (SubpixelWriteFor(target, c, RotateOp::kTint) != SubpixelWrite::kTint32 ||
        PaletteIndices(src))
        return false;
    UnderCopy copy;
    copy.mValues = under;
    copy.mWidth = size_t(underWidth);
    copy.mX = underX;
    copy.mY = underY;
    copy.mArea = area;
    auto copyRows = [&](int from, int to)
    {
        for (int row = from; row < to; ++row)
            copy.Copy(target, row, area.mX, area.mX + area.mWidth);
    };
    const int bottom = area.mY + area.mHeight;
    RotateGeometry g;
    RotateJob job;
    if (!PlaceRotated(target, src, x, y, srcRect, clip, DRAWMODE_NORMAL, 0.0, 0.0f, 0.0f, g) ||
        !MakeRotateJob(target, src, srcRect, c, job))
    {
        copyRows(area.mY, bottom);
        return true;
    }
    AddSameRuns(src, g, job);
    copyRows(area.mY, g.mY0);
    WalkSubpixel<uint32_t, RotateOp::kTint, DirectSource>(job, g, DirectSource{job.mValues},
                                                          SubpixelWrite::kTint32, &copy);
    copyRows(int(g.mY0 + g.mRows), bottom);
    return true;
}

void BlitRotated(const SurfaceTarget& target, MemoryImage& src, float x, float y,
                 const Rect& srcRect, const Rect& clip, const Color& color, int mode, double angle,
                 float centerX, float centerY)
{
    RotateGeometry g;
    if (!PlaceRotated(target, src, x, y, srcRect, clip, mode, angle, centerX, centerY, g))
        return;
    const Context c(target, color);
    RotateJob job;
    if (!MakeRotateJob(target, src, srcRect, c, job))
        return;
    AddSameRuns(src, g, job);

    const bool is32 = target.mBitCount == 32;
    if (mode == DRAWMODE_ADDITIVE)
    {
        if (!c.HasAddTables())
            return;
        is32 ? RunRotate<uint32_t, RotateOp::kAdd>(job, g)
             : RunRotate<uint16_t, RotateOp::kAdd>(job, g);
        return;
    }
    if (color != Color::White)
    {
        is32 ? RunRotate<uint32_t, RotateOp::kTint>(job, g)
             : RunRotate<uint16_t, RotateOp::kTint>(job, g);
        return;
    }
    switch (OrderedKind(target))
    {
    case FormatKind::k565:
        RunRotate<uint16_t, RotateOp::kSpread565>(job, g);
        break;
    case FormatKind::k555:
        RunRotate<uint16_t, RotateOp::kSpread555>(job, g);
        break;
    case FormatKind::k16:
        RunRotate<uint16_t, RotateOp::kMasked>(job, g);
        break;
    case FormatKind::k32:
        RunRotate<uint32_t, RotateOp::kBytes32>(job, g);
        break;
    case FormatKind::kNone:
        break;
    }
}

} // namespace FrameworkX
