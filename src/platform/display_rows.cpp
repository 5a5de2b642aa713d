// Frames into a window's own pixels (see display_rows.h). A frame of the
// window's format shown at its own size is compared and copied row by row as
// it is; anything else goes through one converted row per frame row, reused
// for every window row that shows it.

#include "platform/display_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform
{

namespace
{

// Changed bands closer than this many rows are sent as one: every band is a
// request of its own to the video system.
constexpr int kBandGap = 8;
// More bands than this are sent as the one band around them all.
constexpr size_t kMaxBands = 16;

// Rows at least this long may go to the window with streaming stores.
constexpr size_t kStreamBytes = 512;
// Writes that may copy this much are copied the way chosen, and timed with
// the video system's taking of them (Shown); the rest are too short to tell
// and go plainly.
constexpr size_t kChosenBytes = size_t(256) << 10;
// One chosen write in this many goes the other way, to follow a change.
constexpr unsigned kProbeEvery = 32;
// Streaming is kept to only while it costs clearly less than plain, so that
// the noise of the timing does not swap the ways back and forth.
constexpr double kStreamShare = 0.9;

void CopyToWindow(uint8_t* to, const uint8_t* from, size_t bytes, RowCopy how)
{
#if defined(__SSE2__)
    if (how == RowCopy::Streaming && bytes >= kStreamBytes)
    {
        // The ends off the 64-byte lines go plainly: a part of a line
        // streamed costs a write of its own.
        const size_t head = (64 - (reinterpret_cast<uintptr_t>(to) & 63)) & 63;
        std::memcpy(to, from, head);
        size_t i = head;
        for (; i + 64 <= bytes; i += 64)
        {
            const __m128i* in = reinterpret_cast<const __m128i*>(from + i);
            __m128i* out = reinterpret_cast<__m128i*>(to + i);
            const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1),
                          c = _mm_loadu_si128(in + 2), d = _mm_loadu_si128(in + 3);
            _mm_stream_si128(out, a);
            _mm_stream_si128(out + 1, b);
            _mm_stream_si128(out + 2, c);
            _mm_stream_si128(out + 3, d);
        }
        std::memcpy(to + i, from + i, bytes - i);
        return;
    }
#else
    (void)how;
#endif
    std::memcpy(to, from, bytes);
}

// Streamed stores reach the pixels before the window is handed over.
void StreamDone()
{
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// One 8-bit channel value into its place in a mask, keeping the top bits.
uint32_t PutChannel(uint32_t value, uint32_t mask)
{
    if (!mask)
        return 0;
    const int bits = MaskBitCount(mask);
    return ((value >> (8 - bits)) << MaskLowBit(mask)) & mask;
}

// 0x??RRGGBB into a window pixel.
uint32_t Pack(uint32_t rgb, const PixelFormat& f, uint32_t opaque)
{
    return PutChannel((rgb >> 16) & 0xFF, f.mRedMask) |
           PutChannel((rgb >> 8) & 0xFF, f.mGreenMask) | PutChannel(rgb & 0xFF, f.mBlueMask) |
           opaque;
}

// The frame pixel, of `from` in a span, that the i-th of `to` window pixels
// shows: the one under its centre (the upper one where the centre falls on
// the edge between two).
int Nearest(int i, int from, int to)
{
    return int((int64_t(2 * i + 1) * from) / (int64_t(2) * to));
}

uint32_t ReadPixel(const uint8_t* row, int x, int bits)
{
    return bits == 16 ? reinterpret_cast<const uint16_t*>(row)[x]
                      : reinterpret_cast<const uint32_t*>(row)[x];
}

void FillSpan(uint8_t* row, int from, int to, int bits, uint32_t value)
{
    if (to <= from)
        return;
    if (bits == 16)
        std::fill(reinterpret_cast<uint16_t*>(row) + from, reinterpret_cast<uint16_t*>(row) + to,
                  uint16_t(value));
    else
        std::fill(reinterpret_cast<uint32_t*>(row) + from, reinterpret_cast<uint32_t*>(row) + to,
                  value);
}

// Merges the bands appended from index first on (all of one width, top to
// bottom).
void MergeBands(std::vector<SurfaceRect>& bands, size_t first)
{
    if (bands.size() - first < 2)
        return;
    size_t out = first;
    for (size_t i = first + 1; i < bands.size(); ++i)
    {
        if (bands[i].mTop - bands[out].mBottom < kBandGap)
            bands[out].mBottom = bands[i].mBottom;
        else
            bands[++out] = bands[i];
    }
    bands.resize(out + 1);
    if (bands.size() - first > kMaxBands)
    {
        bands[first].mBottom = bands.back().mBottom;
        bands.resize(first + 1);
    }
}

} // namespace

RowCopy RowCopyChooser::Next()
{
    if (mCost[int(RowCopy::Plain)] == 0)
        return RowCopy::Plain;
    if (mCost[int(RowCopy::Streaming)] == 0)
        return RowCopy::Streaming;
    const RowCopy cheaper =
        mCost[int(RowCopy::Streaming)] < kStreamShare * mCost[int(RowCopy::Plain)]
            ? RowCopy::Streaming
            : RowCopy::Plain;
    if (++mWrites % kProbeEvery != 0)
        return cheaper;
    return cheaper == RowCopy::Plain ? RowCopy::Streaming : RowCopy::Plain;
}

void RowCopyChooser::Took(RowCopy how, double nanoseconds, size_t bytes)
{
    if (bytes == 0 || !(nanoseconds > 0))
        return;
    double cost = nanoseconds / double(bytes);
    double& kept = mCost[int(how)];
    // Followed over a few writes, and a rise by at most twice what was kept:
    // one write preempted must not turn the choice.
    if (kept != 0)
        cost = kept + (std::min(cost, 2 * kept) - kept) / 4;
    kept = cost;
}

void FrameRowWriter::ForceRowCopy(const RowCopy* how)
{
    mForced = how != nullptr;
    if (how)
        mForcedCopy = *how;
}

bool FrameRowWriter::CanWrite(const PixelFormat& f)
{
    if (f.mBits != 16 && f.mBits != 32)
        return false;
    for (uint32_t mask : {f.mRedMask, f.mGreenMask, f.mBlueMask})
        if (MaskBitCount(mask) > 8)
            return false;
    return true;
}

void FrameRowWriter::BuildTable(const PixelRows& frame, const PixelRows& window,
                                const uint32_t* widen16)
{
    if (!mTable.empty() && mTableFrame == frame.mFormat && mTableWindow == window.mFormat &&
        mTableOpaque == window.mOpaqueBits && mTableWiden == widen16)
        return;
    mTable.resize(65536);
    for (uint32_t v = 0; v < 65536; ++v)
        mTable[v] = Pack(widen16 ? widen16[v] : PixelToArgb(v, frame.mFormat), window.mFormat,
                         window.mOpaqueBits);
    mTableFrame = frame.mFormat;
    mTableWindow = window.mFormat;
    mTableOpaque = window.mOpaqueBits;
    mTableWiden = widen16;
}

void FrameRowWriter::ConvertRow(const PixelRows& frame, int sy, const PixelRows& window, int left,
                                int right)
{
    const uint8_t* in = frame.mPixels + size_t(sy) * size_t(frame.mPitch);
    const int* columns = mColumns.data();
    const int n = right - left;
    const int fbits = frame.mFormat.mBits;
    const int wbits = window.mFormat.mBits;
    mRow.resize(size_t(n) * size_t(wbits / 8));
    const bool same = frame.mFormat == window.mFormat;
    const uint32_t channels =
        window.mFormat.mRedMask | window.mFormat.mGreenMask | window.mFormat.mBlueMask;
    const bool xrgb = frame.mFormat == FormatOf(PixelLayout::XRGB8888);
    auto convert = [&](uint32_t v) -> uint32_t
    {
        if (same)
            return window.mOpaqueBits ? (v & channels) | window.mOpaqueBits : v;
        if (fbits == 16)
            return mTable[v];
        return Pack(xrgb ? v : PixelToArgb(v, frame.mFormat), window.mFormat, window.mOpaqueBits);
    };
    if (wbits == 32)
    {
        uint32_t* out = reinterpret_cast<uint32_t*>(mRow.data());
        if (same && !window.mOpaqueBits)
        {
            const uint32_t* from = reinterpret_cast<const uint32_t*>(in);
            const int* c = columns + left;
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const uint32_t a = from[c[i]], b = from[c[i + 1]], d = from[c[i + 2]],
                               e = from[c[i + 3]];
                out[i] = a;
                out[i + 1] = b;
                out[i + 2] = d;
                out[i + 3] = e;
            }
            for (; i < n; ++i)
                out[i] = from[c[i]];
        }
        else
            for (int i = 0; i < n; ++i)
                out[i] = convert(ReadPixel(in, columns[left + i], fbits));
    }
    else
    {
        uint16_t* out = reinterpret_cast<uint16_t*>(mRow.data());
        for (int i = 0; i < n; ++i)
            out[i] = uint16_t(convert(ReadPixel(in, columns[left + i], fbits)));
    }
}

