// The rune sequence's rules. The record is checked before anything is laid
// out: with no slots "all slots right" would hold at once and report a
// solve nobody made, and lists of different lengths would read past the
// shorter ones.

#include "puzzles/boards/mv_seq_rules.h"

#include <algorithm>

void MvRuneSlot::StartRoll(int cel, int orderIndex)
{
    // The previous cel is kept so the drawing can show it leaving.
    mPrevCel = mCel;
    mCel = cel;
    mOrderIndex = orderIndex;
    // The rest place is the mover's target since loading.
    const XeVector2d rest = mMover.GetTarget();
    // The mover is reset, then moved from one cel height below the rest place up to it, linearly,
    // over kRollTime.
    mMover.Reset();
    mMover.SetupMove(XeVector2d(rest.x, rest.y + float(mRect.mHeight)), rest, XE_AMM_LINEAR,
                     kRollTime);
}

void MvRuneSlot::Step(float dt)
{
    mMover.Move(dt);
    mMover.Update(dt);
}

std::string MvSeqRules::CheckRecord(const MvSequenceInfo& record, int sheetCels)
{
    // The record's own problem is reported first; the loop then reads mInitial at each of the
    // solution's indices.
    if (std::string problem = MvSequenceProblem(record); !problem.empty())
        return problem;
    // Only the upper bound against the sheet's cel count is tested here.
    for (size_t i = 0; i < record.mSolution.size(); ++i)
        if (record.mSolution[i] >= sheetCels || record.mInitial[i] >= sheetCels)
            return "slot " + std::to_string(i) + " names a rune the sheet " + record.mImageId +
                   " of " + std::to_string(sheetCels) + " cels lacks";
    return std::string();
}

std::vector<int> MvSeqRules::ShuffledOrder(int cels, const std::function<int()>& rand)
{
    std::vector<int> pool;
    for (int cel = 0; cel < cels; ++cel)
        pool.push_back(cel);
    std::vector<int> order;
    while (!pool.empty())
    {
        // Cast to unsigned before the modulo, so the index is within the pool whatever the sign of
        // rand(), e.g. a pool of 3 and rand() 7 takes index 1.
        const size_t at = static_cast<unsigned>(rand()) % pool.size();
        order.push_back(pool[at]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return order;
}

bool MvSeqRules::IsHintRoll(int rolls, int slots)
{
    // E.g. 4 slots: hints come at rolls 28, 49, 70 and so on, 21 apart.
    const int first = kHintRollsPerSlot * slots;
    return rolls == first || (rolls > first && (rolls - first) % kHintEvery == 0);
}

void MvSeqRules::Load(const MvSequenceInfo& record, std::vector<int> order, float panelX,
                      float panelY, int celW, int celH)
{
    mSolution = record.mSolution;
    mOrder = std::move(order);
    mRolls = 0;
    mHintDue = false;
    const int n = int(mSolution.size());
    // Equal gaps before, between and after the slots, e.g. 4 slots of 80 pixels give (466 - 320) /
    // 5 = 29.2 pixels each.
    const float gap = float(kBandWidth - n * celW) / float(n + 1);
    float x = panelX + float(kBandX) + gap;
    const float y = panelY + float(kBandY - kRuneRaise);
    mSlots.assign(size_t(n), MvRuneSlot());
    for (int i = 0; i < n; ++i)
    {
        MvRuneSlot& slot = mSlots[size_t(i)];
        const int initial = record.mInitial[size_t(i)];
        // A starting rune missing from the order leaves mOrderIndex at the order's length.
        const auto at = std::find(mOrder.begin(), mOrder.end(), initial);
        slot.mOrderIndex = int(at - mOrder.begin());
        slot.mCel = initial;
        slot.mPrevCel = initial;
        slot.mFixed = record.mFixed[size_t(i)] != 0;
        slot.mSheetId = record.mImageId;
        slot.mMover.SetCurrentPosition(XeVector2d(x, y));
        // Target equals position at load; StartRoll reads this target back as the slot's rest
        // place.
        slot.mMover.SetTarget(XeVector2d(x, y));
        slot.mRect = FrameworkX::Rect(static_cast<int>(x), static_cast<int>(y), celW, celH);
        x += float(celW) + gap;
    }
}

MvSeqRules::Click MvSeqRules::ClickAt(int x, int y)
{
    for (MvRuneSlot& slot : mSlots)
    {
        // The first slot in row order that contains the point takes the click.
        if (!slot.mRect.Contains(x, y))
            continue;
        if (slot.mFixed)
            return Click::kFixed;
        // A click on a slot that is still rolling is not counted towards the hints.
        if (slot.IsRolling() || mOrder.empty())
            return Click::kMissed;
        // The index wraps, so after the last rune of the order the slot rolls back to its first.
        const int next = (slot.mOrderIndex + 1) % int(mOrder.size());
        slot.StartRoll(mOrder[size_t(next)], next);
        ++mRolls;
        // Recomputed on every roll, so the roll after a hint roll clears it.
        mHintDue = IsHintRoll(mRolls, int(mSlots.size()));
        return Click::kRolled;
    }
    return Click::kMissed;
}

void MvSeqRules::Step(float dt)
{
    for (MvRuneSlot& slot : mSlots)
        slot.Step(dt);
}

bool MvSeqRules::IsSolved() const
{
    if (mSlots.empty())
        return false;
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i].mCel != mSolution[i] || mSlots[i].IsRolling())
            return false;
    return true;
}
