// The story board's rules: the deal, the carrying, the swaps, the landing,
// the win test and the pictures kept in the opening object's custom data.
// The mover is stepped by drawn frames; everything else runs on input or
// once per fixed update.

#include "puzzles/boards/mv_story_board.h"

#include "gamedata/xe_custom_data.h"
#include "widgets/xe_widget_app_host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace
{

// Formats one index into a key: "StoryImageInv_%d" with 3 gives "StoryImageInv_3".
std::string Key(const char* format, size_t i)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, int(i));
    return text;
}

constexpr const char* kInvSize = "StoryImageInvSize";
constexpr const char* kPlacedSize = "StoryImagePlacedSize";

} // namespace

// The rectangle truncates the corner to ints, and the mover is replaced by a new one at the
// picture's centre.
void MvStoryImage::PlaceAt(const XeVector2d& pos)
{
    mPos = pos;
    mRect = FrameworkX::Rect(int(pos.x), int(pos.y), MvStoryBoard::kPictureSize,
                             MvStoryBoard::kPictureSize);
    const XeVector2d centre(pos.x + float(MvStoryBoard::kHalf), pos.y + float(MvStoryBoard::kHalf));
    mMover = XeAutoMover(centre);
}

std::string MvStoryBoard::PictureId(int k) const
{
    return mPicturePrefix + std::to_string(k);
}

XeVector2d MvStoryBoard::CellCentre(int col, int row) const
{
    return XeVector2d(mPanelPos.x + float(kPictureSize * col + kCellX + kHalf),
                      mPanelPos.y + float(kPictureSize * row + kCellY + kHalf));
}

// --- Dealing and keeping ----------------------------------------------------------------------

void MvStoryBoard::Deal()
{
    mTray.clear();
    mBoard.clear();
    mHeldState = kHeldNone;
    mWinChecked = false;
    std::vector<MvStoryImage> pool;
    for (int k = 1; k <= kPictures; ++k)
    {
        MvStoryImage image;
        image.mImageId = PictureId(k);
        // Each corner keeps the whole picture in the tray, so x runs from mX to mX + mWidth -
        // kPictureSize - 1; the tray must be wider and taller than a picture.
        const int x = mRand() % (mTrayRect.mWidth - kPictureSize) + mTrayRect.mX;
        const int y = mRand() % (mTrayRect.mHeight - kPictureSize) + mTrayRect.mY;
        image.PlaceAt(XeVector2d(float(x), float(y)));
        image.mHomeCol = HomeCol(k);
        image.mHomeRow = HomeRow(k);
        pool.push_back(image);
    }
    // The tray's stacking order is random too.
    while (!pool.empty())
    {
        const size_t pick = size_t(mRand()) % pool.size();
        mTray.push_back(pool[pick]);
        pool.erase(pool.begin() + long(pick));
    }
}

bool MvStoryBoard::HasStored(const MvCustomData& data)
{
    return data.IfExistsInt(kInvSize) || data.IfExistsInt(kPlacedSize);
}

