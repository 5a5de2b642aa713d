// The jigsaw's rules. Turns and slides step by drawn frames (dt ticks);
// every duration counts fixed updates.

#include "puzzles/boards/mv_jigsaw_board.h"

#include "gamedata/xe_puzzle_data.h"
#include "puzzles/contraptions/mv_puzzle_host.h"
#include "resources/xe_image_lib.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>
#include <cmath>

namespace
{

// Wholly inside (0, 0, w, h); NaN and the infinities fail the comparisons.
bool Inside(const FrameworkX::FRect& r, float w, float h)
{
    // With w = 560 and h = 400, a rectangle at x = 500 passes with width 60 (500 + 60 <= 560) and
    // fails with width 61. Any negative origin or size fails.
    return r.mX >= 0 && r.mY >= 0 && r.mWidth >= 0 && r.mHeight >= 0 && r.mX + r.mWidth <= w &&
           r.mY + r.mHeight <= h;
}

} // namespace

std::string MvJigsawBoard::CheckRecord(const MvJigsawInfo& info)
{
    // The record's own problem check runs first, and any message it gives is returned unchanged.
    // The geometry checks below therefore only see records it accepts.
    if (std::string why = MvJigsawProblem(info); !why.empty())
        return why;
    // Build converts the rectangles to ints: each must lie on the board, and
    // each cel on a sheet no image may exceed.
    const float sheet = float(FrameworkX::ImageLib::kMaxImageSide);
    // Stops at the first failing piece, so only one message is ever reported.
    for (int i = 0; i < kPieces; ++i)
    {
        if (!Inside(info.mSrcRects[size_t(i)], sheet, sheet))
            return "piece " + std::to_string(i) + " is cut from outside any picture";
        if (!Inside(info.mDstRects[size_t(i)], float(kBoardW), float(kBoardH)))
            return "piece " + std::to_string(i) + " belongs off the board";
    }
    // An empty string is the "record passes" answer that Build expects.
    return std::string();
}

void MvJigsawBoard::Build(const MvJigsawInfo& info, int panelX, int panelY,
                          const std::vector<int>& placed)
{
    // All three lists and the held index are reset, so calling Build again redeals from scratch
    // rather than adding to the old deal.
    mPlaced.clear();
    mInventory.clear();
    mPool.clear();
    mHeld = -1;
    for (int i = 0; i < kPieces; ++i)
    {
        const FrameworkX::FRect& src = info.mSrcRects[size_t(i)];
        const FrameworkX::FRect& dst = info.mDstRects[size_t(i)];
        MvJigsawPiece piece;
        piece.mSource =
            FrameworkX::Rect(int(src.mX), int(src.mY), int(src.mWidth), int(src.mHeight));
        // The target is offset by the panel and the board origin. For example, panelX = 100 and
        // dst.mX = 80 give 100 + 39 + 80 = 219, truncated to int.
        piece.mTarget = FrameworkX::Rect(int(float(panelX + kBoardX) + dst.mX),
                                         int(float(panelY + kBoardY) + dst.mY), int(dst.mWidth),
                                         int(dst.mHeight));
        // One of 0, 90, 180 or 270 degrees, from rand % 4. It is drawn for every piece before the
        // placed list is applied, so the sequence of PuzzleRand calls does not depend on `placed`.
        piece.mAngle = XeAutoNumChgr(float(90 * (mHost.PuzzleRand() % 4)));
        piece.mIndex = i;
        mPool.push_back(piece);
    }
    // An index not in the pool is skipped. This covers unknown numbers, and a repeated number
    // whose piece was already moved out by its first occurrence.
    for (int index : placed)
    {
        auto at = std::find_if(mPool.begin(), mPool.end(),
                               [index](const MvJigsawPiece& p) { return p.mIndex == index; });
        if (at == mPool.end())
            continue;
        MvJigsawPiece piece = *at;
        mPool.erase(at);
        // Placed pieces are upright. The mover starts and ends at the target's top-left, so the
        // piece sits still there instead of sliding.
        piece.mAngle = XeAutoNumChgr(0);
        piece.mMover.SetPositions(XeVector2d(float(piece.mTarget.mX), float(piece.mTarget.mY)),
                                  XeVector2d(float(piece.mTarget.mX), float(piece.mTarget.mY)));
        mPlaced.push_back(piece);
    }
    // Keeps mPlaced in the drawing order PlacedIndices reports.
    SortPlaced();

    // Slot size: 560 / 7 * 0.6 = 48 by 400 / 5 * 0.6 = 48. The gap is (402 - 5 * 48) / 6 = 27, and
    // slotX = panelX + 613 + (75 - 48) * 0.5 = panelX + 626.5.
    const int slotW = int((kBoardW / float(kColumns)) * kInventoryScale);
    const int slotH = int((kBoardH / float(kRows)) * kInventoryScale);
    const int gap = int((kColumnH - kSlots * slotH) / 6.0);
    const float slotX = float(panelX + kColumnX) + float(kColumnW - slotW) * 0.5f;
    // Stops early when the pool runs dry, for example when more than 30 pieces start placed.
    for (int k = 0; k < kSlots && !mPool.empty(); ++k)
    {
        const size_t pick = size_t(mHost.PuzzleRand()) % mPool.size();
        // Slot k sits at panelY + 50 + 48k + 27(k + 1), so slot 0 is at panelY + 77 and slot 4 at
        // panelY + 377.
        const float slotY = float(panelY + kColumnY + slotH * k + gap * (k + 1));
        MvJigsawPiece piece = mPool[pick];
        piece.mSlot = FrameworkX::Rect(int(slotX), int(slotY), slotW, slotH);
        // Home is the slot centre. The mover starts and ends there, so the piece rests in its
        // slot.
        piece.mHome[0] = slotX + float(slotW) / 2;
        piece.mHome[1] = slotY + float(slotH) / 2;
        piece.mMover.SetPositions(XeVector2d(piece.mHome[0], piece.mHome[1]),
                                  XeVector2d(piece.mHome[0], piece.mHome[1]));
        mPool.erase(mPool.begin() + std::ptrdiff_t(pick));
        mInventory.push_back(piece);
    }
}

