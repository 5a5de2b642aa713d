#pragma once
// The story board's rules without widgets: twelve square pictures dealt
// into a tray, carried one at a time onto a board of 4 x 3 cells, swapped
// when dropped onto an occupied cell, sent back to a random tray place by a
// right click, and kept in the opening object's custom data between
// openings. The widget (mv_story_arrange_widget.h) forwards its mouse,
// steps the carried picture's mover every drawn frame, lands it every
// fixed update and runs the win test while it plays; the answers below
// tell it which sound, cursor and shadow fade go with each move.
//
// All places are in the widget's coordinates; the panel lies at
// mPanelPos. A picture's mover holds its centre, kHalf past its corner.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"

#include <functional>
#include <string>
#include <vector>

class MvCustomData;

struct MvStoryImage
{
    std::string mImageId;
    XeVector2d mPos; // top-left corner
    FrameworkX::Rect mRect;
    XeAutoMover mMover; // the centre
    int mHomeCol = 0;
    int mHomeRow = 0;
    bool mPlacedRight = false;

    // Corner, rectangle and a mover standing at the centre.
    void PlaceAt(const XeVector2d& pos);
};

// What a move asks of the widget besides the rules' own state.
struct MvStoryReaction
{
    enum Sound
    {
        kNoSound,
        kPicked,
        kPlaced
    };
    enum Shadow
    {
        kShadowKept,
        kShadowIn,
        kShadowOut
    };
    Sound mSound = kNoSound;
    int mCursor = -1; // -1 leaves the cursor
    Shadow mShadow = kShadowKept;

    bool Any() const { return mSound != kNoSound || mCursor >= 0 || mShadow != kShadowKept; }
};

class MvStoryBoard
{
public:
    static constexpr int kPictures = 12;
    static constexpr int kCols = 4;
    static constexpr int kRows = 3;
    static constexpr int kPictureSize = 175;
    static constexpr int kHalf = 87;
    // Cell (c, r) has its corner at (kCellX + 175c, kCellY + 175r) on the panel.
    static constexpr int kCellX = 45;
    static constexpr int kCellY = 75;
    // Below this line on the panel a carried picture is not dropped.
    static constexpr int kDropBottom = 607;
    // Nor within this many pixels left of the tray.
    static constexpr int kTrayMargin = 25;
    static constexpr int kMoveUpdates = 10;
    // Carried state: nothing, carried, moving to land, or 10 + i moving onto
    // board picture i.
    static constexpr int kHeldNone = 0;
    static constexpr int kHeldCarried = 1;
    static constexpr int kHeldLanding = 2;
    static constexpr int kHeldSwapBase = 10;

    std::vector<MvStoryImage> mTray;  // drawing order: later ones on top
    std::vector<MvStoryImage> mBoard; // likewise
    MvStoryImage mHeldImage;
    int mHeldState = kHeldNone;
    bool mWinChecked = false;

    XeVector2d mPanelPos;
    XeVector2d mPanelSize;
    FrameworkX::Rect mTrayRect{781, 86, 194, 518};
    std::string mPicturePrefix = "sc9_story_";

    // The random source is the C library's 0..32767 kind.
    explicit MvStoryBoard(std::function<int()> rand) : mRand(std::move(rand)) {}

    // Picture k (1..12): its id and home cell.
    std::string PictureId(int k) const;
    static int HomeCol(int k) { return (k - 1) % kCols; }
    static int HomeRow(int k) { return (k - 1) / kCols; }

    // Twelve new pictures at random tray places, stacked in a random order.
    void Deal();
    // Whether the object's data holds stored pictures at all.
    static bool HasStored(const MvCustomData& data);
    // Rebuilds both lists from the object's data. A stored state that does
    // not fit (not the twelve pictures once each, a home cell that is not
    // the picture's, a place off the panel) leaves the lists empty and
    // answers why; "" when it was restored.
    std::string Restore(const MvCustomData& data);
    // Writes every tray and board picture, each group's size last.
    void Save(MvCustomData& data) const;

    // Mouse down at (x, y) with the framework's click count: 1 or 2 left,
    // -1 or -2 right.
    MvStoryReaction MouseDown(int x, int y, int clickCount);
    // The carried picture follows the mouse, kept on the panel.
    void MouseMove(int x, int y);
    // Steps the moving picture's mover by dt updates.
    void StepMover(float dt);
    // The per-update landing: a picture whose move ended lands in the tray
    // or on the board; one that landed on a board picture sends that one
    // towards lastMouse, carried.
    MvStoryReaction Land(const XeVector2d& lastMouse);
    // True once after each landing when all twelve lie on the board and
    // every one is right.
    bool WinTest();

    bool IsHolding() const { return mHeldState > kHeldNone; }
    // The cell centre of (c, r) on the panel.
    XeVector2d CellCentre(int col, int row) const;

private:
    bool InPanel(float x, float y) const;
    bool InTray(int x, int y) const;
    // Index of the last picture of the list under the point, or -1.
    static int TopmostAt(const std::vector<MvStoryImage>& list, int x, int y);
    void TakeUp(std::vector<MvStoryImage>& list, int index);
    void SendToTray();
    void MoveHeldTo(const XeVector2d& target);
    void PlaceHeld(const XeVector2d& centre);

    std::function<int()> mRand;
};