// Returns an empty string on success and the reason otherwise; the lists are cleared first and
// stay empty on failure.
std::string MvStoryBoard::Restore(const MvCustomData& data)
{
    mTray.clear();
    mBoard.clear();
    mHeldState = kHeldNone;
    mWinChecked = false;
    // The counts must split all kPictures between tray and board: with 12, counts of 5 and 7 pass,
    // while 5 and 8 fail with "5 tray and 8 board pictures, not 12".
    const int traySize = data.GetInt(kInvSize);
    const int boardSize = data.GetInt(kPlacedSize);
    // Compared without a sum, which stored sizes could overflow.
    if (traySize < 0 || traySize > kPictures || boardSize != kPictures - traySize)
        return std::to_string(traySize) + " tray and " + std::to_string(boardSize) +
               " board pictures, not " + std::to_string(kPictures);

    // Holds the ids met so far in either list, so a picture stored twice, in one list or across
    // both, is refused.
    std::set<std::string> seen;
    std::string why;
    auto read = [&](const char* group, size_t i, std::vector<MvStoryImage>& list, bool board)
    {
        const std::string prefix = std::string("StoryImage") + group;
        MvStoryImage image;
        image.mImageId = data.GetString(Key((prefix + "_%d").c_str(), i));
        // k is the picture's number among the built ids, and 0 means the id matches none; each
        // refusal sets why and returns false.
        int k = 0;
        for (int n = 1; n <= kPictures; ++n)
            if (image.mImageId == PictureId(n))
                k = n;
        const std::string where = prefix + " " + std::to_string(i);
        if (k == 0)
            return why = where + ": \"" + image.mImageId + "\" is not a story picture", false;
        if (!seen.insert(image.mImageId).second)
            return why = where + ": \"" + image.mImageId + "\" stored twice", false;
        image.mHomeCol = data.GetInt(Key((prefix + "_Col_%d").c_str(), i));
        image.mHomeRow = data.GetInt(Key((prefix + "_Row_%d").c_str(), i));
        // The stored home must equal the one HomeCol and HomeRow give that picture, so a stored
        // state cannot give a picture another home.
        if (image.mHomeCol != HomeCol(k) || image.mHomeRow != HomeRow(k))
            return why = where + ": home cell (" + std::to_string(image.mHomeCol) + ", " +
                         std::to_string(image.mHomeRow) + ") is not that of \"" + image.mImageId +
                         "\"",
                   false;
        const float x = data.GetFloat(Key((prefix + "_x_%d").c_str(), i));
        const float y = data.GetFloat(Key((prefix + "_y_%d").c_str(), i));
        // A picture off the panel could never be picked up again. Truncated
        // as its rectangle will be, but in floats: a stored place beyond the
        // int range must fail here, not in a conversion.
        if (!InPanel(std::trunc(x) + kHalf, std::trunc(y) + kHalf))
            return why = where + ": place off the panel", false;
        image.PlaceAt(XeVector2d(x, y));
        // Tray pictures never keep the flag, and Save writes none for them.
        image.mPlacedRight = board && data.GetBool(Key((prefix + "_rite_%d").c_str(), i));
        list.push_back(image);
        return true;
    };
    // The board is read only if the tray passed, so why names the first failure.
    for (int i = 0; i < traySize; ++i)
        if (!read("Inv", size_t(i), mTray, false))
            break;
    if (why.empty())
        for (int i = 0; i < boardSize; ++i)
            if (!read("Placed", size_t(i), mBoard, true))
                break;
    if (!why.empty())
    {
        mTray.clear();
        mBoard.clear();
    }
    return why;
}

void MvStoryBoard::Save(MvCustomData& data) const
{
    // Each entry is written before its list's count; Restore reads only up to the counts, so keys
    // of entries past a smaller count go unread.
    for (size_t i = 0; i < mTray.size(); ++i)
    {
        const MvStoryImage& image = mTray[i];
        data.SetVal(Key("StoryImageInv_%d", i), image.mImageId);
        data.SetValf(Key("StoryImageInv_x_%d", i), image.mPos.x);
        data.SetValf(Key("StoryImageInv_y_%d", i), image.mPos.y);
        data.SetVal(Key("StoryImageInv_Col_%d", i), image.mHomeCol);
        data.SetVal(Key("StoryImageInv_Row_%d", i), image.mHomeRow);
    }
    data.SetVal(kInvSize, int(mTray.size()));
    for (size_t i = 0; i < mBoard.size(); ++i)
    {
        const MvStoryImage& image = mBoard[i];
        data.SetVal(Key("StoryImagePlaced_%d", i), image.mImageId);
        data.SetValf(Key("StoryImagePlaced_x_%d", i), image.mPos.x);
        data.SetValf(Key("StoryImagePlaced_y_%d", i), image.mPos.y);
        data.SetVal(Key("StoryImagePlaced_rite_%d", i), image.mPlacedRight);
        data.SetVal(Key("StoryImagePlaced_Col_%d", i), image.mHomeCol);
        data.SetVal(Key("StoryImagePlaced_Row_%d", i), image.mHomeRow);
    }
    data.SetVal(kPlacedSize, int(mBoard.size()));
}

// --- Input ------------------------------------------------------------------------------------

bool MvStoryBoard::InPanel(float x, float y) const
{
    return FrameworkX::FRect(mPanelPos.x, mPanelPos.y, mPanelSize.x, mPanelSize.y)
        .Contains(x, y);
}

bool MvStoryBoard::InTray(int x, int y) const
{
    return mTrayRect.Contains(x, y);
}

// Searched from the back because later entries are drawn on top, so the picture shown under the
// point is the one found; when none is found, the result is -1.
int MvStoryBoard::TopmostAt(const std::vector<MvStoryImage>& list, int x, int y)
{
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].mRect.Contains(x, y))
            return int(i);
    return -1;
}

