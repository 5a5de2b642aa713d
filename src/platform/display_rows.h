#pragma once
// Writing frames into a window's own pixels, for presenting without a
// renderer. The frame (or a rectangle of it) is scaled nearest-neighbour into
// the place FitFrame gives it, turned into the window's pixel format, with
// black bars around it; and unless the whole window is to be written, only
// rows that differ from what the window holds are written, so the video
// system is handed just the bands that changed. Comparing a row costs less
// than sending it, and most rows of a still screen are unchanged.
//
// Plain memory only: the display's SDL side lends the window's pixels.

#include "platform/display.h"
#include "platform/window.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform
{

// Pixels somewhere in memory, rows mPitch bytes apart.
struct PixelRows
{
    uint8_t* mPixels = nullptr;
    int32_t mPitch = 0;
    int mWidth = 0;
    int mHeight = 0;
    // 16 or 32 bits per pixel and the colour channels' masks.
    PixelFormat mFormat;
    // Bits set in every pixel written (a window's alpha channel).
    uint32_t mOpaqueBits = 0;
};

// How changed rows are copied into the window's pixels: plainly, or with
// streaming stores that bypass the caches. Which costs less, counting the
// reader of those pixels (the video system, another process), depends on
// where that reader runs: on another core, a plain copy first takes back each
// line from that core's cache; on the writer's own, the reader finds the
// pixels in the cache the plain copy left them in. The system moves
// processes about, so the writer keeps choosing.
enum class RowCopy
{
    Plain,
    Streaming,
};

// Chooses the way for the next large write from what each cost lately,
// trying the other way now and then.
class RowCopyChooser
{
public:
    RowCopy Next();
    // A write the way given took this long, until the video system had
    // taken it, for this many bytes copied.
    void Took(RowCopy how, double nanoseconds, size_t bytes);

private:
    // Nanoseconds a byte, 0 while unknown.
    double mCost[2] = {0, 0};
    unsigned mWrites = 0;
};

class FrameRowWriter
{
public:
    // Frames can be written into pixels of this format: 16 or 32 bits a
    // pixel, each channel at most 8 bits wide.
    static bool CanWrite(const PixelFormat& window);

    // Writes the rectangle r of frame into window, the frame shown at view
    // (window coordinates; what lies outside the window is cut). With whole,
    // every pixel of the window is written (r is then the whole frame and
    // the bars are filled black); otherwise only the window rows showing r
    // that differ from what they hold. The window rectangles written are
    // appended to bands, a few at most (near bands are merged). False when
    // the formats cannot be written (nothing is then written).
    // A 16-bit frame's colours are widened by widen16, the 0xRRGGBB of each
    // of the 65536 pixel values (what the renderer would have shown for
    // them), or by PixelToArgb when it is null.
    bool Write(const PixelRows& frame, SurfaceRect r, const PixelRows& window,
               const FrameView& view, bool whole, std::vector<SurfaceRect>& bands,
               const uint32_t* widen16 = nullptr);

    // The last write was taken by the video system this long after it
    // began: how the way its rows were copied is chosen for large writes.
    void Shown(double nanoseconds);
    // Every write copies rows this way (tests); none: chosen as it goes.
    void ForceRowCopy(const RowCopy* how);

private:
    // Frame pixel to window pixel for 16-bit frames, built for one pair of
    // formats.
    void BuildTable(const PixelRows& frame, const PixelRows& window, const uint32_t* widen16);
    // One frame row as window pixels for window columns [left, right).
    void ConvertRow(const PixelRows& frame, int sy, const PixelRows& window, int left, int right);

    std::vector<uint32_t> mTable;
    PixelFormat mTableFrame;
    PixelFormat mTableWindow;
    uint32_t mTableOpaque = 0;
    const uint32_t* mTableWiden = nullptr;
    // The frame column of each window column from the view's left, kept
    // while the frame's width and its place in the window stay.
    void BuildColumns(int frameWidth, int viewLeft, int viewWidth, int x0, int x1);
    std::vector<int> mColumns;
    std::array<int, 5> mColumnsKey{-1, -1, -1, -1, -1};
    std::vector<uint8_t> mRow;
    RowCopyChooser mChooser;
    // The last write was a chosen one, to be timed by Shown.
    bool mTimed = false;
    RowCopy mTimedCopy = RowCopy::Plain;
    size_t mTimedBytes = 0;
    bool mForced = false;
    RowCopy mForcedCopy = RowCopy::Plain;
};

} // namespace platform
