#pragma once
// The sliding blocks' rules: the blocks in level pixels, the grab, the drag
// with its half-cell trail, the band and board limits, the collision that
// stops a block flush against another, and the key block's target. No
// widget and no drawing, so the puzzle's tables run headless; the widget
// (mv_slider_puzzle.h) forwards its mouse to it and draws what it holds.

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_geometry.h"

#include <string>
#include <vector>


struct MvSliderBlock
{
    bool mIsKey = false;
    // Pixels per board cell.
    int mCellSize = 0;
    int mId = 0;
    // Top-left corner in level coordinates; the block never glides, so a
    // position stands where the original kept a mover that was never moved.
    XeVector2d mPos;
    // x and y: the position truncated; the size in pixels.
    FrameworkX::Rect mRect;
    FrameworkX::Rect mTargetRect;
    std::string mImageId;
    // 1 horizontal; anything else moves vertically.
    int mDir = 2;
    // Time left of the collision flash.
    float mFlash = 0;

    bool IsHorizontal() const { return mDir == 1; }
};

// A record as the data manager hands it out, with its accessors' answers.
struct MvSliderLayout
{
    int mRows = 0;
    int mCols = 0;
    int mKey = 0;
    std::vector<MvSliderEntry> mEntries;
};

// Record `index` of the slider table through its accessors: a bad index
// reads as their answers for one (width -1, no entries).
MvSliderLayout MvSliderLayoutOf(const std::vector<MvSliderPuzzleInfo>& table, int index);

class MvSliderBoard
{
public:
    static constexpr int kBoardSize = 350;
    static constexpr int kBoardX = 47; // the board inside the panel picture
    static constexpr int kBoardY = 43;
    static constexpr float kFlashTime = 10;
    // The key block solves only once its x is past target x minus this.
    static constexpr int kKeySlack = 4;

    // The picture of an entry: key, horizontal or vertical, two or three cells.
    static std::string BlockImage(const MvSliderEntry& entry, bool isKey);
    // Why a record cannot be played ("" when it can): no columns or rows
    // (the cell size divides by the columns) or more than the board has
    // pixels, no blocks, a block or its target not wholly on the board, or
    // no key block (it could never be solved).
    static std::string CheckLayout(const MvSliderLayout& layout);

    // Lays the blocks out on the board of a panel whose top-left corner is
    // (panelX, panelY). The layout must have passed CheckLayout.
    void Build(const MvSliderLayout& layout, float panelX, float panelY);

    // A single left click (count 1) on a block holds it.
    void Grab(int x, int y, int clickCount);
    // A left release (count 1 or 2) lets go.
    void Release(int clickCount);
    void Drag(int x, int y);
    // The collision step of a drag on the proposed position; throws without
    // a held block.
    void CollisonAdjustments(XeVector2d& pos);
    // Lowers the flashes by dt (a fraction of an update).
    void StepFlashes(float dt);

    const std::vector<MvSliderBlock>& Blocks() const { return mBlocks; }
    int HeldBlock() const { return mHeldBlock; }
    bool IsSolved() const { return mSolved; }
    int Rows() const { return mRows; }
    int Cols() const { return mCols; }
    // The board's top-left corner in level coordinates.
    XeVector2d Origin() const { return mOrigin; }

private:
    std::vector<MvSliderBlock> mBlocks;
    int mHeldBlock = -1;
    float mGrabX = 0;
    float mGrabY = 0;
    XeVector2d mOrigin;
    int mRows = 0;
    int mCols = 0;
    bool mSolved = false;
};