void MvStoryBoard::TakeUp(std::vector<MvStoryImage>& list, int index)
{
    mHeldImage = list[size_t(index)];
    // The flag is decided again wherever the picture is next dropped.
    mHeldImage.mPlacedRight = false;
    list.erase(list.begin() + index);
}

void MvStoryBoard::MoveHeldTo(const XeVector2d& target)
{
    XeAutoMover& mover = mHeldImage.mMover;
    mover.EndMove();
    // Restarting from the current position means a retargeted picture never jumps.
    mover.SetupMove(mover.GetPos(), target, XE_AMM_DECCEL, kMoveUpdates);
}

void MvStoryBoard::SendToTray()
{
    mHeldState = kHeldLanding;
    mHeldImage.mPlacedRight = false;
    // Picks a random centre kept half a picture inside the tray; Land then finds the target in the
    // tray and files the picture there.
    const float x = float(mRand() % (mTrayRect.mWidth - kPictureSize) + mTrayRect.mX + kHalf);
    const float y = float(mRand() % (mTrayRect.mHeight - kPictureSize) + mTrayRect.mY + kHalf);
    MoveHeldTo(XeVector2d(x, y));
}

MvStoryReaction MvStoryBoard::MouseDown(int x, int y, int clickCount)
{
    MvStoryReaction out;
    if (!InPanel(float(x), float(y)))
        return out;
    // Counts 1 and 2 are the left button and -1 and -2 the right; any other count does nothing.
    const bool left = clickCount == 1 || clickCount == 2;
    const bool right = clickCount == -1 || clickCount == -2;

    // A right-click returns the carried picture to the tray or, with nothing held, sends the
    // topmost board picture under the point there; during a landing or swap, or on the tray, it
    // does nothing.
    if (right)
    {
        if (mHeldState == kHeldCarried)
        {
            SendToTray();
            out.mCursor = FrameworkX::CURSOR_POINTER;
            out.mSound = MvStoryReaction::kPlaced;
        }
        else if (mHeldState == kHeldNone && !InTray(x, y))
        {
            const int index = TopmostAt(mBoard, x, y);
            if (index < 0)
                return out;
            TakeUp(mBoard, index);
            SendToTray();
            out.mSound = MvStoryReaction::kPlaced;
        }
        return out;
    }
    if (!left)
        return out;

    if (mHeldState == kHeldNone)
    {
        std::vector<MvStoryImage>& list = InTray(x, y) ? mTray : mBoard;
        const int index = TopmostAt(list, x, y);
        if (index < 0)
            return out;
        TakeUp(list, index);
        // The picture flies from its centre to the point, then follows the pointer through
        // MouseMove.
        MoveHeldTo(XeVector2d(float(x), float(y)));
        mHeldState = kHeldCarried;
        out.mShadow = MvStoryReaction::kShadowIn;
        out.mCursor = FrameworkX::CURSOR_HAND;
        out.mSound = MvStoryReaction::kPicked;
        return out;
    }
    if (mHeldState != kHeldCarried)
        return out;

    if (InTray(x, y))
    {
        const FrameworkX::Rect& t = mTrayRect;
        XeVector2d target{float(x), float(y)};
        // The target is kept half a picture inside the tray: clicking at t.mX + 10 moves the
        // target's x to t.mX + 87.5.
        if (target.x < float(t.mX + kHalf))
            target.x = float(t.mX) + 87.5f;
        if (target.x > float(t.mX + t.mWidth - kHalf))
            target.x = float(t.mX + t.mWidth) - 87.5f;
        if (target.y < float(t.mY + kHalf))
            target.y = float(t.mY) + 87.5f;
        if (target.y > float(t.mY + t.mHeight - kHalf))
            target.y = float(t.mY + t.mHeight) - 87.5f;
        MoveHeldTo(target);
        out.mShadow = MvStoryReaction::kShadowOut;
        mHeldState = kHeldLanding;
        out.mCursor = FrameworkX::CURSOR_POINTER;
        out.mSound = MvStoryReaction::kPlaced;
        return out;
    }
    // Points in the margin left of the tray or below kDropBottom are refused, and the picture
    // stays carried.
    if (x > mTrayRect.mX - kTrayMargin || float(y) > mPanelPos.y + float(kDropBottom))
        return out;

    // Truncation toward zero puts a point less than one picture size above the cells in row 0; the
    // row is capped at the last one.
    const int row =
        std::min(int((float(y) - float(kCellY) - mPanelPos.y) / float(kPictureSize)), kRows - 1);
    // Not limited: column 4 lies in the tray, where the picture then lands.
    const int col = int((float(x) - float(kCellX) - mPanelPos.x) / float(kPictureSize));
    const XeVector2d target = CellCentre(col, row);
    // TakeUp cleared the flag, so it is set only by a drop onto the picture's own home cell.
    if (col == mHeldImage.mHomeCol && row == mHeldImage.mHomeRow)
        mHeldImage.mPlacedRight = true;
    // The picture in the target cell is swapped out even when the point lies
    // in the margin beside the board, so a cell never holds two.
    const int under = TopmostAt(mBoard, int(target.x), int(target.y));
    if (under >= 0)
    {
        // The covered picture's index is carried in the state; it stays valid because no click
        // changes mBoard until Land has handled the swap.
        mHeldState = kHeldSwapBase + under;
        out.mCursor = FrameworkX::CURSOR_HAND;
        out.mSound = MvStoryReaction::kPicked;
    }
    else
    {
        mHeldState = kHeldLanding;
        out.mCursor = FrameworkX::CURSOR_POINTER;
        out.mSound = MvStoryReaction::kPlaced;
    }
    MoveHeldTo(target);
    out.mShadow = MvStoryReaction::kShadowOut;
    return out;
}