void MvJigsawBoard::LeftClick(int x, int y)
{
    // While a piece is carried, any left click ends the carry: it snaps into place if it fits,
    // otherwise it slides home.
    if (mHeld >= 0)
    {
        if (HeldFits())
            PlaceHeld();
        else
            Drop();
        return;
    }
    for (size_t i = 0; i < mInventory.size(); ++i)
    {
        MvJigsawPiece& piece = mInventory[i];
        const FrameworkX::Rect& s = piece.mSlot;
        // A piece still sliding back cannot be picked. The first piece in inventory order under
        // the point wins.
        if (piece.mMover.IsMoving() || x < s.mX || x >= s.mX + s.mWidth || y < s.mY ||
            y >= s.mY + s.mHeight)
            continue;
        // mHeld indexes mInventory. It stays valid because only PlaceHeld changes the inventory,
        // and PlaceHeld clears mHeld.
        mHeld = int(i);
        // The piece's centre jumps to the cursor; MoveHeld keeps it there afterwards.
        piece.mMover.SetCurrentPosition(XeVector2d(float(x), float(y)));
        mHost.PuzzleChangeCursor(FrameworkX::CURSOR_NONE);
        return;
    }
}

void MvJigsawBoard::RightClick()
{
    if (mHeld < 0)
        return;
    XeAutoNumChgr& angle = mInventory[size_t(mHeld)].mAngle;
    // A right click during a turn is ignored, so turns never queue.
    if (angle.IsChanging())
        return;
    // The angle only decreases. For example, 90 reaches 0 after 15 updates, and 0 goes on to -90,
    // which HeldFits also reads as not upright.
    angle.SetupChange(angle.GetVal(), angle.GetVal() - 90, kTurnUpdates, XE_ANCM_LINEAR);
    mHost.PuzzlePlaySfx(kTurnSound);
}

void MvJigsawBoard::MoveHeld(int x, int y)
{
    if (mHeld >= 0)
        mInventory[size_t(mHeld)].mMover.SetCurrentPosition(XeVector2d(float(x), float(y)));
}

void MvJigsawBoard::Drop()
{
    if (mHeld < 0)
        return;
    MvJigsawPiece& piece = mInventory[size_t(mHeld)];
    // Cleared before the slide starts, so the returning piece is no longer held and cannot be
    // picked until it rests.
    mHeld = -1;
    piece.mMover.SetupMove(piece.mMover.GetPos(), XeVector2d(piece.mHome[0], piece.mHome[1]),
                           XE_AMM_DECCEL, kReturnUpdates);
    mHost.PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
}

