#pragma once
// The rune sequence's rules: a row of slots, each showing one cel of a rune
// sheet. A click rolls a slot on to the next rune of an order shuffled at
// every opening and shared by all slots; fixed slots refuse, rolling slots
// ignore the click. The row is solved when every slot shows its solution
// rune and none is still rolling. After 7 rolls per slot, and every 21 rolls
// after that, the player is offered a hint. No widget and no drawing; the
// widget (mv_seq_puzzle.h) draws the slots this holds.

#include "gamedata/xe_puzzle_data.h"
#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"

#include <functional>
#include <string>
#include <vector>

class MvRuneSlot
{
public:
    static constexpr int kRollTime = 20;

    int mCel = 0;
    // Where mCel stands in the rune order (the order's length when nowhere).
    int mOrderIndex = 0;
    std::string mSheetId;
    int mPrevCel = 0;
    bool mFixed = false;
    // Where mCel is drawn; it rises from one cel below while rolling.
    XeAutoMover mMover;
    FrameworkX::Rect mRect;

    bool IsRolling() const { return mMover.IsMoving(); }
    void StartRoll(int cel, int orderIndex);
    void Step(float dt);
};

class MvSeqRules
{
public:
    // The band the slots share, from the panel's corner.
    static constexpr int kBandX = 49;
    static constexpr int kBandY = 124;
    static constexpr int kBandWidth = 466;
    // The runes stand this far above the band.
    static constexpr int kRuneRaise = 15;
    static constexpr int kHintRollsPerSlot = 7;
    static constexpr int kHintEvery = 21;

    enum class Click
    {
        kMissed, // no slot under the point, or a rolling one
        kFixed,
        kRolled,
    };

    // Why the record cannot be played with a sheet of sheetCels cels, or ""
    // when it can: it needs slots, its three lists one entry per slot, and
    // its solution and starting runes on the sheet, its fixed slots on
    // their solution runes.
    static std::string CheckRecord(const MvSequenceInfo& record, int sheetCels);
    // Every cel 0..cels-1 once: the pool's entry at rand() % its size goes
    // next, until the pool is empty.
    static std::vector<int> ShuffledOrder(int cels, const std::function<int()>& rand);
    // True when roll number `rolls` (from 1) is one that offers a hint.
    static bool IsHintRoll(int rolls, int slots);

    // The slots of a record CheckRecord passed, in a panel at (panelX,
    // panelY), with runes of celW x celH, rolling through `order`.
    void Load(const MvSequenceInfo& record, std::vector<int> order, float panelX, float panelY,
              int celW, int celH);

    // A click at (x, y) on the slot under it. A roll counts towards the
    // hints.
    Click ClickAt(int x, int y);
    // Steps every slot's roll by dt updates.
    void Step(float dt);
    // Every slot on its solution rune and at rest (never with no slots).
    bool IsSolved() const;
    // The last roll offered a hint.
    bool HintDue() const { return mHintDue; }

    const std::vector<MvRuneSlot>& Slots() const { return mSlots; }
    const std::vector<int>& Order() const { return mOrder; }
    const std::vector<int>& Solution() const { return mSolution; }
    int Rolls() const { return mRolls; }

private:
    std::vector<int> mSolution;
    std::vector<int> mOrder;
    std::vector<MvRuneSlot> mSlots;
    int mRolls = 0;
    bool mHintDue = false;
};
