// The riddle's rules: see mv_riddle_rules.h.

#include "puzzles/boards/mv_riddle_rules.h"

void MvRiddleRules::Load(const MvRiddleInfo& record)
{
    // Clearing the labels and flags lets a second Load start a fresh, unanswered riddle.
    mLabels.clear();
    for (size_t i = 0; i < record.mResponses.size(); ++i)
        mLabels.push_back(LineLabel(int(i), record.mResponses[i]));
    mAnswer = record.mAnswer;
    mIgnore = record.mIgnore;
    mAnswered = false;
    mSolved = false;
}

std::string MvRiddleRules::LineLabel(int index, const std::string& response)
{
    // For example, index 1 and "North" give "2: North".
    return std::to_string(index + 1) + ": " + response;
}

MvRiddleRules::Outcome MvRiddleRules::Choose(int line)
{
    if (mAnswered)
        return Outcome::kClose;
    mAnswered = true;
    if (line - 1 == mAnswer || mIgnore)
    {
        mSolved = true;
        return Outcome::kRight;
    }
    return Outcome::kWrong;
}
