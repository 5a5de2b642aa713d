// The vault dials' places, rings, moves and shuffle.

#include "puzzles/contraptions/mv_vault_rules.h"

#include <algorithm>

namespace
{

MvVaultLayout MakeHard()
{
    MvVaultLayout l;
    l.mPlaces = {{200, 274}, {326, 202}, {454, 280}, {580, 201}, {703, 276},
                 {703, 418}, {579, 489}, {454, 418}, {326, 489}, {200, 418}};
    l.mRings[0] = {0, 1, 2, 7, 8, 9};
    // Ring 1 runs 4, 5, 6, 7, 2, 3, sharing places 2 and 7 with ring 0, so turning either ring
    // carries pegs into the other.
    l.mRings[1] = {4, 5, 6, 7, 2, 3};
    l.mKnobs[0] = {313, 338};
    l.mKnobs[1] = {566, 338};
    l.mRotateButtons[0] = {316, 289};
    l.mRotateButtons[1] = {320, 431};
    l.mRotateButtons[2] = {574, 289};
    l.mRotateButtons[3] = {576, 431};
    l.mCloseInset = 0;
    return l;
}

MvVaultLayout MakeEasy()
{
    MvVaultLayout l;
    l.mPlaces = {{170, 283}, {273, 203}, {398, 231}, {457, 346}, {514, 230}, {644, 203}, {744, 283},
                 {744, 412}, {642, 491}, {514, 462}, {397, 463}, {269, 489}, {168, 411}};
    l.mRings[0] = {0, 1, 2, 3, 10, 11, 12};
    // The easy rings share only place 3.
    l.mRings[1] = {6, 7, 8, 9, 3, 4, 5};
    l.mKnobs[0] = {290, 333};
    l.mKnobs[1] = {600, 333};
    l.mRotateButtons[0] = {294, 283};
    l.mRotateButtons[1] = {298, 427};
    l.mRotateButtons[2] = {608, 283};
    l.mRotateButtons[3] = {612, 427};
    l.mCloseInset = 10;
    return l;
}

} // namespace

const MvVaultLayout& MvVaultLayout::Hard()
{
    // Built on the first call and kept for the program's life, so every MvVaultRules' reference to
    // it stays valid.
    static const MvVaultLayout layout = MakeHard();
    return layout;
}

const MvVaultLayout& MvVaultLayout::Easy()
{
    static const MvVaultLayout layout = MakeEasy();
    return layout;
}

MvVaultRules::MvVaultRules(const MvVaultLayout& layout) : mLayout(layout)
{
    Reset();
}

void MvVaultRules::Reset()
{
    // The slots are set to identity: place i holds peg i, which is the solved arrangement.
    mSlots.resize(mLayout.mPlaces.size());
    for (size_t i = 0; i < mSlots.size(); ++i)
        mSlots[i] = int(i);
}

bool MvVaultRules::Undoes(int move, int previous)
{
    // A previous of -1 means no move yet. With previous 0, move 1 undoes it, while move 0 (a
    // repeat) and move 2 (the other ring) do not.
    return previous >= 0 && RingOf(move) == RingOf(previous) && move != previous;
}

int MvVaultRules::ShuffleLength(int count)
{
    return std::clamp(count, 1, kMaxShuffle);
}

std::vector<MvVaultStep> MvVaultRules::Rotate(int move)
{
    std::vector<MvVaultStep> steps;
    if (move < 0 || move >= kMoveCount)
        return steps;
    const std::vector<int>& ring = mLayout.mRings[RingOf(move)];
    const size_t n = ring.size();
    // Every place takes the peg of its predecessor in the turning direction,
    // all read from the arrangement before the move.
    const std::vector<int> before = mSlots;
    for (size_t i = 0; i < n; ++i)
    {
        const int from = ring[i];
        // On hard ring 0, clockwise sends place 0's peg to place 1 and place 9's peg to place 0.
        // Anticlockwise sends place 0's peg to place 9.
        const int to = Clockwise(move) ? ring[(i + 1) % n] : ring[(i + n - 1) % n];
        steps.push_back({before[from], from, to});
        mSlots[to] = before[from];
    }
    return steps;
}

bool MvVaultRules::Solved() const
{
    for (size_t i = 0; i < mSlots.size(); ++i)
        if (mSlots[i] != int(i))
            return false;
    return true;
}

std::vector<int> MvVaultRules::Shuffle(int count, const std::function<int()>& nextRandom)
{
    const int length = ShuffleLength(count);
    std::vector<int> moves;
    int previous = -1;
    while (int(moves.size()) < length)
    {
        // The generator answers 0..2^31-1; a negative answer still picks a move.
        const int move = ((nextRandom() % kMoveCount) + kMoveCount) % kMoveCount;
        // A rejected draw adds no move, so the loop draws until it has made length moves.
        if (Undoes(move, previous))
            continue;
        Rotate(move);
        moves.push_back(move);
        previous = move;
    }
    return moves;
}

void MvVaultKnobTurn::From(float angle, bool clockwise, float& start, float& end)
{
    start = angle;
    if (clockwise)
    {
        // The angle is rounded here, so 38.6 counts as cel 39 and the clockwise turn restarts at
        // 0.
        if (static_cast<int>(angle + 0.5f) == kCels - 1)
            start = 0;
        end = start + kQuarter;
    }
    else
    {
        // Anticlockwise truncates instead, so any angle below 1 restarts at 39.
        if (static_cast<int>(angle) == 0)
            start = float(kCels - 1);
        end = start - kQuarter;
    }
}

int MvVaultKnobTurn::Cel(float angle)
{
    return std::clamp(static_cast<int>(angle + 0.5f), 0, kCels - 1);
}
