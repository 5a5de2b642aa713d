// The code lock's counting.

#include "puzzles/contraptions/mv_cnb_rules.h"

std::string MvCnBScore::Text() const
{
    return std::to_string(mCows) + " " + std::to_string(mBulls);
}

bool MvCnBRules::PressDigit(int digit)
{
    if (mChecked)
    {
        mChecked = false;
        mEntry.clear();
    }
    ++mDigitCount;
    if (mDigitCount > kMaxDigits)
        return false;
    mEntry += std::to_string(digit);
    return true;
}

bool MvCnBRules::PressEnter(MvCnBScore& score)
{
    if (mChecked)
        return false;
    mDigitCount = 0;
    mChecked = true;
    score = Score(std::to_string(mAnswer), mEntry);
    mEntry = score.Text();
    return true;
}

MvCnBScore MvCnBRules::Score(std::string code, std::string entry)
{
    MvCnBScore score;
    for (size_t i = 0; i < entry.size();)
    {
        if (i < code.size() && code[i] == entry[i])
        {
            ++score.mBulls;
            code.erase(i, 1);
            entry.erase(i, 1);
        }
        else
            ++i;
    }
    for (char digit : entry)
    {
        for (size_t j = 0; j < code.size();)
        {
            if (code[j] == digit)
            {
                ++score.mCows;
                code.erase(j, 1);
            }
            else
                ++j;
        }
    }
    return score;
}
