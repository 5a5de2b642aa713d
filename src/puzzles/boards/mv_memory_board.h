#pragma once
// The memory cards' rules: the deal of 15 pairs from a sheet of faces onto a
// 6 x 5 table, the click that turns a card, the turn and show timers that
// keep the player from turning a third card, and the matching. No widget
// and no drawing, so the timing tables run headless; the dialog
// (mv_card_puzzle.h) hands it clicks and updates and draws what it holds.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_numc.h"

#include <functional>
#include <vector>

struct MvMemoryCard
{
    enum State
    {
        kFaceDown = 0,
        kFaceUp = 1,
        kTurningUp = 2,
        kTurningDown = 3,
        kMatched = 4,
    };
    int mState = kFaceDown;
    // Updates left of a turn.
    int mTimer = 0;
    // Cel of its face in the sheet, and that cel's rectangle.
    int mFace = 0;
    FrameworkX::Rect mFaceRect;
    // Top-left corner in level coordinates; cards never glide.
    XeVector2d mPos;
    // 1 while the back shows, 0 while the face shows; runs during a turn.
    XeAutoNumChgr mFlip{1.0f};
};

class MvMemoryBoard
{
public:
    static constexpr int kRows = 5;
    static constexpr int kCols = 6;
    static constexpr int kPairs = kRows * kCols / 2;
    static constexpr int kFlipTime = 20;
    // An unequal pair stays on show this much longer before it turns back.
    static constexpr int kMismatchShow = 50;

    // Deals kPairs faces drawn from the sheet's cels (given by their
    // rectangles, in cel order) twice each, shuffled, onto the table: w x h
    // cards spread with even gaps over the table (origin, width, height).
    // rand is the C library's range. A sheet of fewer than kPairs cels
    // cannot give the pairs and throws before anything changes.
    void Deal(const std::vector<FrameworkX::Rect>& faceCels, const std::function<int()>& rand,
              XeVector2d origin, float tableW, float tableH);

    // A click at (x, y): turns the first face-down card under it when no
    // pair is on show and nothing is turning. The card's index, or -1 when
    // nothing turned (a second click of a double click, a busy table, an
    // open or matched card, no card).
    int Click(int x, int y, int clickCount);

    // One fixed update: turns count down, then the show timer; a pair whose
    // time is up is matched or sent back. True on the update on which the
    // last pair is matched.
    bool Step();
    // The flips advance by the fraction of an update a frame covers.
    void StepFlips(float dt);

    // The first card whose rectangle holds the point, or -1.
    int CardAt(int x, int y) const;

    const std::vector<MvMemoryCard>& Cards() const { return mCards; }
    int CardWidth() const { return mCardW; }
    int CardHeight() const { return mCardH; }
    bool IsBusy() const { return mBusy; }
    bool IsSolved() const { return mSolved; }
    int PickCount() const { return mPickCount; }

private:
    static void StartTurn(MvMemoryCard& card, int state, float to, int time);

    std::vector<MvMemoryCard> mCards;
    int mCardW = 0;
    int mCardH = 0;
    int mPicks[2] = {-1, -1};
    int mPickCount = 0;
    bool mBusy = false;
    int mBusyTimer = 0;
    bool mSolved = false;
};