void MvStoryBoard::MouseMove(int x, int y)
{
    if (mHeldState != kHeldCarried)
        return;
    // The carried picture follows the pointer at once, its centre kept half a picture inside the
    // panel's size; max keeps the clamp's bounds in order for a panel smaller than a picture.
    const float maxX = std::max(float(kHalf), mPanelSize.x - float(kHalf));
    const float maxY = std::max(float(kHalf), mPanelSize.y - float(kHalf));
    mHeldImage.mMover.SetCurrentPosition(XeVector2d(std::clamp(float(x), float(kHalf), maxX),
                                                    std::clamp(float(y), float(kHalf), maxY)));
}

void MvStoryBoard::StepMover(float dt)
{
    if (mHeldState <= kHeldNone)
        return;
    mHeldImage.mMover.Move(dt);
    mHeldImage.mMover.Update(dt);
}

// --- Landing and the win test -----------------------------------------------------------------

void MvStoryBoard::PlaceHeld(const XeVector2d& centre)
{
    const bool right = mHeldImage.mPlacedRight;
    // PlaceAt takes a corner, so the centre is moved back by kHalf.
    mHeldImage.PlaceAt(XeVector2d(centre.x - float(kHalf), centre.y - float(kHalf)));
    mHeldImage.mPlacedRight = right;
}

MvStoryReaction MvStoryBoard::Land(const XeVector2d& lastMouse)
{
    MvStoryReaction out;
    if (mHeldState < kHeldLanding || !mHeldImage.mMover.FinishedMove())
        return out;
    // Read before PlaceHeld, which replaces the mover.
    const XeVector2d target = mHeldImage.mMover.GetTarget();
    PlaceHeld(mHeldImage.mMover.GetPos());
    if (mHeldState == kHeldLanding)
    {
        mHeldState = kHeldNone;
        // The target, not the landed position, picks the list: a drop aimed at column 4 ends in
        // the tray.
        if (InTray(int(target.x), int(target.y)))
            mTray.push_back(mHeldImage);
        else
            mBoard.push_back(mHeldImage);
        // This landing may have filled the board, so the win test is due again.
        mWinChecked = false;
        return out;
    }
    const size_t covered = size_t(mHeldState - kHeldSwapBase);
    mBoard.push_back(mHeldImage);
    // Example: with three board pictures and covered 1, the size after the push is 4 and 1 < 3, so
    // picture 1 is lifted out and flies, carried, to the last mouse position, while the dropped
    // one stays at the back.
    if (covered >= mBoard.size() - 1)
    {
        // Nothing was under it after all: it simply landed.
        mHeldState = kHeldNone;
        mWinChecked = false;
        return out;
    }
    TakeUp(mBoard, int(covered));
    MoveHeldTo(lastMouse);
    mHeldState = kHeldCarried;
    out.mShadow = MvStoryReaction::kShadowIn;
    out.mCursor = FrameworkX::CURSOR_HAND;
    return out;
}

bool MvStoryBoard::WinTest()
{
    // A check runs once per pending flag and only on a full board; it passes only if every picture
    // was dropped on its home cell.
    if (mWinChecked || mBoard.size() != size_t(kPictures))
        return false;
    mWinChecked = true;
    return std::all_of(mBoard.begin(), mBoard.end(),
                       [](const MvStoryImage& image) { return image.mPlacedRight; });
}
