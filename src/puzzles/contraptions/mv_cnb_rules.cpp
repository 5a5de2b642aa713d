// The code lock's counting.

#include "puzzles/contraptions/mv_cnb_rules.h"

#include <algorithm>

std::string MvCnBScore::Text() const
{
    return std::to_string(mCows) + " " + std::to_string(mBulls);
}

MvCnBLabels MvCnBLabels::Split(const std::string& text)
{
    // A bar wins over a space; with neither, the whole text labels the cows and the bulls' label
    // is empty, while "a b c" gives "a" and "b c".
    size_t at = text.find('|');
    size_t skip = 1;
    if (at == std::string::npos)
        at = text.find(' ');
    if (at == std::string::npos)
    {
        at = text.size();
        skip = 0;
    }
    // min keeps the second substr's start inside the text when no separator was found.
    return MvCnBLabels{text.substr(0, at), text.substr(std::min(text.size(), at + skip))};
}

std::string MvCnBGuessLine(const MvCnBGuess& guess, const MvCnBLabels& labels)
{
    return guess.mDigits + "   " + std::to_string(guess.mScore.mBulls) + " " + labels.mBulls +
           "   " + std::to_string(guess.mScore.mCows) + " " + labels.mCows;
}

bool MvCnBRules::PressDigit(int digit)
{
    // After a check mEntry holds the counts, so the first new digit clears them.
    if (mChecked)
    {
        mChecked = false;
        mEntry.clear();
    }
    // Counted before the limit test, so rejected digits keep raising mDigitCount until enter
    // resets it.
    ++mDigitCount;
    if (mDigitCount > kMaxDigits)
        return false;
    mEntry += std::to_string(digit);
    return true;
}

bool MvCnBRules::PressEnter(MvCnBScore& score)
{
    if (mChecked || mDigitCount == 0)
        return false;
    mDigitCount = 0;
    mChecked = true;
    // An entry shorter than three digits is still scored against the full code.
    score = Score(std::to_string(mAnswer), mEntry);
    mGuesses.push_back(MvCnBGuess{mEntry, score});
    mEntry = score.Text();
    return true;
}

MvCnBScore MvCnBRules::Score(std::string code, std::string entry)
{
    MvCnBScore score;
    // Erasing at i from both texts keeps the next pair at a shared index, so i stays; code 123
    // against 321 gives one bull (the 2s), then cows for 3 and 1.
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

std::string MvCnBRules::CheckAnswer(int answer)
{
    const std::string digits = std::to_string(answer);
    // A negative answer fails through its minus sign.
    if (digits.size() != 3 || digits.find_first_not_of("123456789") != std::string::npos)
        return "its answer " + digits + " is not three digits from 1 to 9";
    return std::string();
}
