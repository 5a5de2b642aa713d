#pragma once
// The number lock's rules: three digit wheels that roll one digit down per
// click and ignore clicks while they roll, the code they must show, and the
// stage pictures the lock opens through. No widget and no drawing; the
// widget (mv_numlock_puzzle.h) draws the wheels this holds.

#include "graphics/xe_geometry.h"
#include "widgets/xe_auto_mov.h"

#include <functional>
#include <string>
#include <vector>

class MvNumlockWheel
{
public:
    static constexpr int kRollTime = 25;

    MvNumlockWheel(int digit, const XeVector2d& pos, int width, int height);

    // One digit on (9 wraps to 0): the digit drops in from one wheel height
    // above and settles, decelerating, over kRollTime updates.
    void Turn();
    bool IsMoving() const { return mPosition.IsMoving(); }
    // Steps the roll by dt updates.
    void Step(float dt);

    int mDigit = 0;
    XeAutoMover mPosition;
    // The wheel's window: x and y are the position at creation, truncated.
    FrameworkX::Rect mRect;
};

class MvNumlockRules
{
public:
    static constexpr int kWheelCount = 3;

    // The code's three digits, most significant first. A code below 100 is
    // read with leading zeros (7 is 0 0 7); one outside 0..999 keeps its last
    // three digits and sets *warning (when given) to a line for the log.
    static std::vector<int> CodeDigits(int code, std::string* warning = nullptr);
    // The stage count the lock runs with: below 1 counts as 1.
    static int StageCount(int stageCount);
    // Updates one stage picture's fade-in takes: 60 / stages.
    static int ChangeTime(int stageCount);

    MvNumlockRules(int code, bool enabled, std::string* warning = nullptr);

    // Lays the wheels out in area (level coordinates) with wheels of the
    // given size, evenly spaced, vertically centred. Starting digits come
    // from rand (0..32767), drawn again until fewer than two wheels match
    // the code.
    void CreateWheels(const FrameworkX::Rect& area, int wheelWidth, int wheelHeight,
                      const std::function<int()>& rand);

    // A left click, single or double (count 1 or 2): the first wheel at rest
    // under the point turns. Answers its index, or -1. The second of two
    // quick clicks arrives as a double click; a player means it as a turn.
    int Click(int x, int y, int clickCount);
    void Step(float dt);
    // False while disabled; once solved it stays solved.
    bool CheckSolved();

    const std::vector<MvNumlockWheel>& Wheels() const { return mWheels; }
    const std::vector<int>& Code() const { return mCode; }
    bool IsEnabled() const { return mEnabled; }
    bool IsSolved() const { return mSolved; }

private:
    std::vector<int> mCode;
    std::vector<MvNumlockWheel> mWheels;
    bool mEnabled;
    bool mSolved = false;
};
