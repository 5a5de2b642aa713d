#pragma once
// The code lock's rules without widgets: cows and bulls against a hidden
// code of three digits 1..9, keyed in on a keypad with no 0. A check counts
// the bulls (right digit, right place) first, erasing each from both texts,
// then the cows among what is left; an entered digit counts every equal
// code digit still left, so one entered 1 against the code 112 is two cows.

#include <string>

struct MvCnBScore
{
    int mCows = 0;
    int mBulls = 0;

    bool Solved() const { return mBulls == 3; }
    // Which sentence answers the counts: 0 none is one, 1 one cow, 2 one
    // bull, 3 one of each.
    int FeedbackKind() const { return (mCows == 1 ? 1 : 0) + (mBulls == 1 ? 2 : 0); }
    // The counts as the panel shows them: cows, a space, bulls.
    std::string Text() const;
};

class MvCnBRules
{
public:
    static constexpr int kMaxDigits = 3;

    int mAnswer = 0;
    // The entered digits, or the counts after a check.
    std::string mEntry;
    int mDigitCount = 0;
    bool mChecked = false;

    explicit MvCnBRules(int answer) : mAnswer(answer) {}

    // A digit key 1..9: after a check it starts a new entry; a fourth and
    // further digit is ignored. True when the digit was taken.
    bool PressDigit(int digit);
    // Enter: checks the entry, once; a second enter without new digits does
    // nothing and answers false.
    bool PressEnter(MvCnBScore& score);

    static MvCnBScore Score(std::string code, std::string entry);
};
