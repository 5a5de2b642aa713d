// The password grid's picks and their comparison.

#include "puzzles/boards/mv_pwd_rules.h"

#include "gamedata/xe_puzzle_data.h"

#include <algorithm>

// Negative sizes from the record clamp to 0, and the picks, count and countdown are cleared, so a
// second Load starts a fresh grid. For example, 5 columns with row text "ABC" build 3 cells and
// add one problem line. A text longer than the column count is cut to mColumns letters without a
// problem line.
std::vector<std::string> MvPwdRules::Load(const MvPasswordInfo& record)
{
    std::vector<std::string> problems;
    mColumns = std::max(record.mColumns, 0);
    mRows = std::max(record.mRows, 0);
    mPassword = record.mExtraRow;
    mChosenCount = 0;
    mCheckTimer = 0;
    mGrid.assign(size_t(mRows), {});
    for (int r = 0; r < mRows; ++r)
    {
        // A row with no text in the record reads as empty, so it gets no cells and a problem line.
        const std::string text =
            size_t(r) < record.mRowTexts.size() ? record.mRowTexts[size_t(r)] : std::string();
        const int count = std::min(mColumns, int(text.size()));
        if (count < mColumns)
            problems.push_back("MvPwdPuzzle: row " + std::to_string(r) + " \"" + text + "\" has " +
                               std::to_string(count) + " of " + std::to_string(mColumns) +
                               " letters");
        for (int c = 0; c < count; ++c)
            mGrid[size_t(r)].push_back(Cell{text[size_t(c)], false});
    }
    return problems;
}

bool MvPwdRules::PlaceOf(int id, int& row, int& column) const
{
    // Ids map over the full column count even where a row is short. For example, with 4 columns,
    // id 7 is row 1, column 2, and it names a letter only if row 1 has at least 3 cells.
    if (id < 1 || mColumns <= 0)
        return false;
    row = (id - 1) / mColumns;
    column = (id - 1) % mColumns;
    return row < mRows && size_t(column) < mGrid[size_t(row)].size();
}

bool MvPwdRules::Pick(int id)
{
    int row = 0, column = 0;
    if (!PlaceOf(id, row, column))
        return false;
    std::vector<Cell>& cells = mGrid[size_t(row)];
    // Only one pick per row is allowed. A second pick in the same row is refused and not counted.
    if (std::any_of(cells.begin(), cells.end(), [](const Cell& cell) { return cell.mChosen; }))
        return false;
    cells[size_t(column)].mChosen = true;
    // Each row takes only one pick, so the count reaches mRows only when every row has its pick.
    // That arms the countdown.
    if (++mChosenCount == mRows)
        mCheckTimer = kCheckDelay;
    return true;
}

MvPwdRules::Check MvPwdRules::Step()
{
    // An empty grid has nothing to pick: 0 picks of 0 rows must not pass.
    if (mRows == 0 || mChosenCount < mRows)
        return Check::kIdle;
    // Pick sets the timer to 25. The next 24 Steps count it down to 1 and return kWaiting, and the
    // 25th Step reaches 0 and compares.
    if (--mCheckTimer > 0)
        return Check::kWaiting;
    // The count is zeroed before comparing. After a match the flags stay set, so Step returns
    // kIdle and Pick refuses every row from then on.
    mChosenCount = 0;
    bool matched = true;
    for (int r = 0; r < mRows && matched; ++r)
    {
        const std::vector<Cell>& cells = mGrid[size_t(r)];
        const auto chosen =
            std::find_if(cells.begin(), cells.end(), [](const Cell& cell) { return cell.mChosen; });
        // Row r's pick is compared with password letter r. A password shorter than the grid fails
        // at the first row past its end, and letters beyond the last row are never read.
        matched = size_t(r) < mPassword.size() && chosen != cells.end() &&
                  chosen->mLetter == mPassword[size_t(r)];
    }
    if (matched)
        return Check::kMatched;
    for (std::vector<Cell>& cells : mGrid)
        for (Cell& cell : cells)
            cell.mChosen = false;
    return Check::kMismatched;
}
