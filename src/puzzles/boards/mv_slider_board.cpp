// The sliding blocks' rules. Positions are floats and rectangles their
// truncation toward zero, as the drawing uses them; every test of the drag
// is made on the rectangles, so a block's edges are whole pixels.

#include "puzzles/boards/mv_slider_board.h"

#include <algorithm>
#include <stdexcept>

namespace
{

int Trunc(float v)
{
    // The cast truncates toward zero, so a position of -0.5 becomes 0.
    return static_cast<int>(v);
}

// Within a board of cols by rows cells, and at least one cell.
bool OnBoard(const MvCellRect& r, int cols, int rows)
{
    // The size is tested as mW <= cols - mX rather than mX + mW <= cols, so no sum of record
    // values can overflow; e.g. with 6 columns, x 4 and width 2 pass, width 3 fails.
    return r.mX >= 0 && r.mY >= 0 && r.mW > 0 && r.mH > 0 && r.mW <= cols - r.mX &&
           r.mH <= rows - r.mY;
}

} // namespace

MvSliderLayout MvSliderLayoutOf(const std::vector<MvSliderPuzzleInfo>& table, int index)
{
    MvSliderLayout layout;
    layout.mRows = GetSliderPuzzleHeight(table, index);
    layout.mCols = GetSliderPuzzleWidth(table, index);
    layout.mKey = GetSliderPuzzleKey(table, index);
    const int count = GetSliderPuzzleSliderCount(table, index);
    for (int i = 0; i < count; ++i)
    {
        MvSliderEntry entry;
        // An entry the accessor refuses is skipped, so the layout can hold fewer entries than the
        // count.
        if (GetSliderPuzzleSlider(table, index, i, entry))
            layout.mEntries.push_back(entry);
    }
    return layout;
}

std::string MvSliderBoard::BlockImage(const MvSliderEntry& entry, bool isKey)
{
    if (isKey)
        return entry.mRect.mW == 3 ? "MV_IMG_CMN_SLIDER_KEY_3" : "MV_IMG_CMN_SLIDER_KEY_2";
    if (entry.mDir == 1)
        return entry.mRect.mW == 3 ? "MV_IMG_CMN_SLIDER_HORZ_3" : "MV_IMG_CMN_SLIDER_HORZ_2";
    // A vertical three-cell picture needs direction 2 and height 3; every other case falls to the
    // two-cell vertical one.
    if (entry.mDir == 2 && entry.mRect.mH == 3)
        return "MV_IMG_CMN_SLIDER_VERT_3";
    return "MV_IMG_CMN_SLIDER_VERT_2";
}

std::string MvSliderBoard::CheckLayout(const MvSliderLayout& layout)
{
    const int cols = layout.mCols;
    const int rows = layout.mRows;
    // A cell is at least a pixel, and every block lies on the board, so no
    // cell times a pixel size can overflow.
    if (cols <= 0 || rows <= 0 || cols > kBoardSize || rows > kBoardSize)
        return "the board is " + std::to_string(cols) + " by " + std::to_string(rows) + " cells";
    if (layout.mEntries.empty())
        return "it has no blocks";
    for (const MvSliderEntry& e : layout.mEntries)
        if (!OnBoard(e.mRect, cols, rows) || !OnBoard(e.mTarget, cols, rows))
            return "block " + std::to_string(e.mId) + " or its target lies off the board";
    // The key id must match at least one block; Build marks every block with that id as the key.
    const bool hasKey = std::any_of(layout.mEntries.begin(), layout.mEntries.end(),
                                    [&](const MvSliderEntry& e) { return e.mId == layout.mKey; });
    if (!hasKey)
        return "no block has the key id " + std::to_string(layout.mKey);
    return std::string();
}

void MvSliderBoard::Build(const MvSliderLayout& layout, float panelX, float panelY)
{
    mBlocks.clear();
    mHeldBlock = -1;
    mSolved = false;
    mRows = layout.mRows;
    mCols = layout.mCols;
    // Cells are square and sized from the columns alone, by integer division, e.g. 6 columns give
    // 350 / 6 = 58 pixels, so the blocks span 348 of the 350 pixels.
    const int cell = mCols > 0 ? kBoardSize / mCols : 0;
    mOrigin = XeVector2d(kBoardX + panelX, kBoardY + panelY);
    for (const MvSliderEntry& entry : layout.mEntries)
    {
        MvSliderBlock block;
        block.mIsKey = entry.mId == layout.mKey;
        block.mCellSize = cell;
        block.mId = entry.mId;
        block.mDir = entry.mDir;
        block.mImageId = BlockImage(entry, block.mIsKey);
        // Block corners are whole multiples of the cell from the board's origin.
        block.mPos = XeVector2d(float(entry.mRect.mX * cell) + mOrigin.x,
                                float(entry.mRect.mY * cell) + mOrigin.y);
        block.mRect = FrameworkX::Rect(Trunc(block.mPos.x), Trunc(block.mPos.y),
                                       entry.mRect.mW * cell, entry.mRect.mH * cell);
        block.mTargetRect = FrameworkX::Rect(Trunc(float(entry.mTarget.mX * cell) + mOrigin.x),
                                             Trunc(float(entry.mTarget.mY * cell) + mOrigin.y),
                                             entry.mTarget.mW * cell, entry.mTarget.mH * cell);
        mBlocks.push_back(block);
    }
}

