#pragma once
// The password grid's rules, without widgets: a grid of letters read from a
// password record, one pick per row, and the comparison of the picks, read
// from the top row down, with the password. The comparison runs a fixed
// number of updates after the last row gets its pick; a mismatch clears
// every pick. Letters are compared byte for byte, so case matters.

#include <string>
#include <vector>

class MvPasswordInfo;

class MvPwdRules
{
public:
    // Updates between the last pick and the comparison.
    static constexpr int kCheckDelay = 25;

    struct Cell
    {
        char mLetter = 0;
        bool mChosen = false;
    };

    enum class Check
    {
        kIdle,      // not every row has a pick, or the record is empty
        kWaiting,   // counting down to the comparison
        kMatched,   // the picks spell the password
        kMismatched // the picks were cleared
    };

    // The record's grid (its size reads columns, then rows) and password.
    // A row text shorter than the grid builds only the letters it has; the
    // returned lines say which rows were short.
    std::vector<std::string> Load(const MvPasswordInfo& record);

    int Rows() const { return mRows; }
    int Columns() const { return mColumns; }
    int ChosenCount() const { return mChosenCount; }
    int CheckTimer() const { return mCheckTimer; }
    const std::string& Password() const { return mPassword; }
    // Row r's cells; a short row has fewer than Columns().
    const std::vector<Cell>& Row(int r) const { return mGrid[size_t(r)]; }

    // Letter ids count from 1, row by row. False for an id outside the grid.
    bool PlaceOf(int id, int& row, int& column) const;
    // Picks the letter of that id: false (nothing changes) when it names no
    // letter or its row already holds a pick. The last row's pick starts the
    // countdown.
    bool Pick(int id);
    // One update of play. An empty grid never checks.
    Check Step();

private:
    std::vector<std::vector<Cell>> mGrid;
    std::string mPassword;
    int mRows = 0;
    int mColumns = 0;
    int mChosenCount = 0;
    int mCheckTimer = 0;
};
