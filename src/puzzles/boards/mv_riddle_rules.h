#pragma once
// The riddle's rules: numbered answer lines, one choice per opening. The
// right line, or any line when the record ignores the choice, solves it; a
// wrong one only ends the question. Whatever was chosen, the next choice
// closes the panel. The result is 1 when solved and -1 otherwise.

#include "gamedata/xe_puzzle_data.h"

#include <string>
#include <vector>

class MvRiddleRules
{
public:
    enum class Outcome
    {
        kRight,
        kWrong,
        kClose,
    };
    // The remarks a wrong choice picks from.
    static constexpr int kRemarkCount = 3;

    void Load(const MvRiddleInfo& record);

    // The label of response index (from 0): numbered from 1.
    static std::string LineLabel(int index, const std::string& response);
    const std::vector<std::string>& Labels() const { return mLabels; }

    // A click on line (from 1).
    Outcome Choose(int line);

    // The remark a wrong choice shows, from a random number of 0..32767.
    static int RemarkFor(int random) { return random % kRemarkCount; }

    bool IsAnswered() const { return mAnswered; }
    bool IsSolved() const { return mSolved; }
    int Result() const { return mSolved ? 1 : -1; }

private:
    std::vector<std::string> mLabels;
    int mAnswer = 0;
    bool mIgnore = false;
    bool mAnswered = false;
    bool mSolved = false;
};