void MvSliderBoard::Grab(int x, int y, int clickCount)
{
    // Only a single press grabs; a double click's second press holds nothing new.
    if (clickCount != 1)
        return;
    // The first block in layout order that contains the point is held.
    for (size_t i = 0; i < mBlocks.size(); ++i)
    {
        if (mBlocks[i].mRect.Contains(x, y))
        {
            mHeldBlock = int(i);
            // The pointer's offset into the block is kept, so the block follows the pointer
            // without jumping its corner to it.
            mGrabX = float(x) - mBlocks[i].mPos.x;
            mGrabY = float(y) - mBlocks[i].mPos.y;
            return;
        }
    }
}

void MvSliderBoard::Release(int clickCount)
{
    // Any other click count leaves the block held.
    if (clickCount == 1 || clickCount == 2)
        mHeldBlock = -1;
}

void MvSliderBoard::Drag(int x, int y)
{
    if (mHeldBlock < 0)
        return;
    MvSliderBlock& b = mBlocks[size_t(mHeldBlock)];
    const FrameworkX::Rect& r = b.mRect;
    // Leaving the block's own row (or column) drops it where it is.
    if (b.IsHorizontal() ? (y < r.mY || y >= r.mY + r.mHeight) : (x < r.mX || x >= r.mX + r.mWidth))
    {
        mHeldBlock = -1;
        return;
    }

    // At most half a cell per drag event, e.g. 6 columns allow 350 / 12, about 29.2 pixels, so a
    // fast pointer is followed over several events.
    const float step = float(kBoardSize) / float(mCols * 2);
    XeVector2d pos = b.mPos;
    if (b.IsHorizontal())
        pos.x -= std::clamp(b.mPos.x - (float(x) - mGrabX), -step, step);
    else
        pos.y -= std::clamp(b.mPos.y - (float(y) - mGrabY), -step, step);
    // The left and top limits hold for every block, the key included; the right and bottom limits
    // below apply only to the other blocks.
    pos.x = std::max(pos.x, mOrigin.x);
    pos.y = std::max(pos.y, mOrigin.y);

    // A collision can drop the hold and pull the position back flush against the block it hit.
    CollisonAdjustments(pos);

    if (b.mIsKey)
    {
        const FrameworkX::Rect moved(Trunc(pos.x), Trunc(pos.y), r.mWidth, r.mHeight);
        // The key solves once its moved rectangle overlaps the target and its x is past the
        // target's x minus kKeySlack; its x is then held at or before the target's x.
        if (moved.Intersects(b.mTargetRect) && pos.x > float(b.mTargetRect.mX - kKeySlack))
            mSolved = true;
        pos.x = std::min(pos.x, float(b.mTargetRect.mX));
    }
    else
    {
        const float right = mOrigin.x + kBoardSize;
        const float bottom = mOrigin.y + kBoardSize;
        // E.g. a board origin of 300 and a block 116 wide stop at 300 + 350 - 116 = 534.
        if (float(r.mWidth) + pos.x > right)
            pos.x = right - float(r.mWidth);
        if (float(r.mHeight) + pos.y > bottom)
            pos.y = bottom - float(r.mHeight);
    }
    b.mPos = pos;
    // Only x and y are refreshed; the size in pixels stays as Build set it.
    b.mRect.mX = Trunc(pos.x);
    b.mRect.mY = Trunc(pos.y);
}

void MvSliderBoard::CollisonAdjustments(XeVector2d& pos)
{
    if (mHeldBlock < 0)
        throw std::runtime_error("MvSliderPuzzle::CollisonAdjustments(): No moused slider!");
    const size_t held = size_t(mHeldBlock);
    const MvSliderBlock& b = mBlocks[held];
    const FrameworkX::Rect t(Trunc(pos.x), Trunc(pos.y), b.mRect.mWidth, b.mRect.mHeight);
    for (size_t i = 0; i < mBlocks.size(); ++i)
    {
        if (i == held)
            continue;
        MvSliderBlock& o = mBlocks[i];
        const FrameworkX::Rect& q = o.mRect;
        // Strict comparisons: blocks whose edges only touch do not collide, so a block flush
        // against another can still slide away from it.
        if (!(q.mX + q.mWidth > t.mX && q.mY + q.mHeight > t.mY && q.mX < t.mX + t.mWidth &&
              q.mY < t.mY + t.mHeight))
            continue;
        // Any hit drops the hold and lights the block that was hit for kFlashTime.
        mHeldBlock = -1;
        o.mFlash = kFlashTime;
        // The side comes from where the held block was before this move.
        if (b.IsHorizontal())
        {
            if (b.mRect.mX < q.mX)
            {
                // Coming from the left, the block stops with its right edge on the other's left
                // edge, e.g. another block at 200 and this one 116 wide stop at 84.
                if (float(b.mRect.mWidth) + pos.x > float(q.mX))
                    pos.x = float(q.mX - b.mRect.mWidth);
            }
            else if (float(q.mX + q.mWidth) > pos.x)
                pos.x = float(q.mX + q.mWidth);
        }
        else
        {
            if (b.mRect.mY < q.mY)
            {
                if (float(b.mRect.mHeight) + pos.y > float(q.mY))
                    pos.y = float(q.mY - b.mRect.mHeight);
            }
            else if (float(q.mY + q.mHeight) > pos.y)
                pos.y = float(q.mY + q.mHeight);
        }
        // Only the first overlapping block is handled on each drag event.
        return;
    }
}

void MvSliderBoard::StepFlashes(float dt)
{
    for (MvSliderBlock& block : mBlocks)
        if (block.mFlash > 0)
            block.mFlash -= dt;
}
