#pragma once
// The layouts of the data-driven puzzles, one record per puzzle, as the puzzle
// data files describe them. Puzzles find their record by index in its table.

#include "graphics/xe_geometry.h"

#include <string>
#include <vector>

class MvSequenceInfo
{
public:
    std::vector<int> mSolution;
    std::vector<int> mInitial;
    std::vector<int> mFixed;
    std::string mImageId;
    // The data file the record was read from, for messages.
    std::string mFile;
};

class MvRiddleInfo
{
public:
    std::string mQuestion;
    std::vector<std::string> mResponses;
    // Index of the right response, from 0.
    int mAnswer = 0;
    std::string mWinText;
    // Every response counts as right.
    bool mIgnore = false;
    // The data file the record was read from, for messages.
    std::string mFile;
};

class MvPasswordInfo
{
public:
    int mColumns = 0;
    int mRows = 0;
    std::vector<std::string> mRowTexts;
    std::string mExtraRow;
    // The data file the record was read from, for messages.
    std::string mFile;
};

class MvJigsawInfo
{
public:
    // Where each piece is cut from the picture and where it belongs, in
    // piece order.
    std::vector<FrameworkX::FRect> mSrcRects;
    std::vector<FrameworkX::FRect> mDstRects;
    // The data file the record was read from, for messages.
    std::string mFile;
};

// A rectangle in board cells.
struct MvCellRect
{
    int mX = 0;
    int mY = 0;
    int mW = 0;
    int mH = 0;
};

class MvSliderEntry
{
public:
    int mId = -1;
    MvCellRect mRect;
    MvCellRect mTarget;
    // 1 horizontal, anything else vertical.
    int mDir = 3;
};

class MvSliderPuzzleInfo
{
public:
    int mWidth = 0;
    int mHeight = 0;
    // Which slider is the key block.
    int mKey = 0;
    std::vector<MvSliderEntry> mSliders;
    // The data file the record was read from, for messages.
    std::string mFile;
};

// Readers of record n of the slider table for the slider puzzle. Height
// answers the record's mWidth and width its mHeight: slider files are made
// for these readers, so the crossing stays. A bad n answers 1, -1, 1, -1 and
// false.
int GetSliderPuzzleHeight(const std::vector<MvSliderPuzzleInfo>& table, int n);
int GetSliderPuzzleWidth(const std::vector<MvSliderPuzzleInfo>& table, int n);
int GetSliderPuzzleKey(const std::vector<MvSliderPuzzleInfo>& table, int n);
int GetSliderPuzzleSliderCount(const std::vector<MvSliderPuzzleInfo>& table, int n);
// Copies slider i of record n; false with out untouched when either is bad.
bool GetSliderPuzzleSlider(const std::vector<MvSliderPuzzleInfo>& table, int n, int i,
                           MvSliderEntry& out);

class MvCircuitInfo
{
public:
    int mStart = 0;
    int mEnd = 0;
    int mBreakers = 0;
    int mSize = 0;
};

// One maze cell: four open flags (1 = no wall on that side) in the order up,
// left, down, right, then the cell's rectangle on screen, which the arcade
// fills.
struct MvArcadeCell
{
    unsigned char mUp = 0;
    unsigned char mLeft = 0;
    unsigned char mDown = 0;
    unsigned char mRight = 0;
    float mX = 0.0f;
    float mY = 0.0f;
    float mW = 0.0f;
    float mH = 0.0f;
};

class MvArcadeInfo
{
public:
    // Row-major: mCells[row][column].
    std::vector<std::vector<MvArcadeCell>> mCells;
    int mRows = 0;
    int mCols = 0;
};

// What a record's puzzle needs to be played and solved, checked by the
// loaders at start-up and by the puzzles again when they open: empty when
// the record is playable, otherwise why it is not ("its answer 3 is past its
// 2 responses"). The rune sheet's size is the sequence puzzle's own check.
constexpr int kJigsawPieces = 35;
std::string MvJigsawProblem(const MvJigsawInfo& info);
std::string MvSequenceProblem(const MvSequenceInfo& info);
std::string MvRiddleProblem(const MvRiddleInfo& info);
std::string MvPasswordProblem(const MvPasswordInfo& info);
std::string MvSliderPuzzleProblem(const MvSliderPuzzleInfo& info);
