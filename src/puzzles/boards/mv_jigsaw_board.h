#pragma once
// The jigsaw's rules: 35 pieces of a picture cut 7 by 5, dealt at random
// quarter turns into a five-slot inventory column, one carried at a time,
// turned a quarter left per right click and snapped into place when
// dropped upright less than 14 pixels from it; any other drop slides it
// back to its slot. No drawing: the widget (mv_jigsaw.h) draws what is
// here. Sounds, the cursor and the random deal go through the host.

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"
#include "widgets/xe_auto_numc.h"

#include <string>
#include <vector>

class MvJigsawInfo;
class MvPuzzleHost;

struct MvJigsawPiece
{
    // Degrees; turns run linearly.
    XeAutoNumChgr mAngle;
    // The centre while in the inventory or held, the top-left once placed.
    XeAutoMover mMover;
    // The centre of its inventory slot.
    float mHome[2] = {0, 0};
    FrameworkX::Rect mTarget; // its place on the screen
    FrameworkX::Rect mSource; // its cel in the pieces sheet
    FrameworkX::Rect mSlot;   // where a click picks it
    int mIndex = -1;          // its rectangles' number in the record
};

class MvJigsawBoard
{
public:
    static constexpr int kPieces = kJigsawPieces;
    static constexpr int kColumns = 7;
    static constexpr int kRows = 5;
    static constexpr int kSlots = 5;
    // Layout inside the panel.
    static constexpr int kBoardX = 39;
    static constexpr int kBoardY = 51;
    static constexpr int kBoardW = 560;
    static constexpr int kBoardH = 400;
    static constexpr int kColumnX = 613;
    static constexpr int kColumnY = 50;
    static constexpr int kColumnW = 75;
    static constexpr int kColumnH = 402;
    static constexpr float kSnapDistance = 14.0f;
    static constexpr int kTurnUpdates = 15;
    static constexpr int kReturnUpdates = 20;
    static constexpr float kInventoryScale = 0.6f;

    static constexpr const char* kTurnSound = "MV_SFX_JIGSAWPIECEROTATED";
    static constexpr const char* kFitSound = "MV_SFX_JIGSAWPIECEFIT";
    static constexpr const char* kBackSound = "MV_SFX_JIGSAWPIECEINVENTORY";

    explicit MvJigsawBoard(MvPuzzleHost& host) : mHost(host) {}

    // Empty when the record can make all 35 pieces, each cut from inside a
    // picture and placed wholly on the board; else what is wrong.
    static std::string CheckRecord(const MvJigsawInfo& info);
    // Deals the record's pieces for a panel at (panelX, panelY): turns and
    // the five first inventory pieces by PuzzleRand. The pieces numbered in
    // `placed` (each a valid, distinct number) start in their places and
    // are not dealt; the turns are drawn for all 35 either way, so an empty
    // list deals as before. The record must pass CheckRecord.
    void Build(const MvJigsawInfo& info, int panelX, int panelY,
               const std::vector<int>& placed = {});
    // The record numbers of the placed pieces, in drawing order.
    std::vector<int> PlacedIndices() const;

    // Left click: picks the first resting inventory piece under (x, y) when
    // nothing is held, else places or drops the held one.
    void LeftClick(int x, int y);
    // Right click: the held piece, when not already turning, turns a
    // quarter left.
    void RightClick();
    // The held piece's centre follows the mouse.
    void MoveHeld(int x, int y);
    // The held piece, if any, slides back to its slot.
    void Drop();
    // The held piece is upright (truncated angle a multiple of 360, either
    // sign) and its top-left less than kSnapDistance from its place.
    bool HeldFits() const;
    // Steps turns and slides by dt ticks; a piece arriving back in its slot
    // plays its sound.
    void Step(float dt);

    bool Holding() const { return mHeld >= 0; }
    bool AllPlaced() const { return mInventory.empty() && mPool.empty() && mHeld < 0; }

    std::vector<MvJigsawPiece> mPlaced;
    std::vector<MvJigsawPiece> mInventory;
    std::vector<MvJigsawPiece> mPool;
    int mHeld = -1;

private:
    void PlaceHeld();
    // Drawing order: by the piece's place in the sheet, row by row.
    void SortPlaced();

    MvPuzzleHost& mHost;
};
