#pragma once
// The vault dials' rules without widgets: numbered pegs on places joined in
// two overlapping rings, each turned one place on by a knob. A move turns
// one ring clockwise (along its cycle) or anticlockwise (against it); the
// dial is solved when every place holds the peg of its own number. The
// shuffle draws moves from the puzzle's random source and never takes back
// the move it has just made, so a short shuffle never comes out solved.
//
// MvVaultLayout holds the two dials' places, rings and panel positions; the
// knob helpers give the quarter turns of the 40-cel knob picture.

#include "graphics/xe_geometry.h"

#include <functional>
#include <vector>

struct MvVaultLayout
{
    // Top-left of a peg standing on each place, in panel coordinates.
    std::vector<XeVector2d> mPlaces;
    // Each ring as its cycle of places, in clockwise order.
    std::vector<int> mRings[2];
    // Top-left of the left and the right knob.
    XeVector2d mKnobs[2];
    // Top-left of the rotate buttons 1..4: left clockwise, left anticlockwise,
    // right clockwise, right anticlockwise.
    XeVector2d mRotateButtons[4];
    // How far the close button stands in from the panel's right edge.
    float mCloseInset = 0;

    // Ten places, two rings of six sharing places 2 and 7.
    static const MvVaultLayout& Hard();
    // Thirteen places, two rings of seven sharing place 3.
    static const MvVaultLayout& Easy();
};

// One peg taking part in a move: it leaves place mFrom for place mTo.
struct MvVaultStep
{
    int mPeg = 0;
    int mFrom = 0;
    int mTo = 0;
};

class MvVaultRules
{
public:
    static constexpr int kMoveCount = 4;
    // A longer shuffle than this mixes no better; a stored count above it
    // is cut down to it.
    static constexpr int kMaxShuffle = 1000;

    // Every peg on its own place.
    explicit MvVaultRules(const MvVaultLayout& layout);
    // Every peg back on its own place.
    void Reset();

    // The ring a move turns: 0 left (moves 0 and 1), 1 right (2 and 3).
    static int RingOf(int move) { return move / 2; }
    static bool Clockwise(int move) { return move % 2 == 0; }
    // The move that takes back `previous` (0 and 1, 2 and 3 undo each other).
    static bool Undoes(int move, int previous);
    // The shuffle's length for a stored count: at least one move, at most
    // kMaxShuffle.
    static int ShuffleLength(int count);

    // Applies move 0..3 and answers the pegs that moved; other moves change
    // nothing and answer nothing.
    std::vector<MvVaultStep> Rotate(int move);
    bool Solved() const;
    // Applies ShuffleLength(count) moves drawn as nextRandom() modulo 4,
    // drawing again whenever a draw would undo the move before it. Answers
    // the moves applied, in order.
    std::vector<int> Shuffle(int count, const std::function<int()>& nextRandom);

    const MvVaultLayout& mLayout;
    // The peg standing on each place: always a permutation of 0..n-1.
    std::vector<int> mSlots;
};

// The knob picture's 40 cels make a full turn; a quarter turn is 9.75 cels,
// so the knob rests on cels 10, 20, 29 and 39 turning clockwise from 0.
struct MvVaultKnobTurn
{
    static constexpr int kCels = 40;
    static constexpr float kQuarter = 9.75f;

    // Where a quarter turn starts and ends from angle: clockwise from cel 39
    // starts again at 0; anticlockwise from below cel 1 starts at 39.
    static void From(float angle, bool clockwise, float& start, float& end);
    // The cel drawn at an angle, always a cel of the picture.
    static int Cel(float angle);
};