bool MvJigsawBoard::HeldFits() const
{
    if (mHeld < 0)
        return false;
    const MvJigsawPiece& piece = mInventory[size_t(mHeld)];
    // Truncating then taking % 360 accepts -360 and 720. A mid-turn value such as 359.9 truncates
    // to 359 and fails.
    if (int(piece.mAngle.GetVal()) % 360 != 0)
        return false;
    const XeVector2d centre = piece.mMover.GetPos();
    // Centre minus half the source size gives a top-left to compare with the target. For example,
    // target (200, 100), source 80x80 and centre (245, 142) give dx = 5, dy = 2 and a distance of
    // about 5.39, which fits.
    const float dx = centre.x - float(piece.mSource.mWidth) / 2 - float(piece.mTarget.mX);
    const float dy = centre.y - float(piece.mSource.mHeight) / 2 - float(piece.mTarget.mY);
    return std::sqrt(dx * dx + dy * dy) < kSnapDistance;
}

void MvJigsawBoard::PlaceHeld()
{
    // A copy, because the inventory entry is erased below.
    MvJigsawPiece piece = mInventory[size_t(mHeld)];
    // A random pool piece takes over the freed slot. It is appended at the end of the inventory,
    // so the held piece's index mHeld still names the same entry for the erase below.
    if (!mPool.empty())
    {
        const size_t pick = size_t(mHost.PuzzleRand()) % mPool.size();
        MvJigsawPiece next = mPool[pick];
        mPool.erase(mPool.begin() + std::ptrdiff_t(pick));
        next.mSlot = piece.mSlot;
        next.mHome[0] = piece.mHome[0];
        next.mHome[1] = piece.mHome[1];
        next.mMover.SetPositions(XeVector2d(next.mHome[0], next.mHome[1]),
                                 XeVector2d(next.mHome[0], next.mHome[1]));
        mInventory.push_back(next);
    }
    // Any motion is stopped. From here on the mover holds the piece's top-left at its target
    // rather than a centre.
    piece.mMover.EndMove();
    piece.mMover.SetPositions(XeVector2d(float(piece.mTarget.mX), float(piece.mTarget.mY)),
                              XeVector2d(float(piece.mTarget.mX), float(piece.mTarget.mY)));
    mInventory.erase(mInventory.begin() + mHeld);
    mPlaced.push_back(piece);
    mHeld = -1;
    mHost.PuzzleChangeCursor(FrameworkX::CURSOR_POINTER);
    mHost.PuzzlePlaySfx(kFitSound);
    // Re-sorts so the new piece falls into sheet order.
    SortPlaced();
}

void MvJigsawBoard::SortPlaced()
{
    // The key is x + 840 * y. For example, cel (80, 0) gives 80 and cel (0, 80) gives 67200, so
    // rows come first while x stays under 840. The stable sort keeps equal keys in insertion
    // order.
    std::stable_sort(
        mPlaced.begin(), mPlaced.end(),
        [](const MvJigsawPiece& a, const MvJigsawPiece& b)
        { return a.mSource.mX + 840 * a.mSource.mY < b.mSource.mX + 840 * b.mSource.mY; });
}

std::vector<int> MvJigsawBoard::PlacedIndices() const
{
    std::vector<int> indices;
    // Follows mPlaced, so the order is the sorted drawing order.
    for (const MvJigsawPiece& piece : mPlaced)
        indices.push_back(piece.mIndex);
    return indices;
}

void MvJigsawBoard::Step(float dt)
{
    // Only inventory pieces animate; placed pieces never move again.
    for (MvJigsawPiece& piece : mInventory)
    {
        piece.mAngle.Change(dt);
        piece.mAngle.Update(dt);
        // Read before Move so the sound plays exactly once, on the step a slide finishes.
        const bool wasMoving = piece.mMover.IsMoving();
        piece.mMover.Move(dt);
        piece.mMover.Update(dt);
        if (wasMoving && !piece.mMover.IsMoving())
            mHost.PuzzlePlaySfx(kBackSound);
    }
}
