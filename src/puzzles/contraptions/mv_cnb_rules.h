#pragma once
// The code lock's rules without widgets: cows and bulls against a hidden
// code of three digits 1..9, keyed in on a keypad with no 0. A check counts
// the bulls (right digit, right place) first, erasing each from both texts,
// then the cows among what is left; an entered digit counts every equal
// code digit still left, so one entered 1 against the code 112 is two cows.

#include <string>
#include <vector>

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

// One checked entry and what it scored, for the panel's list of guesses.
struct MvCnBGuess
{
    std::string mDigits;
    MvCnBScore mScore;
};

// The labels of a guess's two counts from the sentence of its feedback
// kind, "wrong place|right place": cows first, then bulls (the order the
// counts are typed in). Without a bar the text splits at its first space.
struct MvCnBLabels
{
    std::string mCows;
    std::string mBulls;

    static MvCnBLabels Split(const std::string& text);
};

// A listed guess as the panel shows it: the digits, then the right-place
// count and the wrong-place count, each with its label.
std::string MvCnBGuessLine(const MvCnBGuess& guess, const MvCnBLabels& labels);

class MvCnBRules
{
public:
    static constexpr int kMaxDigits = 3;

    int mAnswer = 0;
    // The entered digits, or the counts after a check.
    std::string mEntry;
    int mDigitCount = 0;
    bool mChecked = false;
    // Every checked entry, oldest first.
    std::vector<MvCnBGuess> mGuesses;

    explicit MvCnBRules(int answer) : mAnswer(answer) {}
    // Empty when the answer is a code the keypad can enter (three digits,
    // none 0), else why not: such a lock could never be opened.
    static std::string CheckAnswer(int answer);

    // A digit key 1..9: after a check it starts a new entry; a fourth and
    // further digit is ignored. True when the digit was taken.
    bool PressDigit(int digit);
    // Enter: checks the entry, once; an enter without new digits (a second
    // one, or one before any digit: no code is empty) does nothing and
    // answers false. A check is added to mGuesses.
    bool PressEnter(MvCnBScore& score);

    static MvCnBScore Score(std::string code, std::string entry);
};