void FrameRowWriter::BuildColumns(int frameWidth, int viewLeft, int viewWidth, int x0, int x1)
{
    const std::array<int, 5> key{frameWidth, viewLeft, viewWidth, x0, x1};
    if (key == mColumnsKey)
        return;
    mColumns.resize(size_t(std::max(x1, 1)));
    for (int x = x0; x < x1; ++x)
        mColumns[size_t(x)] = Nearest(x - viewLeft, frameWidth, viewWidth);
    mColumnsKey = key;
}

void FrameRowWriter::Shown(double nanoseconds)
{
    if (mTimed)
        mChooser.Took(mTimedCopy, nanoseconds, mTimedBytes);
    mTimed = false;
}

bool FrameRowWriter::Write(const PixelRows& frame, SurfaceRect r, const PixelRows& window,
                           const FrameView& view, bool whole, std::vector<SurfaceRect>& bands,
                           const uint32_t* widen16)
{
    mTimed = false;
    if (!CanWrite(window.mFormat) || (frame.mFormat.mBits != 16 && frame.mFormat.mBits != 32) ||
        !frame.mPixels || !window.mPixels || frame.mWidth <= 0 || frame.mHeight <= 0 ||
        window.mWidth <= 0 || window.mHeight <= 0)
        return false;
    if (whole)
        r = SurfaceRect{0, 0, frame.mWidth, frame.mHeight};
    r.mLeft = std::max(r.mLeft, 0);
    r.mTop = std::max(r.mTop, 0);
    r.mRight = std::min(r.mRight, frame.mWidth);
    r.mBottom = std::min(r.mBottom, frame.mHeight);

    const int wbits = window.mFormat.mBits;
    const size_t wbpp = size_t(wbits / 8);
    const int vw = std::max(view.mWidth, 0);
    const int vh = std::max(view.mHeight, 0);
    // The window's columns and rows that show the frame.
    const int x0 = std::clamp(view.mLeft, 0, window.mWidth);
    const int x1 = std::clamp(view.mLeft + vw, x0, window.mWidth);
    const int y0 = std::clamp(view.mTop, 0, window.mHeight);
    const int y1 = std::clamp(view.mTop + vh, y0, window.mHeight);

    if (whole)
        for (int y = 0; y < window.mHeight; ++y)
        {
            uint8_t* row = window.mPixels + size_t(y) * size_t(window.mPitch);
            if (y < y0 || y >= y1)
                FillSpan(row, 0, window.mWidth, wbits, window.mOpaqueBits);
            else
            {
                FillSpan(row, 0, x0, wbits, window.mOpaqueBits);
                FillSpan(row, x1, window.mWidth, wbits, window.mOpaqueBits);
            }
        }

    // Window columns by their distance from the view's left; the frame
    // columns they show only grow, so those showing r lie side by side. At
    // the frame's own size each shows its own, found with no division.
    const bool ownWidth = vw == frame.mWidth;
    const bool ownHeight = vh == frame.mHeight;
    const auto frameRow = [&](int y)
    { return ownHeight ? y - view.mTop : Nearest(y - view.mTop, frame.mHeight, vh); };
    BuildColumns(frame.mWidth, view.mLeft, vw, x0, x1);
    int left, right, top, bottom;
    if (ownWidth)
    {
        left = std::clamp(view.mLeft + r.mLeft, x0, x1);
        right = std::clamp(view.mLeft + r.mRight, left, x1);
    }
    else
    {
        left = x0;
        while (left < x1 && mColumns[size_t(left)] < r.mLeft)
            ++left;
        right = left;
        while (right < x1 && mColumns[size_t(right)] < r.mRight)
            ++right;
    }
    if (ownHeight)
    {
        top = std::clamp(view.mTop + r.mTop, y0, y1);
        bottom = std::clamp(view.mTop + r.mBottom, top, y1);
    }
    else
    {
        top = y0;
        while (top < y1 && frameRow(top) < r.mTop)
            ++top;
        bottom = top;
        while (bottom < y1 && frameRow(bottom) < r.mBottom)
            ++bottom;
    }

    const size_t first = bands.size();
    if (left < right && top < bottom)
    {
        const bool direct =
            frame.mFormat == window.mFormat && !window.mOpaqueBits && vw == frame.mWidth;
        if (!direct && frame.mFormat.mBits == 16 && frame.mFormat != window.mFormat)
            BuildTable(frame, window, widen16);
        const size_t bytes = size_t(right - left) * wbpp;
        const bool chosen = bytes >= kStreamBytes && bytes * size_t(bottom - top) >= kChosenBytes;
        const RowCopy how = mForced ? mForcedCopy : chosen ? mChooser.Next() : RowCopy::Plain;
        size_t copied = 0;
        int converted = -1;
        int bandTop = -1;
        for (int y = top; y < bottom; ++y)
        {
            const int sy = frameRow(y);
            const uint8_t* from;
            if (direct)
                from = frame.mPixels + size_t(sy) * size_t(frame.mPitch) +
                       size_t(mColumns[size_t(left)]) * wbpp;
            else
            {
                if (sy != converted)
                    ConvertRow(frame, sy, window, left, right);
                converted = sy;
                from = mRow.data();
            }
            uint8_t* to = window.mPixels + size_t(y) * size_t(window.mPitch) + size_t(left) * wbpp;
            const bool changed = whole || std::memcmp(to, from, bytes) != 0;
            if (changed)
            {
                CopyToWindow(to, from, bytes, how);
                copied += bytes;
                if (bandTop < 0)
                    bandTop = y;
            }
            else if (bandTop >= 0)
            {
                bands.push_back(SurfaceRect{left, bandTop, right, y});
                bandTop = -1;
            }
        }
        if (bandTop >= 0)
            bands.push_back(SurfaceRect{left, bandTop, right, bottom});
        if (how == RowCopy::Streaming)
            StreamDone();
        // Writes that copied little would time mostly the compare.
        if (chosen && !mForced && copied >= kChosenBytes)
        {
            mTimed = true;
            mTimedCopy = how;
            mTimedBytes = copied;
        }
    }
    if (whole)
    {
        bands.resize(first);
        bands.push_back(SurfaceRect{0, 0, window.mWidth, window.mHeight});
    }
    MergeBands(bands, first);
    return true;
}

} // namespace platform
