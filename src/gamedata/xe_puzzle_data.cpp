// The slider table's readers and the checks that a record can be played.

#include "gamedata/xe_puzzle_data.h"

#include <algorithm>

namespace
{

const MvSliderPuzzleInfo* Record(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    return n >= 0 && size_t(n) < table.size() ? &table[size_t(n)] : nullptr;
}

} // namespace

int GetSliderPuzzleHeight(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? record->mWidth : 1;
}

int GetSliderPuzzleWidth(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? record->mHeight : -1;
}

int GetSliderPuzzleKey(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? record->mKey : 1;
}

int GetSliderPuzzleSliderCount(const std::vector<MvSliderPuzzleInfo>& table, int n)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    return record ? int(record->mSliders.size()) : -1;
}

bool GetSliderPuzzleSlider(const std::vector<MvSliderPuzzleInfo>& table, int n, int i,
                           MvSliderEntry& out)
{
    const MvSliderPuzzleInfo* record = Record(table, n);
    if (!record || i < 0 || size_t(i) >= record->mSliders.size())
        return false;
    out = record->mSliders[size_t(i)];
    return true;
}

std::string MvJigsawProblem(const MvJigsawInfo& info)
{
    const size_t pieces = std::min(info.mSrcRects.size(), info.mDstRects.size());
    if (pieces < size_t(kJigsawPieces))
        return "it holds " + std::to_string(pieces) + " of " + std::to_string(kJigsawPieces) +
               " pieces";
    // A piece is placed by dropping it on its target: one without area
    // never is.
    for (size_t i = 0; i < size_t(kJigsawPieces); ++i)
        if (!(info.mDstRects[i].mWidth > 0 && info.mDstRects[i].mHeight > 0))
            return "piece " + std::to_string(i) + " has no target";
    return std::string();
}

std::string MvSequenceProblem(const MvSequenceInfo& info)
{
    const size_t n = info.mSolution.size();
    if (n == 0)
        return "it has no slots";
    if (info.mInitial.size() != n || info.mFixed.size() != n)
        return "its lists have " + std::to_string(n) + " solution, " +
               std::to_string(info.mInitial.size()) + " starting and " +
               std::to_string(info.mFixed.size()) + " fixed entries";
    for (size_t i = 0; i < n; ++i)
        if (info.mSolution[i] < 0 || info.mInitial[i] < 0)
            return "slot " + std::to_string(i) + " names a rune below 0";
    // A fixed slot never moves: off its solution the row can never be solved.
    for (size_t i = 0; i < n; ++i)
        if (info.mFixed[i] != 0 && info.mInitial[i] != info.mSolution[i])
            return "slot " + std::to_string(i) + " is fixed off its solution rune";
    return std::string();
}

std::string MvRiddleProblem(const MvRiddleInfo& info)
{
    const int count = int(info.mResponses.size());
    if (!info.mIgnore && (info.mAnswer < 0 || info.mAnswer >= count))
        return "its answer " + std::to_string(info.mAnswer) + " is not one of its " +
               std::to_string(count) + " responses";
    return std::string();
}

std::string MvPasswordProblem(const MvPasswordInfo& info)
{
    if (info.mRows <= 0 || info.mColumns <= 0)
        return "its grid is " + std::to_string(info.mRows) + " by " +
               std::to_string(info.mColumns) + " letters";
    // One pick per row, read from the top: the word's letter r must be one
    // of row r's.
    if (info.mExtraRow.size() < size_t(info.mRows))
        return "its password \"" + info.mExtraRow + "\" is shorter than its " +
               std::to_string(info.mRows) + " rows";
    for (int r = 0; r < info.mRows; ++r)
    {
        const std::string row = size_t(r) < info.mRowTexts.size()
                                    ? info.mRowTexts[size_t(r)].substr(0, size_t(info.mColumns))
                                    : std::string();
        if (row.find(info.mExtraRow[size_t(r)]) == std::string::npos)
            return "its password's letter '" + std::string(1, info.mExtraRow[size_t(r)]) +
                   "' is not in row " + std::to_string(r) + " \"" + row + "\"";
    }
    return std::string();
}

std::string MvSliderPuzzleProblem(const MvSliderPuzzleInfo& info)
{
    // The board's rows are counted by mWidth and its columns by mHeight
    // (see the readers above); its cells are square, as many down as across.
    const int rows = info.mWidth;
    const int cols = info.mHeight;
    if (rows <= 0 || cols <= 0)
        return "its board is " + std::to_string(cols) + " by " + std::to_string(rows) + " cells";
    const auto key = std::find_if(info.mSliders.begin(), info.mSliders.end(),
                                  [&](const MvSliderEntry& e) { return e.mId == info.mKey; });
    if (key == info.mSliders.end())
        return "no block has the key id " + std::to_string(info.mKey);
    // The key block leaves through the board's side, so its target may
    // reach past the edge; it must start on the board.
    const MvCellRect& t = key->mTarget;
    if (t.mX < 0 || t.mY < 0 || t.mW <= 0 || t.mH <= 0 || t.mX >= cols || t.mY >= cols)
        return "its key block's target (" + std::to_string(t.mX) + ", " + std::to_string(t.mY) +
               ", " + std::to_string(t.mW) + ", " + std::to_string(t.mH) + ") is off the board";
    return std::string();
}
