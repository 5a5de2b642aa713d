// The memory cards' deal, clicks and timers.

#include "puzzles/boards/mv_memory_board.h"

#include <stdexcept>
#include <string>
#include <utility>

void MvMemoryBoard::Deal(const std::vector<FrameworkX::Rect>& faceCels,
                         const std::function<int()>& rand, XeVector2d origin, float tableW,
                         float tableH)
{
    // Drawing from an emptied pool would divide by zero.
    if (faceCels.size() < size_t(kPairs))
        throw std::runtime_error("the face sheet has " + std::to_string(faceCels.size()) +
                                 " cels, fewer than the " + std::to_string(kPairs) + " pairs need");
    // Cel indices 0 to n-1. Each pair takes one index out, so no face appears in two pairs.
    std::vector<int> pool;
    for (size_t i = 0; i < faceCels.size(); ++i)
        pool.push_back(int(i));
    std::vector<int> deck;
    for (int pair = 0; pair < kPairs; ++pair)
    {
        // The size check above keeps the pool non-empty here: with n >= 15 cels, at least one
        // index is left at each of the 15 draws.
        const size_t i = unsigned(rand()) % pool.size();
        deck.push_back(pool[i]);
        deck.push_back(pool[i]);
        pool.erase(pool.begin() + long(i));
    }
    // Each position swaps with a random one. When the draw lands on itself it is redrawn once
    // only, so a card can still stay put.
    for (size_t i = 0; i < deck.size(); ++i)
    {
        size_t j = unsigned(rand()) % deck.size();
        if (j == i)
            j = unsigned(rand()) % deck.size();
        std::swap(deck[i], deck[j]);
    }

    // Every card takes the first cel's size, whatever size the other cels have.
    mCardW = faceCels[0].mWidth;
    mCardH = faceCels[0].mHeight;
    // Gaps are equal. For example, a 600-wide table with 80-wide cards gives (600 - 480) / 7 ≈
    // 17.14, and column c starts at origin.x + (c + 1) * gap + 80c.
    const float gapX = float(tableW - kCols * mCardW) / (kCols + 1);
    const float gapY = float(tableH - kRows * mCardH) / (kRows + 1);
    mCards.clear();
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
        {
            MvMemoryCard card;
            card.mFace = deck[size_t(r * kCols + c)];
            card.mFaceRect = faceCels[size_t(card.mFace)];
            card.mPos = XeVector2d(origin.x + (c + 1) * gapX + c * mCardW,
                                   origin.y + (r + 1) * gapY + r * mCardH);
            mCards.push_back(card);
        }
    // Picks, timers and the solved flag restart with each deal.
    mPicks[0] = mPicks[1] = -1;
    mPickCount = 0;
    mBusy = false;
    mBusyTimer = 0;
    mSolved = false;
}

int MvMemoryBoard::CardAt(int x, int y) const
{
    for (size_t i = 0; i < mCards.size(); ++i)
    {
        // Positions are truncated into the hit rectangle. Cards are scanned in row-major order and
        // the first hit wins.
        const FrameworkX::Rect r(int(mCards[i].mPos.x), int(mCards[i].mPos.y), mCardW, mCardH);
        if (r.Contains(x, y))
            return int(i);
    }
    return -1;
}

void MvMemoryBoard::StartTurn(MvMemoryCard& card, int state, float to, int time)
{
    card.mState = state;
    card.mTimer = time;
    card.mFlip.SetupChange(card.mFlip.GetVal(), to, time, XE_ANCM_LINEAR);
}

int MvMemoryBoard::Click(int x, int y, int clickCount)
{
    // A double click's second click (count 2), a busy table and a full pair are all ignored.
    if (clickCount != 1 || mBusy || mPickCount == 2)
        return -1;
    const int index = CardAt(x, y);
    if (index < 0)
        return -1;
    MvMemoryCard& card = mCards[size_t(index)];
    if (card.mState == MvMemoryCard::kFaceUp || card.mState == MvMemoryCard::kMatched)
        return -1;
    // Flip runs from the back (1) to the face (0) over kFlipTime updates.
    StartTurn(card, MvMemoryCard::kTurningUp, 0.0f, kFlipTime);
    mBusy = true;
    mBusyTimer = kFlipTime;
    // mPickCount is at most 1 here because of the guard above, so mPicks never overflows.
    mPicks[mPickCount++] = index;
    // Only a mismatched pair stays longer: 20 + 50 = 70 updates before Step sends it back.
    if (mPickCount == 2 && mCards[size_t(mPicks[0])].mFace != card.mFace)
        mBusyTimer += kMismatchShow;
    return index;
}

bool MvMemoryBoard::Step()
{
    for (MvMemoryCard& card : mCards)
    {
        // The decrement only happens for turning cards. A turning card becomes face up or face
        // down once its timer reaches 0.
        if (card.mState == MvMemoryCard::kTurningUp && --card.mTimer <= 0)
            card.mState = MvMemoryCard::kFaceUp;
        else if (card.mState == MvMemoryCard::kTurningDown && --card.mTimer <= 0)
            card.mState = MvMemoryCard::kFaceDown;
    }
    // Nothing resolves until the busy timer runs out. After a lone first pick, busy just ends here
    // and picks stay at one.
    if (!mBusy || --mBusyTimer > 0)
        return false;
    mBusy = false;
    bool solvedNow = false;
    if (mPickCount == 2)
    {
        mPickCount = 0;
        MvMemoryCard& a = mCards[size_t(mPicks[0])];
        MvMemoryCard& b = mCards[size_t(mPicks[1])];
        if (a.mFace == b.mFace)
        {
            a.mState = b.mState = MvMemoryCard::kMatched;
            bool all = true;
            for (const MvMemoryCard& card : mCards)
                all = all && card.mState == MvMemoryCard::kMatched;
            // mSolved makes the true return happen once only, on the update the last pair matches.
            if (all && !mSolved)
                mSolved = solvedNow = true;
        }
        else
        {
            // A mismatch keeps the table busy for another kFlipTime while both cards turn back to
            // their backs.
            mBusy = true;
            mBusyTimer = kFlipTime;
            StartTurn(a, MvMemoryCard::kTurningDown, 1.0f, kFlipTime);
            StartTurn(b, MvMemoryCard::kTurningDown, 1.0f, kFlipTime);
        }
        mPicks[0] = mPicks[1] = -1;
    }
    return solvedNow;
}

void MvMemoryBoard::StepFlips(float dt)
{
    for (MvMemoryCard& card : mCards)
    {
        // Change then Update, the same pairing the other boards use for their animators.
        card.mFlip.Change(dt);
        card.mFlip.Update(dt);
    }
}
